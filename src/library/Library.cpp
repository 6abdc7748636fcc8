#include "library/Library.h"
#include "core/Exceptions.h"
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "report/U_RPalletProducao.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include <QApplication>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <functional>

namespace korva::library {

lookup::TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;
lookup::TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;
lookup::TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;
errors::TF_Erro *F_Erro = nullptr;
report::TF_RPalletProducao *F_RPalletProducao = nullptr;

using session::DataModule_Library;

namespace {

// Support runs (KORVA_RAISE=TEXT, korva-host open --raise): the report
// window's first event raises a database error with that text, so that the
// installed exception handler deals with it as with any server error. The
// window is marked once the handler is done.
void raiseOnFirstEvent(report::TF_RPalletProducao *form)
{
    const QString text = qEnvironmentVariable("KORVA_RAISE");
    if (text.isEmpty()) return;
    QTimer::singleShot(0, form, [form, text] {
        ui::guarded([&] { throw EDatabaseError(text); });
        form->setProperty("korvaRaiseHandled", true);
    });
}

} // namespace

void Startup()
{
    ui::Application::ensureQtApplication();
    startSession([](bool unattended) {
        F_PesquisaGlobal = create<lookup::TF_PesquisaGlobal>();
        F_PesquisaGlobal2 = create<lookup::TF_PesquisaGlobal2>();
        F_PesquisaGlobal5 = create<lookup::TF_PesquisaGlobal5>();
        F_PesquisaGlobal5Report = create<lookup::TF_PesquisaGlobal5Report>();
        F_Erro = create<errors::TF_Erro>();
        // The error dialog does not wait either; a support run that raises an
        // error (KORVA_RAISE) shows it, as the host captures what the handler opens.
        F_Erro->setUnattended(unattended && qEnvironmentVariable("KORVA_RAISE").isEmpty());
    });
}

void DBSync(void *handle)
{
    if (!DataModule_Library) throw korva::Exception(QStringLiteral("The library has been released (LibExit)."));
    ui::Application::ensureQtApplication();
    ui::Application::instance().setOnException([](const std::exception &e) {
        if (F_Erro) F_Erro->Translate(e);
    });
    adoptConnection(handle);
}

bool ClocksTooFarApart(DateTime server, DateTime local)
{
    const double diffMs = std::round((server.days() - local.days()) * 86400000.0);
    return std::fabs(diffMs) > 0.125 * 86400000.0;
}

void ExibeFormulario(report::TF_RPalletProducao *form, bool modal)
{
    DateTime server;
    try {
        server = session::DataHoraServidor();
    } catch (...) {
        // The window was never shown: do not leave it hidden in memory.
        if (F_RPalletProducao == form) F_RPalletProducao = nullptr;
        ui::Application::instance().release(form);
        throw;
    }
    const DateTime local = DateTime::now();
    if (!modal) {
        raiseOnFirstEvent(form);
        form->Show();
        return;
    }
    if (ClocksTooFarApart(server, local)) {
        ui::DialogService::instance().warning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    } else {
        raiseOnFirstEvent(form);
        form->ShowModal();
    }
    if (F_RPalletProducao == form) F_RPalletProducao = nullptr;
    ui::Application::instance().release(form);
}

void Ex_F_RPalletProducao(bool modal)
{
    auto *form = create<report::TF_RPalletProducao>();
    F_RPalletProducao = form;
    // A person's window opens with the filters they last ran; an unattended
    // run starts from neutral filters and leaves the remembered ones alone.
    form->remembersFilters = !isUnattendedRun();
    ExibeFormulario(form, modal);
}

// Modeless report windows are owned by the application object from
// Ex_F_RPalletProducao until LibExit. They must go before the start-up objects
// they use (lookups, error dialog, Database1) and before the host unloads the
// code their virtual tables live in; closing one earlier only hides it.
static void releaseReportWindows()
{
    F_RPalletProducao = nullptr;
    for (QObject *component : ui::Application::instance().components()) {
        auto *form = qobject_cast<report::TF_RPalletProducao *>(component);
        if (!form) continue;
        form->hide();
        ui::Application::instance().release(form);
    }
}

void LibExit()
{
    releaseReportWindows();
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    EndSession();
}

} // namespace korva::library

#include "ReportRun.h"
#include "HostSession.h"
#include "controls/NumEdit.h"
#include "core/Exceptions.h"
#include "library/Library.h"
#include "oracle/OracleConnection.h"
#include "report/U_RPalletProducao.h"
#include "ui/Application.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/Focus.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryFile>

namespace korva::host {

namespace {

using report::TF_RPalletProducao;

// A run the window stopped: its warning or error has been printed already.
struct Stopped {};

class WindowDriver {
public:
    explicit WindowDriver(TF_RPalletProducao &form) : m_form(form) {}

    void tick(QCheckBox *box, bool on = true)
    {
        if (box->isChecked() != on) box->click();
    }

    // Focus in, type the text over the field's contents, leave: the field's
    // enter and exit processing run as for a user, and an exit check that
    // refuses the value stops the run.
    void type(QWidget *field, const QString &text)
    {
        QApplication::setActiveWindow(&m_form);
        if (!m_form.setActiveControl(field)) throw Stopped{};
        QApplication::processEvents();
        if (auto *edit = qobject_cast<QLineEdit *>(field)) edit->selectAll();
        for (QChar c : text) {
            // The key code of a letter or digit is its upper-case code point.
            const int key = c.toUpper().unicode() < 0x7f ? c.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
        }
        // Leaving runs the exit check directly: what it raises stops the run.
        const bool left = field->hasFocus() ? m_form.setActiveControl(nullptr) : ui::exitControl(field);
        if (!left) throw Stopped{};
    }

    void typeDigits(ui::DateEdit *field, const QString &date)
    {
        QString digits = date;
        digits.remove(QLatin1Char('/'));
        field->setCursorPosition(0);
        type(field, digits);
    }

private:
    TF_RPalletProducao &m_form;
};

} // namespace

QString ReportRun::usage()
{
    return QStringLiteral(
        "usage: korva-host report DB --pdf FILE [--company N] [--user NAME] [--empresa N]\n"
        "          [--camara N] [--pallet N] [--endereco CODE] [--ordem-producao N]\n"
        "          [--produto CODE] [--mix N] [--destino N] [--etiqueta CODE]\n"
        "          [--data DD/MM/YYYY DD/MM/YYYY] [--tipo-data producao|embalagem]\n"
        "          [--data-alocacao DD/MM/YYYY DD/MM/YYYY] [--data-abate DD/MM/YYYY DD/MM/YYYY]\n"
        "          [--sem-data-embalagem] [--valida-palletizacao] [--sintetico] [--screenshot PNG]\n");
}

bool ReportRun::parse(const QStringList &arguments, ReportRunOptions &o, QString &error)
{
    // The date ranges take two values each; QCommandLineParser reads the rest.
    QStringList args{QStringLiteral("korva-host report")};
    const std::pair<const char *, std::optional<ReportRunOptions::DateRange> *> ranges[] = {
        {"--data", &o.data}, {"--data-alocacao", &o.dataAlocacao}, {"--data-abate", &o.dataAbate}};
    for (int i = 0; i < arguments.size(); ++i) {
        bool consumed = false;
        for (const auto &[name, range] : ranges) {
            if (arguments[i] != QLatin1String(name)) continue;
            if (i + 2 >= arguments.size() || arguments[i + 1].startsWith(u"--") || arguments[i + 2].startsWith(u"--")) {
                error = QStringLiteral("%1 needs two dates").arg(QLatin1String(name));
                return false;
            }
            *range = ReportRunOptions::DateRange{arguments[i + 1], arguments[i + 2]};
            i += 2;
            consumed = true;
        }
        if (!consumed) args << arguments[i];
    }

    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption company(QStringLiteral("company"), QString(), QStringLiteral("N"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption empresa(QStringLiteral("empresa"), QString(), QStringLiteral("N"));
    const QCommandLineOption tipoData(QStringLiteral("tipo-data"), QString(), QStringLiteral("KIND"));
    const QCommandLineOption semData(QStringLiteral("sem-data-embalagem"));
    const QCommandLineOption valida(QStringLiteral("valida-palletizacao"));
    const QCommandLineOption sintetico(QStringLiteral("sintetico"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("PNG"));
    const std::pair<QCommandLineOption, std::optional<QString> *> codes[] = {
        {QCommandLineOption(QStringLiteral("camara"), QString(), QStringLiteral("N")), &o.camara},
        {QCommandLineOption(QStringLiteral("pallet"), QString(), QStringLiteral("N")), &o.pallet},
        {QCommandLineOption(QStringLiteral("endereco"), QString(), QStringLiteral("CODE")), &o.endereco},
        {QCommandLineOption(QStringLiteral("ordem-producao"), QString(), QStringLiteral("N")), &o.ordemProducao},
        {QCommandLineOption(QStringLiteral("produto"), QString(), QStringLiteral("CODE")), &o.produto},
        {QCommandLineOption(QStringLiteral("mix"), QString(), QStringLiteral("N")), &o.mix},
        {QCommandLineOption(QStringLiteral("destino"), QString(), QStringLiteral("N")), &o.destino},
        {QCommandLineOption(QStringLiteral("etiqueta"), QString(), QStringLiteral("CODE")), &o.etiqueta},
    };
    p.addOptions({pdf, company, user, empresa, tipoData, semData, valida, sintetico, screenshot});
    for (const auto &[option, value] : codes) p.addOption(option);
    if (!p.parse(args)) {
        error = p.errorText();
        return false;
    }
    const QStringList positional = p.positionalArguments();
    if (positional.size() != 1) {
        error = positional.isEmpty() ? QStringLiteral("report needs a database file")
                                     : QStringLiteral("unexpected argument %1").arg(positional[1]);
        return false;
    }
    o.database = positional[0];
    o.pdf = p.value(pdf);
    if (o.pdf.isEmpty()) {
        error = QStringLiteral("report needs --pdf FILE");
        return false;
    }
    auto number = [&](const QCommandLineOption &option, int &out) {
        if (!p.isSet(option)) return true;
        bool ok = false;
        out = p.value(option).toInt(&ok);
        if (!ok) error = QStringLiteral("--%1 needs a number").arg(option.names().first());
        return ok;
    };
    if (!number(company, o.company)) return false;
    if (p.isSet(empresa)) {
        int n = 0;
        if (!number(empresa, n)) return false;
        o.empresa = n;
    }
    if (p.isSet(user)) o.user = p.value(user);
    for (const auto &[option, value] : codes)
        if (p.isSet(option)) *value = p.value(option);
    if (p.isSet(tipoData)) {
        const QString kind = p.value(tipoData);
        if (kind != u"producao" && kind != u"embalagem") {
            error = QStringLiteral("--tipo-data is producao or embalagem");
            return false;
        }
        o.tipoEmbalagem = kind == u"embalagem";
    }
    o.semDataEmbalagem = p.isSet(semData);
    o.validaPalletizacao = p.isSet(valida);
    o.sintetico = p.isSet(sintetico);
    o.screenshot = p.value(screenshot);
    return true;
}

int ReportRun::run(const QStringList &args)
{
    ReportRunOptions options;
    QString error;
    if (!parse(args, options, error)) {
        m_err << "korva-host: " << error << '\n' << usage();
        m_err.flush();
        return 2;
    }
    return run(options);
}

int ReportRun::run(const ReportRunOptions &o)
{
    qputenv("KORVA_DIALOGS", "stdout");   // message boxes are printed and answered
    std::unique_ptr<oracle::OracleConnection> conn;
    try {
        conn = openHostSession(o.database, o.company, o.user, 1);
    } catch (const korva::Exception &e) {
        m_err << "korva-host: " << e.message() << '\n';
        m_err.flush();
        return 1;
    }

    // The finished PDF replaces FILE only when it is complete.
    const QFileInfo target(o.pdf);
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!partial.open()) {
        m_err << "korva-host: cannot write in " << QDir::toNativeSeparators(target.absolutePath()) << '\n';
        m_err.flush();
        return 1;
    }
    partial.close();

    int status = 0;
    library::Startup();
    try {
        library::DBSync(static_cast<db::Connection *>(conn.get()));
        library::Ex_F_RPalletProducao(false);
        TF_RPalletProducao &form = *library::F_RPalletProducao;
        WindowDriver user(form);

        if (o.empresa) {
            auto *list = form.dblEmpresa;
            int index = -1;
            for (int i = 0; i < list->count() && index < 0; ++i) {
                list->setCurrentIndex(i);
                if (list->keyValue().toInt() == *o.empresa) index = i;
            }
            if (index < 0) {
                m_err << "korva-host: company " << *o.empresa << " is not in the report window's list\n";
                status = 2;
                throw Stopped{};
            }
        }
        auto code = [&](const std::optional<QString> &value, QCheckBox *box, QWidget *field) {
            if (!value) return;
            user.tick(box);
            user.type(field, *value);
        };
        code(o.camara, form.cbCamara, form.nedtCamara);
        code(o.pallet, form.cbPallet, form.nedtPallet);
        code(o.endereco, form.chEndereco, form.nedEndereco);
        code(o.ordemProducao, form.cbOrdemProducao, form.nedtOrdemProducao);
        code(o.produto, form.cbProduto, form.edtProduto);
        code(o.mix, form.cbMix, form.edtMixProduto);
        code(o.destino, form.cbDestinoAbate, form.edtDestino);
        code(o.etiqueta, form.cbEtiqueta, form.edtEtiqueta);
        auto range = [&](const std::optional<ReportRunOptions::DateRange> &dates, QCheckBox *box, ui::DateEdit *ini,
                         ui::DateEdit *fim) {
            if (!dates) return;
            user.tick(box);
            user.typeDigits(ini, dates->first);
            user.typeDigits(fim, dates->second);
        };
        range(o.data, form.cbDataProducao, form.dtProducaoIni, form.dtProducaoFim);
        if (o.data && o.tipoEmbalagem) form.rdgTipoData->setItemIndex(1);
        range(o.dataAlocacao, form.cbDataAlocacao, form.dtAlocacaoIni, form.dtAlocacaoFim);
        range(o.dataAbate, form.cbDataAbate, form.edtDataAbateIni, form.edtDataAbateFim);
        user.tick(form.cbExibirDataEmb, !o.semDataEmbalagem);
        user.tick(form.cbValidaPalletizacao, o.validaPalletizacao);
        form.rgTipoImpressao->setItemIndex(o.sintetico ? 1 : 0);

        if (!o.screenshot.isEmpty()) {
            QApplication::processEvents();
            if (form.grab().save(o.screenshot, "PNG")) m_out << "screenshot: " << o.screenshot << '\n';
        }
        form.pdfOutputFile = partial.fileName();
        form.B_Visualiza->Click();
        if (!QFileInfo(partial.fileName()).size()) throw Stopped{};
        QFile::remove(o.pdf);
        if (!QFile::rename(partial.fileName(), o.pdf)) {
            m_err << "korva-host: cannot write " << o.pdf << '\n';
            status = 1;
        } else {
            m_out << "pdf: " << o.pdf << '\n';
        }
    } catch (const Stopped &) {
        if (status == 0) status = 1;
    } catch (const EAbort &) {
        status = 1;   // a warning stopped the run; it has been printed
    } catch (...) {
        // Shown as the error dialog would show it (printed when unattended).
        ui::Application::instance().handleException(std::current_exception());
        status = 1;
    }
    library::LibExit();
    m_out.flush();
    m_err.flush();
    return status;
}

} // namespace korva::host

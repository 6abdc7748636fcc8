#pragma once
#include "core/DateTime.h"
#include "library/LibrarySession.h"

namespace korva::lookup {
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
// Defined with its class, so that every window reaches it.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
} // namespace korva::lookup
namespace korva::errors {
class TF_Erro;
}
namespace korva::session {
class TDataModule_Library;
}
namespace korva::report {
class TF_RPalletProducao;
}

// The library's life: start-up while it is loaded, the host's connection and
// parameters (DBSync), the report window, and release (LibExit). Errors that
// must reach the host leave these functions as C++ exceptions.
namespace korva::library {

extern lookup::TF_PesquisaGlobal *F_PesquisaGlobal;
extern lookup::TF_PesquisaGlobal2 *F_PesquisaGlobal2;
using lookup::F_PesquisaGlobal5;
extern lookup::TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
extern errors::TF_Erro *F_Erro;
extern report::TF_RPalletProducao *F_RPalletProducao;

void Startup();
void DBSync(void *handle);
void Ex_F_RPalletProducao(bool modal);
void ExibeFormulario(report::TF_RPalletProducao *form, bool modal);
// Closes and frees the report windows still open modeless, then frees the
// start-up objects in creation order. Nothing is freed twice.
void LibExit();

// True when the two clocks are more than three hours (0.125 day) apart,
// compared to the millisecond so that exactly three hours is not too much.
bool ClocksTooFarApart(DateTime server, DateTime local);

} // namespace korva::library

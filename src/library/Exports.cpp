// The module's exported routines, as the suite's hosts call them.
#include "library/Export.h"
#include "library/Library.h"
#include <cstdio>
#include <exception>

KORVA_EXPORT void KORVA_CALL DBSync(void *, void *handle, void *)
{
    korva::library::DBSync(handle);
}

KORVA_EXPORT void KORVA_CALL Ex_F_RPalletProducao(void *, unsigned char modal)
{
    korva::library::Ex_F_RPalletProducao(modal != 0);
}

KORVA_EXPORT void KORVA_CALL LibExit()
{
    korva::library::LibExit();
}

namespace {

// Start-up runs while the library is being loaded. Nothing may escape a
// loader callback, so a failure is reported and leaves the library unusable.
__attribute__((constructor)) void loadLibrary()
{
    try {
        korva::library::Startup();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "librpalletproducao: start-up failed: %s\n", e.what());
    }
}

} // namespace

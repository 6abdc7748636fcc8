#pragma once
#include <QString>
#include <optional>

// Declares the static tr() of a class whose texts are translated in the
// given context, as Q_DECLARE_TR_FUNCTIONS does; lupdate is told to read it
// as that macro (host/CMakeLists.txt). Unlike Qt's, this tr() also
// translates before the application object exists: a command that shows
// windows creates its application only once its arguments are read, and its
// usage errors speak the session's language too.
#define KORVA_HOST_TR_FUNCTIONS(context)                                                                               \
public:                                                                                                                \
    static QString tr(const char *sourceText, const char *disambiguation = nullptr, int n = -1)                        \
    {                                                                                                                  \
        return korva::host::translate(#context, sourceText, disambiguation, n);                                        \
    }                                                                                                                  \
                                                                                                                       \
private:

namespace korva::host {

// The languages as the suite's sessions number them.
enum Language { Portuguese = 1, Spanish = 2, English = 3 };

// korva-host speaks the session's language. Its texts are written in English
// in the code; the Brazilian Portuguese ones come from korva-host_pt_BR.ts,
// compiled into the program. A Spanish session reads Portuguese, as the
// module's own messages are.
void setLanguage(int language);
int language();

// The session's language a run starts with: KORVA_LANGUAGE (1, 2 or 3), or
// Portuguese when it is unset or empty; nullopt for any other value.
std::optional<int> languageFromEnvironment();

// The text in the language set: through QCoreApplication::translate once an
// application object exists (the catalog is installed on it), before that
// from the catalog itself.
QString translate(const char *context, const char *sourceText, const char *disambiguation, int n);

// The context of korva-host's own texts: KorvaHost::tr("...").
class KorvaHost {
    KORVA_HOST_TR_FUNCTIONS(KorvaHost)
};

} // namespace korva::host

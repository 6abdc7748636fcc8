#pragma once
#include <QString>

namespace korva::errors {

// The server's wording of an error text (korva.pkg_erro.mensagem_erro), on the
// library's session; raises when the server cannot give it. Needs no window:
// the error dialog and an unattended run word errors alike.
QString serverMessage(const QString &texto);

} // namespace korva::errors

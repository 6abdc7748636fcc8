#pragma once
#include <QString>

namespace korva::oracle {

// The server's wording of an error text for the plant's users
// (korva.pkg_erro.mensagem_erro): known Oracle errors get a short Portuguese
// message, a raised application error (ORA-20000..20999) its own text, and any
// other text is returned as it is.
QString mensagemErro(const QString &errorText);

} // namespace korva::oracle

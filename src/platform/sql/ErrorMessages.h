#pragma once
#include <QHash>
#include <QString>

namespace korva::oracle {

// The server's wording of an error text for the plant's users
// (korva.pkg_erro.mensagem_erro): known Oracle errors get a short Portuguese
// message, a raised application error (ORA-20000..20999) its own text, and any
// other text is returned as it is.
QString mensagemErro(const QString &errorText);

// The short messages by Oracle error number, which a PostgreSQL server keeps
// in a table of its own for the same function.
const QHash<int, QString> &errorMessages();

} // namespace korva::oracle

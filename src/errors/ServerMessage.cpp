/*
 * Words an error text with a one-row select on the library's database; the text travels as a
 * parameter, so quotes in it need no escaping.
 */
#include "errors/ServerMessage.h"
#include "db/Query.h"
#include "session/U_Library.h"
#include <memory>

namespace korva::errors {

QString serverMessage(const QString &texto)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(session::DataBaseAlias());
    q->setSql({QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual")});
    q->paramByName(QStringLiteral("1")).setAsString(texto);
    q->open();
    return q->fieldByName(QStringLiteral("mensagem")).asString();
}

} // namespace korva::errors

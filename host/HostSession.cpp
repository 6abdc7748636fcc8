/*
 * Opens a connection and prepares it as a KORVA session before handing it out. The steps run in a
 * fixed order on that one connection: role, NLS parameters, company, permission check, then the
 * rows describing the session. A step that throws destroys the connection with it, so the caller
 * gets a fully prepared session or none.
 */
#include "HostSession.h"
#include "DatabaseArgument.h"
#include "Language.h"
#include "backends/DatabaseName.h"
#include "core/Exceptions.h"
#include "core/Variant.h"
#include "db/Connection.h"
#include <QCoreApplication>
#include <QRegularExpression>

namespace korva::host {

std::unique_ptr<db::Connection> openHostSession(const QString &database, int company, const QString &user, int language)
{
    // Throws CommandError for a bad or missing name, whereas the checks further down throw
    // Exception; callers have to expect both.
    requireDatabase(checkedDatabase(database));
    auto conn = backends::openDatabase(database, user);
    const QString pw = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    // Unset and empty are treated alike: no role is requested and the session goes on with what
    // its login has.
    if (!pw.isEmpty()) {
        // The password goes into the statement's text: only a plain word may.
        static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]+$"));
        if (!ok.match(pw).hasMatch())
            throw Exception(
                KorvaHost::tr("The role password in KORVA_ROLE_PASSWORD may hold only letters and digits."));
        conn->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + pw, {});
    }
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
    conn->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;"),
                  {{QStringLiteral("E"), Variant::fromDouble(company)}});
    // The session's company must be one its login may see (on a server, the
    // server answers for the login).
    const auto permitted =
        conn->execute(QStringLiteral("SELECT COUNT(*) FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :e"),
                      {{QStringLiteral("E"), Variant::fromDouble(company)}});
    // A missing result set counts as a refusal, just like a count of zero.
    if (!permitted.rows || permitted.rows->value(0, 0).toDouble() < 1)
        throw Exception(KorvaHost::tr("Company %1 is not one of the companies this login may see.").arg(company));
    const QStringList names{QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"),
                            QStringLiteral("DEFAULT COMPANY"), QStringLiteral("LANGUAGE")};
    const QStringList values{database, user, QString::number(company), QString::number(language)};
    // Names and values are paired by index, so both lists must keep the same length and order. For
    // company 7, i = 2 stores "*BDE*DEFAULT COMPANY" with "7" and the number 3.
    for (int i = 0; i < names.size(); ++i) {
        conn->execute(
            QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (:name, :valor, :ordem)"),
            {{QStringLiteral("NAME"), Variant::fromString(QStringLiteral("*BDE*") + names[i])},
             {QStringLiteral("VALOR"), Variant::fromString(values[i])},
             {QStringLiteral("ORDEM"), Variant::fromInt(i + 1)}});
    }
    return conn;
}

} // namespace korva::host

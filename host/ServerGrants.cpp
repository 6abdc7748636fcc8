/*
 * Carries out the two commands that change which companies a PostgreSQL login may see. Both build
 * a Subcommand whose action ends in the same routine, with a flag choosing between grant and
 * revoke. The arguments are checked in full before that routine changes the grants, and the
 * companies the login then holds are read back and printed.
 */
#include "ServerGrants.h"
#include "DatabaseArgument.h"
#include "Language.h"
#include "backends/DatabaseName.h"
#include "core/Exceptions.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include <QCoreApplication>

namespace korva::host {

namespace {

constexpr qsizetype kMostCodes = 10000; // codes after the first in one command

struct GrantArguments {
    QString url;
    QString login;
    QList<int> companies;
};

// Takes URL and LOGIN from the first two arguments and the codes from the rest. Codes outside 1 to
// 9999 are usage errors, and a repeated code is kept once in the order first given: 12 7 12
// becomes 12, 7.
GrantArguments read(const CommandLine &line)
{
    const QStringList args =
        line.arguments({QStringLiteral("URL"), QStringLiteral("LOGIN"), QStringLiteral("CODE")}, kMostCodes);
    GrantArguments g{checkedDatabase(args[0]), args[1], {}};
    if (!backends::isServer(g.url))
        throw CommandError::usage(
            KorvaHost::tr(
                "'%1' is no PostgreSQL URL (postgresql://user@host:port/db): companies are granted on a server")
                .arg(g.url));
    if (g.login.isEmpty()) throw CommandError::usage(KorvaHost::tr("the login must not be empty"));
    for (const QString &code : args.mid(2)) {
        bool ok = false;
        const int c = code.toInt(&ok);
        if (!ok || c < 1 || c > 9999)
            throw CommandError::usage(
                KorvaHost::tr("'%1' is no company code (a whole number from 1 to 9999)").arg(code));
        if (!g.companies.contains(c)) g.companies << c;
    }
    return g;
}

QString codes(const QList<int> &companies)
{
    QStringList out;
    for (int c : companies) out << QString::number(c);
    return out.isEmpty() ? KorvaHost::tr("none") : out.join(QStringLiteral(", "));
}

// The list printed is the one read back from the server, not the one asked for, so companies
// granted earlier appear too. Reading back shares the try block with the change, so a failure
// there is reported as a failed command although the change call has already returned.
int change(QTextStream &out, const CommandLine &line, bool grant)
{
    const GrantArguments g = read(line);
    QList<int> now;
    try {
        if (grant) pg::grantCompanies(g.url, g.login, g.companies);
        else pg::revokeCompanies(g.url, g.login, g.companies);
        now = pg::grantedCompanies(g.url, g.login);
    } catch (const Exception &e) {
        throw CommandError::failed(e.message());
    }
    out << QStringLiteral("korva-host: ")
        << KorvaHost::tr("the login \"%1\" may see the companies %2 on the %3")
               .arg(g.login, codes(now), pg::displayName(g.url))
        << '\n';
    return Ok;
}

} // namespace

// The action keeps a reference to out, so the stream must outlive the returned Subcommand. The
// help text is only marked for translation here, not translated.
Subcommand grantCompanyCommand(QTextStream &out)
{
    return {QStringLiteral("grant-company"),
            QStringLiteral("grant-company URL LOGIN CODE..."),
            QT_TRANSLATE_NOOP(
                "KorvaHost",
                "Lets the login LOGIN see the companies CODE... on the PostgreSQL database URL; the login becomes\n"
                "a user of the module (it may enable the role KORVA_USER with the role password)."),
            false,
            [](CommandLine &) {},
            [&out](const CommandLine &line) { return change(out, line, true); }};
}

Subcommand revokeCompanyCommand(QTextStream &out)
{
    return {
        QStringLiteral("revoke-company"),
        QStringLiteral("revoke-company URL LOGIN CODE..."),
        QT_TRANSLATE_NOOP("KorvaHost",
                          "Takes the companies CODE... from the login LOGIN on the PostgreSQL database URL; without\n"
                          "companies left it is no longer a user of the module."),
        false,
        [](CommandLine &) {},
        [&out](const CommandLine &line) { return change(out, line, false); }};
}

} // namespace korva::host

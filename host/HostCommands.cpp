#include "HostCommands.h"
#include "ResultPrinter.h"
#include "SqlScript.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlParams.h"
#include "oracle/OracleConnection.h"
#include "oracle/schema/DemoData.h"
#include "oracle/schema/ServerSettings.h"
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace korva::host {

namespace {

const QString kProgram = QStringLiteral("korva-host");
const QString kDatabaseName = QStringLiteral("KorvaHost");

// An SQLite handle closed when it goes out of scope.
struct SqliteFile {
    sqlite3 *db = nullptr;
    ~SqliteFile() { if (db) sqlite3_close(db); }
};

QString sqliteError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Why a database file cannot be used, or an empty text when it can be opened.
QString checkDatabaseFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists()) return QStringLiteral("database file '%1' does not exist").arg(path);
    if (!fi.isFile()) return QStringLiteral("'%1' is not a database file").arg(path);
    if (!fi.isReadable()) return QStringLiteral("database file '%1' cannot be read").arg(path);
    return QString();
}

} // namespace

HostCommands::HostCommands(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

QString HostCommands::usage()
{
    return QStringLiteral(
        "usage:\n"
        "  korva-host seed [--boxes N] [--seed S] DB\n"
        "  korva-host server-setting DB KEY VALUE      (KEY: role_password | clock_offset_seconds)\n"
        "  korva-host sql DB [--company N] [--types] [--param NAME=TEXT | NAME:n=NUMBER | NAME:d=DD/MM/YYYY[ HH:MM:SS]]...\n"
        "                    (STATEMENT | -f FILE)\n"
        "  korva-host open DB [--company N] [--language N] [--user NAME] [--modeless] [--screenshot FILE]\n");
}

bool HostCommands::isCommand(const QString &name)
{
    return name == QLatin1String("seed") || name == QLatin1String("server-setting") || name == QLatin1String("sql");
}

int HostCommands::run(const QStringList &args)
{
    if (args.isEmpty()) return badArguments(QStringLiteral("no command given"));
    const QString cmd = args.first();
    const QStringList rest = args.mid(1);
    if (cmd == QLatin1String("seed")) return seed(rest);
    if (cmd == QLatin1String("server-setting")) return serverSetting(rest);
    if (cmd == QLatin1String("sql")) return sql(rest);
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
        m_out << usage();
        m_out.flush();
        return Ok;
    }
    return badArguments(QStringLiteral("unknown command '%1'").arg(cmd));
}

int HostCommands::badArguments(const QString &reason)
{
    m_err << kProgram << ": " << reason << '\n' << usage();
    m_err.flush();
    return BadArguments;
}

int HostCommands::seed(const QStringList &args)
{
    int boxes = oracle::DemoData::DefaultBoxes;
    quint32 seedValue = oracle::DemoData::DefaultSeed;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--boxes") || a == QLatin1String("--seed")) {
            if (i + 1 >= args.size()) return badArguments(QStringLiteral("%1 needs a value").arg(a));
            const QString v = args[++i];
            bool ok = false;
            if (a == QLatin1String("--boxes")) {
                boxes = v.toInt(&ok);
                if (!ok || boxes < 0) return badArguments(QStringLiteral("--boxes needs a count of boxes, not '%1'").arg(v));
            } else {
                seedValue = v.toUInt(&ok);
                if (!ok) return badArguments(QStringLiteral("--seed needs an unsigned 32-bit number, not '%1'").arg(v));
            }
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            return badArguments(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 1) return badArguments(QStringLiteral("seed needs exactly one database file"));
    const QString path = positional.first();
    if (QFileInfo::exists(path))
        return badArguments(QStringLiteral("'%1' already exists; seed creates a new database").arg(path));

    SqliteFile file;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &file.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        m_err << kProgram << ": cannot create database file '" << path << "': " << sqliteError(file.db) << '\n';
        m_err.flush();
        return Failed;
    }
    try {
        oracle::DemoData::seed(file.db, boxes, seedValue);
    } catch (const Exception &e) {
        sqlite3_close(file.db);
        file.db = nullptr;
        QFile::remove(path);
        m_err << kProgram << ": cannot seed '" << path << "': " << e.message() << '\n';
        m_err.flush();
        return Failed;
    }
    m_out << kProgram << ": created '" << path << "' with " << boxes << " boxes (seed " << seedValue << ")\n";
    m_out.flush();
    return Ok;
}

int HostCommands::serverSetting(const QStringList &args)
{
    if (args.size() != 3) return badArguments(QStringLiteral("server-setting needs DB KEY VALUE"));
    const QString &path = args[0];
    const QString &key = args[1];
    if (key != QLatin1String(oracle::ServerSettings::RolePassword) && key != QLatin1String(oracle::ServerSettings::ClockOffsetSeconds))
        return badArguments(QStringLiteral("unknown server setting '%1'").arg(key));
    if (const QString why = checkDatabaseFile(path); !why.isEmpty()) {
        m_err << kProgram << ": " << why << '\n';
        m_err.flush();
        return Failed;
    }
    SqliteFile file;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &file.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_err << kProgram << ": cannot open database file '" << path << "': " << sqliteError(file.db) << '\n';
        m_err.flush();
        return Failed;
    }
    sqlite3_busy_timeout(file.db, 2000);
    try {
        oracle::ServerSettings::set(file.db, key, args[2]);
    } catch (const EDatabaseError &e) {
        m_err << kProgram << ": cannot write the setting into '" << path << "': " << e.message() << '\n';
        m_err.flush();
        return Failed;
    } catch (const Exception &e) {
        return badArguments(e.message());
    }
    return Ok;
}

int HostCommands::sql(const QStringList &args)
{
    QString error;
    const auto opts = SqlOptions::parse(args, &error);
    if (!opts) return badArguments(error);

    QList<ScriptStatement> statements;
    if (!opts->file.isEmpty()) {
        QFile f(opts->file);
        if (!f.open(QIODevice::ReadOnly)) {
            m_err << kProgram << ": cannot read script file '" << opts->file << "': " << f.errorString() << '\n';
            m_err.flush();
            return BadArguments;
        }
        statements = SqlScript::split(QString::fromUtf8(f.readAll()));
    } else {
        statements << SqlScript::single(opts->statement);
    }

    if (const QString why = checkDatabaseFile(opts->database); !why.isEmpty()) {
        m_err << kProgram << ": " << why << '\n';
        m_err.flush();
        return Failed;
    }

    ResultPrinter printer(m_out, opts->types);
    const ScriptStatement *current = nullptr;
    try {
        const auto connection = oracle::OracleConnection::open(opts->database, oracle::OracleConnection::OpenMode::Existing);
        db::Database database;
        database.setDatabaseName(kDatabaseName);
        database.setLoginPrompt(false);
        database.adoptHandle(static_cast<db::Connection *>(connection.get()));

        if (opts->company) {
            db::Query q;
            q.setDatabaseName(kDatabaseName);
            q.setSqlText(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;"));
            q.paramByName(QStringLiteral("e")).setAsFloat(*opts->company);
            q.execSQL();
        }

        for (const ScriptStatement &st : statements) {
            current = &st;
            db::Query q;
            q.setDatabaseName(kDatabaseName);
            q.setSqlText(st.text);
            for (int i = 0; i < q.paramCount(); ++i) {
                db::Param &p = q.params().at(i);
                for (const ParamOption &opt : opts->params) {
                    if (db::sqlParamKey(opt.name) != p.key()) continue;
                    switch (opt.kind) {
                    case ParamOption::Kind::Text: p.setAsString(opt.value.rawString()); break;
                    case ParamOption::Kind::Number: p.setAsFloat(opt.value.rawDouble()); break;
                    case ParamOption::Kind::Date: p.setAsDate(DateTime(opt.value.rawDouble())); break;
                    case ParamOption::Kind::DateTime: p.setAsDateTime(DateTime(opt.value.rawDouble())); break;
                    }
                }
            }
            if (SqlScript::returnsRows(st.text)) {
                q.open();
                printer.print(q);
                q.close();
            } else {
                q.execSQL();
            }
            m_out.flush();
        }
        current = nullptr;
        database.close();
    } catch (const Exception &e) {
        m_out.flush();
        m_err << kProgram << ": ";
        if (current && !opts->file.isEmpty()) m_err << opts->file << ':' << current->line << ": ";
        m_err << e.message() << '\n';
        m_err.flush();
        return Failed;
    }
    m_out.flush();
    return Ok;
}

} // namespace korva::host

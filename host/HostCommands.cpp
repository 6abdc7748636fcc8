/*
 * Dispatches korva-host's command line and carries out the seed, server-setting, setup-server and
 * sql subcommands. The constructor fills a table of Subcommands; run() sets the language, looks up
 * the first argument, lets that entry declare its options on a fresh CommandLine, parses the rest
 * and calls the entry's function. The commands turn the exceptions of the database layers into
 * CommandError, choosing status 1 or 2, and the catch in run() prints it. Results go to m_out and
 * diagnostics to m_err, with m_out flushed first so that the two keep their order.
 */
#include "HostCommands.h"
#include "DatabaseArgument.h"
#include "Language.h"
#include "ManualPage.h"
#include "ResultPrinter.h"
#include "ServerGrants.h"
#include "SqlOptions.h"
#include "SqlScript.h"
#include "backends/DatabaseName.h"
#include "core/AtomicFile.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlParams.h"
#include "demo/DemoData.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/ServerSettings.h"
#include "sqlite/SqliteUtil.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTimeZone>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korva::host {

namespace {

const QString kProgram = QStringLiteral("korva-host");
// sql() registers its connection under this name and its queries refer to it by the same name;
// they are given no other link to the database, so the two must agree.
const QString kDatabaseName = QStringLiteral("KorvaHost");

// An SQLite handle closed when it goes out of scope.
struct SqliteFile {
    // Null until sqlite3_open_v2 sets it. A failed open normally leaves a handle as well, which
    // must still be closed, so the destructor covers that path too.
    sqlite3 *db = nullptr;
    ~SqliteFile()
    {
        if (db) sqlite3_close(db);
    }
};

// A null handle is what sqlite3_open_v2 leaves when it cannot allocate one, so there is nothing to
// ask for a message. Otherwise the text belongs to the handle and has to be fetched before the
// handle is closed.
QString sqliteError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : KorvaHost::tr("out of memory");
}

} // namespace

// Registration order is the order in which usage() lists the commands. The summaries are only
// marked for translation here, because the language is not chosen until run(); run() translates
// them, and the declare functions call tr() at that later point too.
HostCommands::HostCommands(QTextStream &out, QTextStream &err) : m_out(out), m_err(err)
{
    add({QStringLiteral("seed"), QStringLiteral("seed [--boxes N] [--seed S] DB"),
         QT_TRANSLATE_NOOP("KorvaHost",
                           "Creates a new database file DB with deterministic demo data; on a PostgreSQL URL, sets up\n"
                           "the server's objects when missing and writes the same data into its empty tables."),
         false,
         [](CommandLine &line) {
             line.addOption({QStringLiteral("boxes")}, QStringLiteral("N"),
                            KorvaHost::tr("boxes of demo data (default %1)").arg(oracle::DemoData::DefaultBoxes));
             line.addOption({QStringLiteral("seed")}, QStringLiteral("S"),
                            KorvaHost::tr("seed of the generator (default %1)").arg(oracle::DemoData::DefaultSeed));
         },
         [this](const CommandLine &line) { return seed(line); }});
    add({QStringLiteral("server-setting"),
         QStringLiteral("server-setting DB KEY VALUE          KEY: role_password | clock_offset_seconds"),
         QT_TRANSLATE_NOOP("KorvaHost",
                           "Sets the password of the role KORVA_USER (stored as a salted hash) or the seconds the\n"
                           "server's SYSDATE adds to the clock."),
         false, [](CommandLine &) {}, [this](const CommandLine &line) { return serverSetting(line); }});
    add({QStringLiteral("setup-server"), QStringLiteral("setup-server URL"),
         QT_TRANSLATE_NOOP("KorvaHost",
                           "Creates the KORVA server's schemas, tables, settings and packages on the PostgreSQL\n"
                           "database URL (postgresql://user@host:port/db); a second run changes nothing."),
         false, [](CommandLine &) {}, [this](const CommandLine &line) { return setupServer(line); }});
    add({QStringLiteral("sql"),
         QStringLiteral(
             "sql DB [--company N] [--types] [--param NAME=TEXT | NAME:n=NUMBER | NAME:d=DD/MM/YYYY[ HH:MM:SS]]...\n"
             "               (STATEMENT | -f FILE)"),
         QT_TRANSLATE_NOOP("KorvaHost",
                           "Runs a statement, or the statements of a script, on one connection in the Oracle dialect\n"
                           "and prints each result tab-separated."),
         false, &SqlOptions::declare, [this](const CommandLine &line) { return sql(SqlOptions::read(line)); }});
    add(grantCompanyCommand(m_out));
    add(revokeCompanyCommand(m_out));
}

// Names are not compared here: find() returns the first match, so a second command of the same
// name would be listed but not reached. Appending may move the elements, so a pointer from find()
// must not be kept across a call.
void HostCommands::add(Subcommand command)
{
    m_commands << std::move(command);
}

// The match is exact and case-sensitive. Null means unknown, which run() reports as a usage error.
const Subcommand *HostCommands::find(const QString &name) const
{
    for (const Subcommand &c : m_commands)
        if (c.name == name) return &c;
    return nullptr;
}

// The manual page is English, as man pages are read; its date is the
// build's (SOURCE_DATE_EPOCH) when one is given, so a package builds the same page twice.
int HostCommands::printManualPage()
{
    // Replaces the session language that run() has just set, and must come before the page is
    // built from the translatable summaries.
    setLanguage(English);
    bool given = false;
    const qint64 epoch = qEnvironmentVariableIntValue("SOURCE_DATE_EPOCH", &given);
    // The epoch is read in UTC so that the build machine's time zone cannot shift the day: 0 gives
    // 1 January 1970 everywhere. When the variable is unset or not a number, given stays false and
    // today's date is used.
    const QDate date = given ? QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc()).date() : QDate::currentDate();
    const QString page = manualPage(m_commands, QStringLiteral(KORVA_VERSION), date);
    if (page.isEmpty()) throw CommandError::failed(QStringLiteral("the manual page is missing from the program"));
    m_out << page;
    m_out.flush();
    return Ok;
}

// Also printed by run() after a usage error that came before a subcommand was recognised. The text
// is translated on each call, so the language must be set first.
QString HostCommands::usage() const
{
    QString text = KorvaHost::tr("usage:") + QLatin1Char('\n');
    for (const Subcommand &c : m_commands) text += QStringLiteral("  korva-host ") + c.synopsis + QLatin1Char('\n');
    text += KorvaHost::tr("'korva-host COMMAND --help' describes a command's options.") + QLatin1Char('\n');
    text += KorvaHost::tr("Messages are in the session's language: Portuguese, or English with KORVA_LANGUAGE=3\n"
                          "(1 Portuguese, 2 Spanish, 3 English; a Spanish session reads Portuguese).")
            + QLatin1Char('\n');
    return text;
}

// The one way out of korva-host: a command's status, its help, or a CommandError
// printed with the usage when the arguments were wrong.
int HostCommands::run(const QStringList &args)
{
    return run(args, nullptr);
}

int HostCommands::run(int argc, const char *const argv[])
{
    QStringList args;
    // Kept aside rather than refused at once, because the message needs the language, which the
    // private run() sets. Only the first bad argument is remembered; the loop still converts the
    // others.
    std::optional<QByteArray> undecodable;
    // Starts at 1 to leave out the program's name: "korva-host sql DB" has argc 3 and yields the
    // list "sql", "DB".
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (!undecodable && !arg.isValidUtf8()) undecodable = arg.toByteArray();
        // Byte for byte: a leading U+FEFF is a character of the argument, not a mark to drop.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        args << QString(decode(arg));
    }
    return run(args, undecodable ? &*undecodable : nullptr);
}

int HostCommands::run(const QStringList &args, const QByteArray *undecodable)
{
    // Declared outside the try so that the handler can tell how far the run got: it is empty until
    // a subcommand has been recognised, and then it supplies that subcommand's own usage.
    std::optional<CommandLine> line;
    try {
        const std::optional<int> session = languageFromEnvironment();
        // Set even when the variable is unusable, so that the refusal just below has a language to
        // be written in. This has to precede everything that produces text.
        setLanguage(session.value_or(Portuguese));
        if (!session)
            throw CommandError::refused(KorvaHost::tr("KORVA_LANGUAGE must be 1 (Portuguese), 2 (Spanish) or 3 "
                                                      "(English), not '%1'")
                                            .arg(qEnvironmentVariable("KORVA_LANGUAGE")));
        // Comes before any look at the arguments, so even a help request is refused when some
        // argument cannot be decoded.
        if (undecodable)
            throw CommandError::refused(KorvaHost::tr("the argument \"%1\" is not UTF-8 text; names are taken "
                                                      "byte for byte, so it cannot be used")
                                            .arg(escapedArgument(*undecodable)));
        if (!args.isEmpty()
            && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")
                || args.first() == QLatin1String("help"))) {
            m_out << usage();
            m_out.flush();
            return Ok;
        }
        // The whole list is compared, so --version counts only when it stands alone; "--version x"
        // falls through to the command lookup and is reported as unknown. Help, tested above by
        // its first word, tolerates further arguments.
        if (args == QStringList{QStringLiteral("--version")}) {
            m_out << kProgram << ' ' << QStringLiteral(KORVA_VERSION) << '\n';
            m_out.flush();
            return Ok;
        }
        if (args == QStringList{QStringLiteral("--man")}) return printManualPage();
        if (args.isEmpty()) throw CommandError::usage(KorvaHost::tr("no command given"));
        const Subcommand *command = find(args.first());
        if (!command) throw CommandError::usage(KorvaHost::tr("unknown command '%1'").arg(args.first()));
        line.emplace(command->name, command->synopsis, command->summary ? KorvaHost::tr(command->summary) : QString());
        command->declare(*line);
        line->parse(args.mid(1));
        // Tested after parse() but before the command runs. Missing positional arguments are
        // reported by arguments(), which the commands call themselves, so "seed --help" works
        // without a DB.
        if (line->helpRequested()) {
            m_out << line->help();
            m_out.flush();
            return Ok;
        }
        const int status = command->run(*line);
        m_out.flush();
        m_err.flush();
        return status;
    } catch (const CommandError &e) {
        // Results already written must come out before the message that explains why they stop.
        m_out.flush();
        m_err << kProgram << ": " << e.message() << '\n';
        if (e.showUsage()) {
            // A filled line means the first argument named a known command, so args.first() exists
            // in this branch. With no command or an unknown one, the general list is printed
            // instead.
            if (line)
                m_err << line->usage()
                      << KorvaHost::tr("'korva-host %1 --help' describes its options.").arg(args.first()) << '\n';
            else m_err << usage();
        }
        m_err.flush();
        return e.status();
    }
}

namespace {

// Puts a file's (or a folder's entries') data on the disk; 0, or the system's error.
int syncToDisk(const QByteArray &path, int flags)
{
    // A read-only descriptor is enough for fsync, so the same function serves files and, with
    // O_DIRECTORY among the flags, folders.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is saved before close(), which could overwrite it.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Why a write into the folder's file did not fit, which SQLite does not tell
// (it keeps no errno when a write is cut short): the process's file size
// limit when the disk still has room for a page, else the disk.
QString fullReason(const QByteArray &folder)
{
    // The largest page size SQLite allows. With 4096-byte blocks, 16 free blocks make 65536 bytes,
    // room for a page, so a process under a file size limit gets EFBIG; 15 blocks make 61440 and
    // the answer is ENOSPC. No limit, or a failed query, also gives ENOSPC.
    constexpr qint64 kLargestPage = 65536;
    rlimit limit{};
    struct statvfs disk {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && ::statvfs(folder.constData(), &disk) == 0 && qint64(disk.f_bavail * disk.f_frsize) >= kLargestPage)
        return systemErrorText(EFBIG);
    return systemErrorText(ENOSPC);
}

} // namespace

// A server is seeded in one transaction; a file is made under a temporary
// name beside its name and takes the name only once complete, so a seed that
// fails or is stopped leaves no database, and the name free for the next.
int HostCommands::seed(const CommandLine &line)
{
    // Options and name are all read before anything is touched, so a wrong argument leaves no
    // trace. Zero boxes is accepted, a negative count is not.
    const int boxes = line.integer(QStringLiteral("boxes"), oracle::DemoData::DefaultBoxes, 0);
    const quint32 seedValue = line.unsignedInteger(QStringLiteral("seed"), oracle::DemoData::DefaultSeed);
    const QString path = checkedDatabase(line.arguments({QStringLiteral("DB")}).first());
    if (backends::isServer(path)) {
        pg::RolePasswordSetup password;
        try {
            password = pg::seedDemoData(path, boxes, seedValue);
        } catch (const Exception &e) {
            throw CommandError::failed(KorvaHost::tr("cannot seed: %1").arg(e.message()));
        }
        m_out << kProgram << ": "
              << KorvaHost::tr("wrote %1 boxes (seed %2) into the %3")
                     .arg(QString::number(boxes), QString::number(seedValue), pg::displayName(path))
              << '\n';
        tellKeptPassword(password, path);
        return Ok;
    }
    const QFileInfo named(path);
    // exists() follows links and is false for a dangling one, hence the separate isSymLink(): a
    // link occupies the name as well. This check only spares the work of a pointless run; the
    // rename at the end is what decides.
    if (named.exists() || named.isSymLink())
        throw CommandError::usage(KorvaHost::tr("'%1' already exists; seed creates a new database").arg(path));

    // The temporary file is AtomicFile's: hidden, with this process's id, removed
    // when a signal stops the run and, after a kill, by the next file made in
    // the folder. Its name is never the database's.
    std::optional<AtomicFile> temporary;
    try {
        // Failing to make the temporary file means the target's place cannot be used, so it is
        // reported as a refused argument, status 2 without the usage, and not as a failed seed.
        temporary.emplace(path);
    } catch (const Exception &e) {
        throw CommandError::refused(e.message());
    }
    const QByteArray native = QFile::encodeName(temporary->tempPath());
    // Returns the error instead of throwing it, so that each call site reads as a throw and the
    // compiler sees where control ends.
    const auto failed = [&](const QString &why) {
        return CommandError::failed(KorvaHost::tr("cannot seed '%1': %2").arg(path, why));
    };
    {
        SqliteFile file;
        // Without SQLITE_OPEN_CREATE the open does not make a file: it works on the one AtomicFile
        // has put there, and fails if that is gone.
        if (sqlite3_open_v2(native.constData(), &file.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw failed(sqliteError(file.db));
        try {
            // Nothing else sees the file until it is whole: no journal on the disk
            // and no sync of each step; it is put on the disk once, before its move.
            oracle::sqliteutil::exec(file.db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF");
            oracle::DemoData::seed(file.db, boxes, seedValue);
        } catch (const oracle::sqliteutil::SqliteError &e) {
            // The low byte of an SQLite result is its primary code and the higher bits refine it:
            // 778 (a write error) masks to 10, the general I/O error. The mask makes the test hold
            // for plain and extended codes alike.
            throw failed((e.code() & 0xff) == SQLITE_FULL ? fullReason(QFile::encodeName(named.absolutePath()))
                                                          : e.reason());
        } catch (const Exception &e) {
            throw failed(e.message());
        }
        // Closed by hand because the destructor would drop the result, and an error here means the
        // file cannot be counted as complete. The handle is then cleared so that the destructor
        // does not close it a second time.
        const int closed = sqlite3_close(file.db);
        file.db = nullptr;
        if (closed != SQLITE_OK) throw failed(QString::fromUtf8(sqlite3_errstr(closed)));
    }
    // Needed because synchronous was off. It must come before the rename: otherwise a power cut
    // could leave the final name on a file whose content never reached the disk.
    if (const int error = syncToDisk(native, O_RDONLY)) throw failed(systemErrorText(error));
    // Another process may have taken the name since the check at the start. The rename then fails
    // with EEXIST and leaves that file alone, and the user gets the same message as from the early
    // check.
    if (const int error = renameNoReplace(native, QFile::encodeName(path))) {
        if (error == EEXIST)
            throw CommandError::usage(KorvaHost::tr("'%1' already exists; seed creates a new database").arg(path));
        throw failed(systemErrorText(error));
    }
    // The new name on the disk too.
    syncToDisk(QFile::encodeName(named.absolutePath()), O_RDONLY | O_DIRECTORY);
    m_out << kProgram << ": "
          << KorvaHost::tr("created '%1' with %2 boxes (seed %3)")
                 .arg(path, QString::number(boxes), QString::number(seedValue))
          << '\n';
    return Ok;
}

// A role password given to a server that has another one keeps the stored
// one: said on stderr, with the command that replaces it.
void HostCommands::tellKeptPassword(pg::RolePasswordSetup password, const QString &url)
{
    // Any other outcome needs no word, so callers pass on whatever the setup returned without
    // testing it. Keeping the old password is a notice, not an error: the command still ends with
    // Ok.
    if (password != pg::RolePasswordSetup::Kept) return;
    m_out.flush();
    m_err << kProgram << ": "
          << KorvaHost::tr("%1: the role password stored there was kept; KORVA_ROLE_PASSWORD sets it only where "
                           "none is stored; 'korva-host server-setting URL role_password NEW' replaces it")
                 .arg(pg::displayName(url))
          << '\n';
    m_err.flush();
}

int HostCommands::setupServer(const CommandLine &line)
{
    const QString url = checkedDatabase(line.arguments({QStringLiteral("URL")}).first());
    // checkedDatabase lets plain file names through, since the other commands take them; this one
    // works on servers only and points the user to seed.
    if (!backends::isServer(url))
        throw CommandError::usage(KorvaHost::tr("'%1' is no PostgreSQL URL (postgresql://user@host:port/db); an "
                                                "embedded database file is created with seed")
                                      .arg(url));
    pg::RolePasswordSetup password;
    try {
        password = pg::setupServer(url);
    } catch (const Exception &e) {
        throw CommandError::failed(e.message());
    }
    m_out << kProgram << ": " << KorvaHost::tr("the KORVA server is set up on the %1").arg(pg::displayName(url))
          << '\n';
    tellKeptPassword(password, url);
    return Ok;
}

int HostCommands::serverSetting(const CommandLine &line)
{
    const QStringList args = line.arguments({QStringLiteral("DB"), QStringLiteral("KEY"), QStringLiteral("VALUE")});
    const QString path = checkedDatabase(args[0]);
    const QString &key = args[1];
    // The key is judged before the database is looked for, so a misspelt key gives status 2 even
    // when the file is missing too.
    if (!oracle::ServerSettingRules::isKnown(key))
        throw CommandError::usage(KorvaHost::tr("unknown server setting '%1'").arg(key));
    requireDatabase(path);
    // On a server the kind of exception picks the status: a database error is a failure, status 1,
    // while any other is taken as a complaint about the value and gives status 2 with the usage.
    // The more specific handler has to stand first.
    if (backends::isServer(path)) {
        try {
            pg::setServerSetting(path, key, args[2]);
        } catch (const EDatabaseError &e) {
            throw CommandError::failed(e.message());
        } catch (const Exception &e) {
            throw CommandError::usage(e.message());
        }
        return Ok;
    }
    // Opened as the server opens it, so that a file that is no database of the
    // server is refused unchanged and a read-only one is not written.
    std::unique_ptr<oracle::OracleConnection> connection;
    try {
        connection = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
    } catch (const Exception &e) {
        throw CommandError::failed(e.message());
    }
    const auto cannotWrite = [&](const QString &why) {
        return CommandError::failed(KorvaHost::tr("cannot write the setting %1 into '%2': %3").arg(key, path, why));
    };
    try {
        // The handlers below sort failures as in the server branch: SQLite and database errors
        // mean the setting could not be written, status 1, and the remaining ones blame the value,
        // status 2.
        oracle::ServerSettings::set(connection->handle(), key, args[2]);
    } catch (const oracle::sqliteutil::SqliteError &e) {
        // A file without write permission is opened read-only: SQLite's words for it are its own.
        throw cannotWrite(sqlite3_db_readonly(connection->handle(), "main") == 1
                              ? KorvaHost::tr("the database file is read-only")
                              : e.reason());
    } catch (const EDatabaseError &e) {
        throw cannotWrite(e.message());
    } catch (const Exception &e) {
        throw CommandError::usage(e.message());
    }
    return Ok;
}

int HostCommands::sql(const SqlOptions &opts)
{
    QList<ScriptStatement> statements;
    // The script is read and split in full before the database is opened, so an unreadable file
    // stops the command before any statement has run.
    if (!opts.file.isEmpty()) {
        QFile f(opts.file);
        if (!f.open(QIODevice::ReadOnly))
            throw CommandError::usage(
                KorvaHost::tr("cannot read script file '%1': %2").arg(opts.file, f.errorString()));
        statements = SqlScript::split(QString::fromUtf8(f.readAll()));
    } else {
        statements << SqlScript::single(opts.statement);
    }

    // The given values by parameter key, so that binding is one lookup each.
    QHash<QString, const ParamOption *> given;
    // The hash holds pointers into opts.params, which outlives it because the caller's options
    // last until this call returns. Inserting an equal key replaces the earlier entry, so of two
    // values for one parameter the later wins.
    for (const ParamOption &opt : opts.params) given.insert(db::sqlParamKey(opt.name), &opt);

    const QString name = checkedDatabase(opts.database);
    requireDatabase(name);
    ResultPrinter printer(m_out, opts.types);
    // The statement being run, for the error message. It is null while the connection is opened
    // and the company set, and again once the loop is done, so that an error there is not pinned
    // on a script line.
    const ScriptStatement *current = nullptr;
    try {
        // Declared before database, and therefore destroyed after it: database works on the bare
        // pointer while this one keeps the ownership.
        const auto connection = backends::openDatabase(name);
        db::Database database;
        database.setDatabaseName(kDatabaseName);
        database.setLoginPrompt(false);
        database.adoptHandle(connection.get());

        // Must run on the same connection and ahead of the statements, so that they find the
        // company already set. Without the option the session is left as it was opened.
        if (opts.company) {
            db::Query q;
            q.setDatabaseName(kDatabaseName);
            q.setSqlText(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;"));
            q.paramByName(QStringLiteral("e")).setAsFloat(*opts.company);
            q.execSQL();
        }

        for (const ScriptStatement &st : statements) {
            current = &st;
            db::Query q;
            q.setDatabaseName(kDatabaseName);
            q.setSqlText(st.text);
            for (int i = 0; i < q.paramCount(); ++i) {
                db::Param &p = q.params().at(i);
                const ParamOption *opt = given.value(p.key());
                // One set of values serves the whole script, so a statement takes the ones it
                // names. A parameter with no given value is left untouched here.
                if (!opt) continue;
                switch (opt->kind) {
                case ParamOption::Kind::Text: p.setAsString(opt->value.rawString()); break;
                case ParamOption::Kind::Number: p.setAsFloat(opt->value.rawDouble()); break;
                // Dates travel as the double inside the option's value, the same form DateTime is
                // built from; the kind decides whether the parameter is bound as a date alone or
                // with its time.
                case ParamOption::Kind::Date: p.setAsDate(DateTime(opt->value.rawDouble())); break;
                case ParamOption::Kind::DateTime: p.setAsDateTime(DateTime(opt->value.rawDouble())); break;
                }
            }
            // The choice is made from the statement's text, before it runs, because a query has to
            // be opened to read its rows while the others are only executed.
            if (SqlScript::returnsRows(st.text)) {
                q.open();
                printer.print(q);
                q.close();
            } else {
                q.execSQL();
            }
            // Flushed after each statement, so the results of those that succeeded are already out
            // when a later one fails.
            m_out.flush();
        }
        current = nullptr;
        database.close();
    } catch (const Exception &e) {
        if (current && !opts.file.isEmpty())
            throw CommandError::failed(
                QStringLiteral("%1:%2: %3").arg(opts.file, QString::number(current->line), e.message()));
        throw CommandError::failed(e.message());
    }
    return Ok;
}

} // namespace korva::host

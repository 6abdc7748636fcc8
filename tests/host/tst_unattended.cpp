// korva-host run unattended, as a scheduled job meets faults and bad input:
// targets that must not be written (the database itself and its journal,
// devices, FIFOs, the program's own output, read-only files and folders,
// names too long), outputs that fail after others were finished or while they
// are put in place, two runs on one daily name, full disks, signals at several
// moments, names that are not UTF-8, and filter values the window's fields
// cannot hold. Each case checks the exit status, the message,
// the files left in the folder with their bytes, and the database's checksum.
#include "HostProcess.h"
#include "ReadBack.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using korva::testing::finishKorvaHost;
using korva::testing::korvaHost;
using korva::testing::prepareKorvaHost;
using Run = korva::testing::HostRun;
using korva::testing::readAll;
using korva::testing::writeFile;

QByteArray checksum(const QString &path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex();
}

// Every entry of the folder, hidden ones included, with its bytes (empty for
// what is not a regular file), so that a case sees anything it left or changed.
QMap<QString, QByteArray> contents(const QString &dir)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &f :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out.insert(f.fileName(), f.isFile() && !f.isSymLink() ? readAll(f.filePath()) : QByteArray());
    return out;
}

// The temporary files korva-host leaves only when it is killed outright:
// ".NAME.korva-PID-XXXXXX".
QStringList temporaries(const QString &dir)
{
    static const QRegularExpression name(QStringLiteral("^\\..*\\.korva-[0-9]+-[A-Za-z0-9]{6}$"));
    return QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(name);
}

int permissions(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A process id that no process has: one that ran and has been waited for.
qint64 deadProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

// A Unix socket bound at path, as a server leaves one, closed at the end.
class BoundSocket {
public:
    bool bind(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (m_fd < 0 || native.size() >= qsizetype(sizeof address.sun_path)) return false;
        std::copy(native.begin(), native.end(), address.sun_path);
        return ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    int m_fd = -1;
};

// A folder on a tmpfs of two pages: a full disk. Only root may mount one.
class SmallDisk {
public:
    explicit SmallDisk(const QString &path) : m_path(path)
    {
        m_mounted = ::geteuid() == 0 && QDir().mkpath(path)
                    && ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=8k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount(QFile::encodeName(m_path).constData());
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

// The boxes of a seeded database file, read straight from the file; -1 when
// it is no complete database.
qint64 boxesIn(const QString &file)
{
    sqlite3 *db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM korva_pcp__lote_entrada", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// What the folder holds besides korva-host's temporary files.
QStringList otherThanTemporaries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &t : temporaries(dir)) names.removeAll(t);
    return names;
}

Run korvaHostWithFileLimit(const QStringList &args, rlim_t bytes)
{
    QProcess p;
    prepareKorvaHost(p);
    p.setChildProcessModifier([bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QStringLiteral(KORVA_HOST_BIN), args);
    return finishKorvaHost(p);
}

// korva-host run through sh, so that an argument may hold bytes that are not
// UTF-8 (a QString cannot): "\0351" in an argument stands for the byte 0xE9.
Run korvaHostWithBytes(const QStringList &args)
{
    QProcess p;
    prepareKorvaHost(p);
    const QString script =
        QStringLiteral("n=$#; for a; do set -- \"$@\" \"$(printf '%b' \"$a\")\"; done; shift $n; exec \"$@\"");
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(KORVA_HOST_BIN)} + args);
    return finishKorvaHost(p);
}

// The same bytes as a native name: "\0351" becomes the byte 0xE9.
QByteArray nativeName(const QString &withEscapes)
{
    QByteArray out = QFile::encodeName(withEscapes);
    static const QRegularExpression octal(QStringLiteral("\\\\0([0-7]{3})"));
    for (auto m = octal.globalMatch(withEscapes); m.hasNext();) {
        const auto match = m.next();
        out.replace(match.captured(0).toUtf8(), QByteArray(1, char(match.captured(1).toInt(nullptr, 8))));
    }
    return out;
}

// A write transaction held open on an SQLite database by this process, as
// another program holds one: its rollback journal exists meanwhile.
class OpenTransaction {
public:
    bool begin(const QString &database)
    {
        return sqlite3_open(QFile::encodeName(database).constData(), &m_db) == SQLITE_OK
               && sqlite3_exec(m_db, "BEGIN IMMEDIATE; CREATE TABLE pela_metade(x);", nullptr, nullptr, nullptr)
                      == SQLITE_OK;
    }
    ~OpenTransaction()
    {
        if (!m_db) return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

class TestUnattended : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;  // a small demo database
    QString m_big; // one whose run lasts long enough to be signalled

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("demo.db"));
        m_big = m_dir.filePath(QStringLiteral("big.db"));
        QCOMPARE(korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("1000"), m_db}).status,
                 0);
        QCOMPARE(korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("60000"), m_big}).status,
                 0);
    }

    // ---------------------------------------------------------------- targets checked first

    void refusedTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options"); // TARGET stands for the target the kind makes
        QTest::addColumn<QString>("reason");
        for (const char *option : {"--pdf", "--csv", "--xlsx", "--screenshot"}) {
            const QStringList other =
                qstrcmp(option, "--pdf") == 0 ? QStringList{"--csv", "outro.csv"} : QStringList{"--pdf", "outro.pdf"};
            QTest::addRow("%s, the database", option)
                << "database" << other + QStringList{option, "TARGET"} << "é o próprio banco de dados";
        }
        QTest::newRow("the database by a hard link")
            << "hardLink" << QStringList{"--csv", "TARGET"} << "é o próprio banco de dados";
        QTest::newRow("the database through a symlinked folder")
            << "linkedFolder" << QStringList{"--pdf", "TARGET"} << "é o próprio banco de dados";
        QTest::newRow("the database, read-only")
            << "readOnlyDatabase" << QStringList{"--csv", "TARGET"} << "é o próprio banco de dados";
        QTest::newRow("a device") << "device" << QStringList{"--pdf", "TARGET"} << "é um dispositivo";
        QTest::newRow("a FIFO") << "fifo" << QStringList{"--csv", "TARGET"} << "é um FIFO";
        QTest::newRow("a socket") << "socket" << QStringList{"--xlsx", "TARGET"} << "é um socket";
        QTest::newRow("a folder") << "folder" << QStringList{"--screenshot", "TARGET", "--pdf", "r.pdf"}
                                  << "é uma pasta";
        QTest::newRow("a read-only file")
            << "readOnly" << QStringList{"--pdf", "TARGET"} << "o arquivo é somente leitura";
        QTest::newRow("a name too long") << "longName" << QStringList{"--pdf", "TARGET"} << "bytes, e a pasta aceita";
        QTest::newRow("a missing folder")
            << "missingFolder" << QStringList{"--screenshot", "TARGET", "--csv", "r.csv"} << "não existe";
        QTest::newRow("one file named twice through a symlinked folder")
            << "sameFile" << QStringList{"--pdf", "r.pdf", "--csv", "TARGET"} << "foi informado para duas saídas";
        QTest::newRow("a read-only folder, even to root")
            << "readOnlyFolder" << QStringList{"--pdf", "TARGET"} << "não permite gravar (Permission denied)";
        // SQLite's companion files, named however the database is.
        const char *journal = "é um arquivo de diário do banco de dados (";
        QTest::newRow("the database's journal while a transaction is open")
            << "liveJournal" << QStringList{"--csv", "TARGET"} << journal;
        QTest::newRow("the database's write-ahead log") << "wal" << QStringList{"--pdf", "TARGET"} << journal;
        QTest::newRow("the log's index, through ./") << "dottedShm" << QStringList{"--xlsx", "TARGET"} << journal;
        QTest::newRow("the journal through a symlinked folder")
            << "linkedFolderJournal" << QStringList{"--csv", "TARGET"} << journal;
        QTest::newRow("the journal, the database named by a symlink")
            << "databaseByLink" << QStringList{"--csv", "TARGET"} << journal;
        QTest::newRow("the journal under a symlink's name")
            << "journalOfLink" << QStringList{"--csv", "TARGET"} << journal;
        QTest::newRow("a symlink to the journal") << "linkToJournal" << QStringList{"--csv", "TARGET"} << journal;
        // The program's own output: a pipe, here, as under cron or a script.
        for (const char *stream : {"/dev/stdout", "/dev/stderr", "/proc/self/fd/1", "/dev/fd/2"})
            QTest::addRow("%s", stream) << QString::fromLatin1(stream) << QStringList{"--csv", "TARGET"}
                                        << "é a própria saída ou saída de erros do programa";
        QTest::newRow("the file the output is redirected to")
            << "redirected" << QStringList{"--csv", "TARGET"} << "é a própria saída ou saída de erros do programa";
    }
    void refusedTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const auto in = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
        QString db = in("base.db");
        QVERIFY(QFile::copy(m_db, db));
        QString target = in("alvo");
        BoundSocket socket;
        OpenTransaction transaction;
        if (kind.startsWith(u'/')) {
            target = kind;
        } else if (kind == u"database") {
            target = db;
        } else if (kind == u"hardLink") {
            QCOMPARE(::link(QFile::encodeName(db).constData(), QFile::encodeName(target).constData()), 0);
        } else if (kind == u"linkedFolder") {
            QVERIFY(QFile::link(dir.path(), in("pasta")));
            target = in("pasta/base.db");
        } else if (kind == u"readOnlyDatabase") {
            QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            target = db;
        } else if (kind == u"device") {
            if (::geteuid() != 0) QSKIP("only root makes a device node");
            // A node of the null device, made in the test's own folder.
            QCOMPARE(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        } else if (kind == u"socket") {
            QVERIFY(socket.bind(target));
        } else if (kind == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("alvo")));
        } else if (kind == u"readOnly") {
            QVERIFY(writeFile(target, "antigo"));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
        } else if (kind == u"longName") {
            target = dir.filePath(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"));
        } else if (kind == u"missingFolder") {
            target = in("falta/alvo.png");
        } else if (kind == u"sameFile") {
            QVERIFY(QFile::link(dir.path(), in("pasta")));
            target = in("pasta/r.pdf");
        } else if (kind == u"readOnlyFolder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("leitura")));
            QCOMPARE(::chmod(QFile::encodeName(in("leitura")).constData(), 0555), 0);
            target = in("leitura/r.pdf");
        } else if (kind == u"liveJournal") {
            target = db + QStringLiteral("-journal");
            QVERIFY(transaction.begin(db));
            QVERIFY(QFileInfo(target).size() > 0);
        } else if (kind == u"wal") {
            target = db + QStringLiteral("-wal");
        } else if (kind == u"dottedShm") {
            target = dir.path() + QStringLiteral("/./base.db-shm");
        } else if (kind == u"linkedFolderJournal") {
            QVERIFY(QFile::link(dir.path(), in("pasta")));
            target = in("pasta/base.db-journal");
        } else if (kind == u"databaseByLink") {
            QVERIFY(QFile::link(db, in("apelido.db")));
            db = in("apelido.db");
            target = in("base.db-journal");
        } else if (kind == u"journalOfLink") {
            QVERIFY(QFile::link(db, in("apelido.db")));
            target = in("apelido.db-journal");
        } else if (kind == u"linkToJournal") {
            QVERIFY(QFile::link(in("base.db-journal"), in("saida.csv")));
            target = in("saida.csv");
        } else if (kind == u"redirected") {
            target = in("saida.log");
            QVERIFY(writeFile(target, "antigo"));
        }
        options.replaceInStrings(QStringLiteral("TARGET"), target);
        options.replaceInStrings(QRegularExpression(QStringLiteral("^(r|outro)\\.")),
                                 dir.path() + QStringLiteral("/\\1."));
        const int dbMode = permissions(db);
        const int targetMode = permissions(target);
        const QByteArray dbSum = checksum(db);
        const auto before = contents(dir.path());

        const QStringList args = QStringList{QStringLiteral("report"), db} + options;
        Run r;
        if (kind == u"redirected") {
            QProcess p;
            prepareKorvaHost(p);
            p.setStandardOutputFile(target, QIODevice::Append);
            p.start(QStringLiteral(KORVA_HOST_BIN), args);
            r = finishKorvaHost(p);
        } else {
            r = korvaHost(args);
        }
        QCOMPARE(r.status, 2);
        // One message naming the target, before anything was opened.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY2(r.err.contains(reason) && r.err.contains(target), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("dialog:")), qPrintable(r.out));
        QCOMPARE(contents(dir.path()), before);
        QCOMPARE(checksum(db), dbSum);
        QCOMPARE(permissions(db), dbMode);
        QCOMPARE(permissions(target), targetMode);
    }

    // `open --screenshot` checks its picture's target the same way.
    void openRefusesItsPictureTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the database") << "base.db"
                                      << "é o próprio banco de dados";
        QTest::newRow("a missing folder") << "falta/janela.png"
                                          << "não existe";
    }
    void openRefusesItsPictureTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("base.db"));
        QVERIFY(QFile::copy(m_db, db));
        const QByteArray dbSum = checksum(db);
        const auto before = contents(dir.path());
        const Run r = korvaHost({QStringLiteral("open"), db, QStringLiteral("--screenshot"), dir.filePath(target)});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(reason) && r.err.contains(dir.filePath(target)), qPrintable(r.err));
        QCOMPARE(contents(dir.path()), before);
        QCOMPARE(checksum(db), dbSum);
    }

    // A symlink is written through, keeping the link and the file's mode; a
    // name long for the folder but within its limit is written, not previewed.
    void writtenTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a symlink to an existing file") << "symlink";
        QTest::newRow("a symlink to a new name") << "danglingSymlink";
        QTest::newRow("a name of 240 characters") << "longName";
    }
    void writtenTargets()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        QString target = dir.filePath(QStringLiteral("link.pdf"));
        const QString real = dir.filePath(QStringLiteral("real/r.pdf"));
        if (kind == u"symlink") {
            QVERIFY(writeFile(real, "antigo"));
            QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
            QVERIFY(QFile::link(QStringLiteral("real/r.pdf"), target)); // relative, from the link's folder
        } else if (kind == u"danglingSymlink") {
            QVERIFY(QFile::link(QStringLiteral("real/r.pdf"), target));
        } else {
            target = dir.filePath(QString(236, QLatin1Char('b')) + QStringLiteral(".pdf"));
        }
        const Run r = korvaHost({QStringLiteral("report"), m_db, QStringLiteral("--pdf"), target});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("pdf: ") + target), qPrintable(r.out));
        if (kind == u"longName") {
            QVERIFY(readAll(target).startsWith("%PDF"));
        } else {
            QVERIFY(QFileInfo(target).isSymLink());
            QVERIFY(readAll(real).startsWith("%PDF"));
            if (kind == u"symlink") QCOMPARE(permissions(real), 0640);
        }
        QCOMPARE(temporaries(dir.path()) + temporaries(dir.filePath(QStringLiteral("real"))), QStringList());
    }

    // A daily run's names: {data} and {hora} become the day and the time; a
    // second run that day is refused unless it may overwrite.
    void dailyNames()
    {
        QTemporaryDir dir;
        const QStringList args{QStringLiteral("report"), m_db,
                               QStringLiteral("--csv"),  dir.filePath(QStringLiteral("estoque-{data}.csv")),
                               QStringLiteral("--pdf"),  dir.filePath(QStringLiteral("estoque-{data}-{hora}.pdf"))};
        const QDate today = QDate::currentDate();
        Run r = korvaHost(args);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        const QString csv = dir.filePath(QStringLiteral("estoque-%1.csv").arg(today.toString(Qt::ISODate)));
        QVERIFY2(readAll(csv).startsWith("\xEF\xBB\xBF"), qPrintable(QDir(dir.path()).entryList().join(u' ')));
        const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("estoque-*-*.pdf")});
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^estoque-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.pdf$"))
                    .match(pdfs.first())
                    .hasMatch());

        QVERIFY(writeFile(csv, "antigo"));
        const QStringList again = args.mid(0, 4);
        r = korvaHost(again);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("o arquivo já existe")) && r.err.contains(csv), qPrintable(r.err));
        QCOMPARE(readAll(csv), QByteArray("antigo"));
        r = korvaHost(again + QStringList{QStringLiteral("--overwrite")});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(readAll(csv).startsWith("\xEF\xBB\xBF"));
    }

    // Two runs on one daily name at once, as two timers firing together: both
    // pass the check before either writes, and only one may create the file.
    // The other is refused (2) naming it, and the file holds one whole report.
    void datedNameRace_data()
    {
        QTest::addColumn<QString>("commitFault");
        QTest::newRow("renamed without replacing") << "";
        QTest::newRow("linked, where renaming cannot refuse to replace") << "link";
    }
    void datedNameRace()
    {
        QFETCH(QString, commitFault);
        QTemporaryDir dir;
        const QString reference = dir.filePath(QStringLiteral("referencia.csv"));
        QCOMPARE(korvaHost({QStringLiteral("report"), m_db, QStringLiteral("--csv"), reference}).status, 0);
        const QByteArray whole = readAll(reference);
        QVERIFY(whole.size() > 100);
        for (int round = 0; round < 20; ++round) {
            QTemporaryDir folder;
            const QString pattern = folder.filePath(QStringLiteral("estoque-{data}.csv"));
            std::array<QProcess, 2> runs;
            for (QProcess &p : runs) {
                prepareKorvaHost(p);
                QProcessEnvironment env = p.processEnvironment();
                env.insert(QStringLiteral("KORVA_TEST_COMMIT"), commitFault);
                p.setProcessEnvironment(env);
            }
            for (QProcess &p : runs)
                p.start(QStringLiteral(KORVA_HOST_BIN),
                        {QStringLiteral("report"), m_db, QStringLiteral("--csv"), pattern});
            const Run first = finishKorvaHost(runs[0]), second = finishKorvaHost(runs[1]);
            const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(files.size(), 1);
            const QString csv = folder.filePath(files.first());
            const Run &lost = first.status == 0 ? second : first;
            QVERIFY2((first.status == 0) != (second.status == 0),
                     qPrintable(QStringLiteral("round %1: %2 and %3").arg(round).arg(first.status).arg(second.status)));
            QCOMPARE(lost.status, 2);
            QVERIFY2(lost.err.contains(QStringLiteral("\"%1\": o arquivo já existe").arg(csv)), qPrintable(lost.err));
            QCOMPARE(readAll(csv), whole);
        }
    }

    // ---------------------------------------------------------------- all outputs or none

    void allOrNone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a full disk under the spreadsheet") << "fullDisk"
                                                           << "No space left on device";
        QTest::newRow("a file size limit after the picture") << "sizeLimit"
                                                             << "File too large";
    }
    void allOrNone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf")), csv = dir.filePath(QStringLiteral("r.csv")),
                      png = dir.filePath(QStringLiteral("r.png")), xlsx = dir.filePath(QStringLiteral("cheio/r.xlsx"));
        SmallDisk disk(dir.filePath(QStringLiteral("cheio")));
        QStringList options{QStringLiteral("--screenshot"), png, QStringLiteral("--csv"), csv};
        QString failed = csv;
        if (kind == u"fullDisk") {
            if (!disk.mounted()) QSKIP("only root mounts the small disk; the size limit row covers the others");
            // The picture and the PDF are finished before the spreadsheet fails.
            QVERIFY(writeFile(xlsx, "antigo"));
            options << QStringLiteral("--pdf") << pdf << QStringLiteral("--xlsx") << xlsx;
            failed = xlsx;
        }
        for (const QString &file : {pdf, csv, png}) QVERIFY(writeFile(file, "antigo"));
        const QByteArray dbSum = checksum(m_db);
        const auto before = contents(dir.path());

        Run r;
        if (kind == u"fullDisk") {
            r = korvaHost(QStringList{QStringLiteral("report"), m_db} + options);
        } else {
            // A limit the picture stays under and the CSV, written after it, does not.
            const Run whole = korvaHost(QStringList{QStringLiteral("report"), m_db} + options);
            QCOMPARE(whole.status, 0);
            const qint64 picture = QFileInfo(png).size(), rows = QFileInfo(csv).size();
            QVERIFY2(picture < rows, "the CSV must outgrow the picture for this case");
            for (const QString &file : {csv, png}) QVERIFY(writeFile(file, "antigo"));
            r = korvaHostWithFileLimit(QStringList{QStringLiteral("report"), m_db} + options,
                                       rlim_t(picture + rows) / 2);
        }
        QCOMPARE(r.status, 1);
        QVERIFY2((r.out + r.err).contains(QStringLiteral("\"%1\": %2").arg(failed, reason)), qPrintable(r.out + r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("screenshot: ")), qPrintable(r.out));
        // Every old file as it was, nothing new beside them.
        QCOMPARE(contents(dir.path()), before);
        if (kind == u"fullDisk") QCOMPARE(readAll(xlsx), QByteArray("antigo"));
        QCOMPARE(checksum(m_db), dbSum);
    }

    // Putting the finished files in place fails, or a signal comes, at each of
    // its moves: every target is then as it was (replaced files back, new
    // names gone, a daily name not created), with nothing left beside them.
    void commitAllOrNone_data()
    {
        QTest::addColumn<QString>("fault"); // KORVA_TEST_COMMIT
        QTest::addColumn<int>("status");
        QTest::newRow("no fault") << "" << 0;
        for (int step = 1; step <= 4; ++step) {
            QTest::addRow("move %d fails", step) << QStringLiteral("fail@%1").arg(step) << 1;
            QTest::addRow("SIGTERM before move %d", step) << QStringLiteral("signal@%1").arg(step) << 128 + SIGTERM;
        }
    }
    void commitAllOrNone()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("o1")) && QDir(dir.path()).mkdir(QStringLiteral("o2")));
        const QString pdf = dir.filePath(QStringLiteral("o1/r.pdf")), csv = dir.filePath(QStringLiteral("o2/r.csv")),
                      xlsx = dir.filePath(QStringLiteral("o2/r.xlsx")),
                      daily = dir.filePath(QStringLiteral("o1/plano-{data}.xlsx"));
        QVERIFY(writeFile(pdf, "antigo pdf") && writeFile(csv, "antigo csv"));
        QVERIFY(::chmod(QFile::encodeName(csv).constData(), 0640) == 0);
        const auto before =
            std::make_pair(contents(dir.filePath(QStringLiteral("o1"))), contents(dir.filePath(QStringLiteral("o2"))));
        QProcess p;
        prepareKorvaHost(p);
        QProcessEnvironment env = p.processEnvironment();
        env.insert(QStringLiteral("KORVA_TEST_COMMIT"), fault);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVA_HOST_BIN),
                {QStringLiteral("report"), m_db, QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv,
                 QStringLiteral("--xlsx"), xlsx, QStringLiteral("--xlsx-plano"), daily});
        const Run r = finishKorvaHost(p);
        QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + r.out + r.err));
        const auto after =
            std::make_pair(contents(dir.filePath(QStringLiteral("o1"))), contents(dir.filePath(QStringLiteral("o2"))));
        if (status != 0) {
            if (status == 1)
                QVERIFY2(r.err.contains(QStringLiteral("Permission denied"))
                             && !r.out.contains(QStringLiteral("pdf: ")),
                         qPrintable(r.out + r.err));
            QCOMPARE(after, before);
            QCOMPARE(permissions(csv), 0640);
            return;
        }
        // Every target new, the replaced file's mode kept, nothing else beside them.
        const QString dated =
            dir.filePath(QStringLiteral("o1/plano-%1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(after.first.keys(), (QStringList{QFileInfo(dated).fileName(), QStringLiteral("r.pdf")}));
        QCOMPARE(after.second.keys(), (QStringList{QStringLiteral("r.csv"), QStringLiteral("r.xlsx")}));
        QVERIFY(readAll(pdf).startsWith("%PDF") && readAll(csv).startsWith("\xEF\xBB\xBF"));
        QVERIFY(readAll(xlsx).startsWith("PK") && readAll(dated).startsWith("PK"));
        QCOMPARE(permissions(csv), 0640);
    }

    // ---------------------------------------------------------------- signals

    void signalsLeaveNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("delay"); // ms after the start
        QTest::addColumn<bool>("mustStop");
        // The first moment falls in the query; the later ones may meet the
        // writing of the files, or a run already finished on a fast machine.
        for (int signal : {SIGINT, SIGTERM})
            for (int delay : {400, 900, 1400})
                QTest::addRow("%s after %d ms", signal == SIGINT ? "SIGINT" : "SIGTERM", delay)
                    << signal << delay << (delay == 400);
    }
    void signalsLeaveNothing()
    {
        QFETCH(int, signal);
        QFETCH(int, delay);
        QFETCH(bool, mustStop);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf")), xlsx = dir.filePath(QStringLiteral("r.xlsx")),
                      csv = dir.filePath(QStringLiteral("r.csv"));
        for (const QString &file : {pdf, xlsx, csv}) QVERIFY(writeFile(file, "antigo"));
        const QByteArray dbSum = checksum(m_big);

        QProcess p;
        prepareKorvaHost(p);
        p.start(QStringLiteral(KORVA_HOST_BIN), {QStringLiteral("report"), m_big, QStringLiteral("--pdf"), pdf,
                                                 QStringLiteral("--xlsx"), xlsx, QStringLiteral("--csv"), csv});
        QVERIFY(p.waitForStarted());
        QTest::qWait(delay);
        ::kill(pid_t(p.processId()), signal);
        const Run r = finishKorvaHost(p);

        QVERIFY2(r.status == 128 + signal || (!mustStop && r.status == 0), qPrintable(QString::number(r.status)));
        QCOMPARE(temporaries(dir.path()), QStringList());
        for (const QString &file : {pdf, xlsx, csv})
            QCOMPARE(readAll(file) == "antigo", r.status != 0); // all replaced, or none
        QCOMPARE(checksum(m_big), dbSum);
    }

    // After SIGKILL nothing can clean up: the next run in that folder removes
    // the temporary files of processes that no longer run, and only those.
    void leftoversOfKilledRuns()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf")), csv = dir.filePath(QStringLiteral("r.csv"));
        QProcess p;
        prepareKorvaHost(p);
        p.start(QStringLiteral(KORVA_HOST_BIN),
                {QStringLiteral("report"), m_big, QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv});
        QVERIFY(p.waitForStarted());
        QTest::qWait(1200);
        p.kill();
        p.waitForFinished();
        // Besides what the killed run left: a dead process's file, a live
        // process's file (this test's), and hidden files that are no one's.
        const QString dead = QStringLiteral(".r.pdf.korva-%1-Ab12Cd").arg(deadProcessId());
        const QString live = QStringLiteral(".r.pdf.korva-%1-Ab12Cd").arg(QCoreApplication::applicationPid());
        const QStringList others{QStringLiteral(".r.pdf.korva-x-Ab12Cd"), QStringLiteral(".r.pdf.Ab12Cd")};
        for (const QString &name : QStringList{dead, live} + others) QVERIFY(writeFile(dir.filePath(name), "x"));

        const Run r = korvaHost({QStringLiteral("report"), m_db, QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(temporaries(dir.path()), QStringList{live});
        for (const QString &name : others) QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    }

    // ---------------------------------------------------------------- names byte for byte

    // An argument that is not UTF-8 is refused (2) with its bytes shown, by
    // every command, before anything is opened: read as text it would become
    // another name, and two names would land on one file.
    void namesTakenByteForByte_data()
    {
        QTest::addColumn<QStringList>("args"); // DIR is the case's folder, DB a copy of the demo database
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a CSV name") << QStringList{"report", "DB", "--csv", "DIR/rel\\0351.csv"} << 2
                                    << "DIR/rel\\xE9.csv";
        QTest::newRow("the database's name")
            << QStringList{"report", "DIR/base\\0351.db", "--csv", "DIR/r.csv"} << 2 << "DIR/base\\xE9.db";
        QTest::newRow("a folder's name") << QStringList{"report", "DB", "--pdf", "DIR/pasta\\0351/r.pdf"} << 2
                                         << "DIR/pasta\\xE9/r.pdf";
        QTest::newRow("a filter's value, a lone continuation byte")
            << QStringList{"report", "DB", "--csv", "DIR/r.csv", "--produto", "A\\0200B"} << 2 << "A\\x80B";
        QTest::newRow("sql's database") << QStringList{"sql", "DIR/base\\0351.db", "SELECT 1 FROM DUAL"} << 2
                                        << "DIR/base\\xE9.db";
        QTest::newRow("seed's database, an overlong slash")
            << QStringList{"seed", "DIR/novo\\0300\\0257.db"} << 2 << "DIR/novo\\xC0\\xAF.db";
        // UTF-8 is taken as it is, accents included.
        QTest::newRow("a CSV name in UTF-8") << QStringList{"report", "DB", "--csv", "DIR/relé.csv"} << 0 << "";
    }
    void namesTakenByteForByte()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("demo.db"));
        QVERIFY(QFile::copy(m_db, db));
        // The names the arguments stand for exist, so that only their bytes are in question.
        QCOMPARE(::link(QFile::encodeName(db).constData(),
                        nativeName(dir.filePath(QStringLiteral("base\\0351.db"))).constData()),
                 0);
        QCOMPARE(::mkdir(nativeName(dir.filePath(QStringLiteral("pasta\\0351"))).constData(), 0755), 0);
        // QTemporaryDir cannot name them.
        const auto removeThem = qScopeGuard([&] {
            ::unlink(nativeName(dir.filePath(QStringLiteral("base\\0351.db"))).constData());
            ::rmdir(nativeName(dir.filePath(QStringLiteral("pasta\\0351"))).constData());
        });
        args.replaceInStrings(QStringLiteral("DIR"), dir.path());
        args.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), db);
        shown.replace(QStringLiteral("DIR"), dir.path());
        const QByteArray dbSum = checksum(db);
        const auto before = contents(dir.path());

        const Run r = korvaHostWithBytes(args);
        QVERIFY2(r.status == status, qPrintable(r.out + r.err));
        QCOMPARE(checksum(db), dbSum);
        if (status == 0) {
            QVERIFY(readAll(dir.filePath(QStringLiteral("relé.csv"))).startsWith("\xEF\xBB\xBF"));
            QCOMPARE(contents(dir.path()).size(), before.size() + 1);
            return;
        }
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY2(r.err.contains(QStringLiteral("o argumento \"%1\" não é texto UTF-8").arg(shown)), qPrintable(r.err));
        QCOMPARE(contents(dir.path()), before);
    }

    // ---------------------------------------------------------------- seed

    // A seed stopped at any moment leaves no database under its name, only
    // temporary files after a kill, which the next seed removes; the name is
    // free for it. A seed that finished first left the whole database.
    void seedStoppedLeavesNoDatabase_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<qint64>("size"); // of its temporary file, in bytes, when it is stopped
        // The moments are what the seed has done: made its file, written its
        // tables and some boxes, about half of its boxes (some 60 MB in all).
        for (int signal : {SIGINT, SIGTERM, SIGKILL})
            for (const qint64 size : {0, 1 << 20, 32 << 20})
                QTest::addRow("%s when its file holds %lld bytes",
                              signal == SIGINT    ? "SIGINT"
                              : signal == SIGTERM ? "SIGTERM"
                                                  : "SIGKILL",
                              size)
                    << signal << size;
    }
    void seedStoppedLeavesNoDatabase()
    {
        QFETCH(int, signal);
        QFETCH(qint64, size);
        constexpr int kBoxes = 300000; // two seconds or so: each moment falls within the run
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("nova.db"));
        QProcess p;
        prepareKorvaHost(p);
        p.start(QStringLiteral(KORVA_HOST_BIN),
                {QStringLiteral("seed"), QStringLiteral("--boxes"), QString::number(kBoxes), db});
        QVERIFY(p.waitForStarted());
        const auto reached = [&] {
            const QStringList t = temporaries(dir.path());
            return !t.isEmpty() && QFileInfo(dir.filePath(t.first())).size() >= size;
        };
        while (!reached() && p.state() == QProcess::Running) QTest::qWait(2);
        if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), signal);
        const Run r = finishKorvaHost(p);

        const int stopped = signal == SIGKILL ? -1 : 128 + signal;
        QVERIFY2(r.status == stopped || r.status == 0, qPrintable(QString::number(r.status) + r.err));
        if (r.status == 0) {
            QCOMPARE(boxesIn(db), qint64(kBoxes));
            return;
        }
        QVERIFY(!QFileInfo::exists(db));
        QCOMPARE(otherThanTemporaries(dir.path()), QStringList());
        if (signal != SIGKILL) QCOMPARE(temporaries(dir.path()), QStringList());

        const Run again = korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("100"), db});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(boxesIn(db), qint64(100));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("nova.db")});
    }

    // A seed that cannot be done says why in the system's words, naming the
    // file, and leaves the folder as it was.
    void seedRefusedOrFailed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // NAME: the database's name
        QTest::newRow("the name exists") << "exists" << 2 << "'NAME' já existe; seed cria um banco de dados novo";
        QTest::newRow("a symlink to nothing") << "danglingLink" << 2 << "'NAME' já existe";
        QTest::newRow("a missing folder") << "missingFolder" << 2 << "não existe";
        QTest::newRow("a full disk") << "fullDisk" << 1
                                     << "não foi possível gravar os dados de demonstração em 'NAME': No space left on "
                                        "device";
        QTest::newRow("a file size limit")
            << "sizeLimit" << 1 << "não foi possível gravar os dados de demonstração em 'NAME': File too large";
        QTest::newRow("a URL of another kind with a password") << "otherUrl" << 2 << "URL de um tipo";
    }
    void seedRefusedOrFailed()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dados"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dados")));
        std::optional<SmallDisk> disk;
        if (kind == u"fullDisk") disk.emplace(folder);
        QString name = QDir(folder).filePath(QStringLiteral("nova.db"));
        if (kind == u"exists") {
            QVERIFY(writeFile(name, "antigo"));
        } else if (kind == u"danglingLink") {
            QVERIFY(QFile::link(QStringLiteral("falta.db"), name));
        } else if (kind == u"missingFolder") {
            name = QDir(folder).filePath(QStringLiteral("falta/nova.db"));
        } else if (kind == u"fullDisk") {
            if (!disk->mounted()) QSKIP("only root mounts the small disk; the size limit row covers the others");
        } else if (kind == u"otherUrl") {
            QVERIFY(QDir::setCurrent(folder)); // where a name taken for a file would be made
            name = QStringLiteral("mysql://ana:segredo@localhost/korva");
        }
        const auto before = contents(folder);
        const QStringList args{QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("2000"), name};
        const Run r = kind == u"sizeLimit" ? korvaHostWithFileLimit(args, 64 * 1024) : korvaHost(args);
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(QString(message).replace(QStringLiteral("NAME"), name)), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("segredo")), qPrintable(r.err));
        QCOMPARE(contents(folder), before);
    }

    // ---------------------------------------------------------------- filter values

    // Values a field cannot hold are refused before the database is opened:
    // the database named here does not exist, and opening it would fail with 1.
    void refusedValues_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("a pallet that is not a number")
            << QStringList{"--pallet", "abc"} << "--pallet precisa de um número inteiro";
        QTest::newRow("a negative chamber") << QStringList{"--camara", "-3"} << "--camara precisa de um número inteiro";
        QTest::newRow("a chamber with decimals")
            << QStringList{"--camara", "1.5"} << "--camara precisa de um número inteiro";
        QTest::newRow("a destination of 11 digits") << QStringList{"--destino", "12345678901"} << "de 0 a 9999999999";
        QTest::newRow("a mix that is not a number")
            << QStringList{"--mix", "abc"} << "--mix precisa de um número inteiro";
        QTest::newRow("a product with a tab") << QStringList{"--produto", "A\tB"} << "U+0009";
        QTest::newRow("a label with a line feed") << QStringList{"--etiqueta", "12\n34"} << "U+000A";
        // Codes that show an empty field, which would mean every code.
        const QString blanks = QStringLiteral("o código tem só caracteres em branco ou invisíveis");
        QTest::newRow("a product of a line separator")
            << QStringList{"--produto", "\u2028"} << QStringLiteral("--produto: %1 (U+2028)").arg(blanks);
        QTest::newRow("a product of a no-break space")
            << QStringList{"--produto", "\u00A0"} << QStringLiteral("--produto: %1 (U+00A0)").arg(blanks);
        QTest::newRow("a label of blanks and a Hangul filler")
            << QStringList{"--etiqueta", " \u3000\u3164 "}
            << QStringLiteral("--etiqueta: %1 (U+0020 U+3000 U+3164)").arg(blanks);
        QTest::newRow("a product of a zero-width space") << QStringList{"--produto", "\u200B"} << "U+200B";
        QTest::newRow("a label of a word joiner") << QStringList{"--etiqueta", "\u2060"} << "U+2060";
        QTest::newRow("an empty product") << QStringList{"--produto", ""} << "--produto precisa de um código";
        // A byte order mark is a character of the argument, kept as read and refused as a format character.
        // (Built from a QChar: a C string read as UTF-8 would lose it here already.)
        const QString bom(QChar(0xFEFF));
        QTest::newRow("a label of a byte order mark") << QStringList{"--etiqueta", bom} << "U+FEFF";
        QTest::newRow("a product led by a byte order mark")
            << QStringList{"--produto", bom + QStringLiteral("1004")} << "U+FEFF";
        QTest::newRow("a date without its zeros") << QStringList{"--data", "1/2/2024", "31/3/2024"}
                                                  << "--data precisa de datas como DD/MM/YYYY, não '1/2/2024'";
        QTest::newRow("an ISO date") << QStringList{"--data-abate", "2024-01-01", "31/03/2024"}
                                     << "--data-abate precisa de datas como DD/MM/YYYY";
        QTest::newRow("an impossible date")
            << QStringList{"--data-alocacao", "01/02/2024", "31/02/2024"} << "'31/02/2024' não é uma data";
        QTest::newRow("an option given twice")
            << QStringList{"--pallet", "1", "--pallet", "2"} << "--pallet foi informado duas vezes";
        QTest::newRow("a flag given twice")
            << QStringList{"--sintetico", "--sintetico"} << "--sintetico foi informado duas vezes";
        QTest::newRow("an output given twice") << QStringList{"--csv", "b.csv"} << "--csv foi informado duas vezes";
    }
    void refusedValues()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("nao-existe.db"));
        const Run r = korvaHost(QStringList{QStringLiteral("report"), missing, QStringLiteral("--csv"),
                                            dir.filePath(QStringLiteral("a.csv"))}
                                + options);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("nao-existe.db")), qPrintable(r.err));
        QCOMPARE(contents(dir.path()), (QMap<QString, QByteArray>{}));
    }

    // Values that pass are typed as given: the run stops (status 1) if a field
    // took anything else, so a clean run shows that every character arrived.
    void valuesTypedAsGiven_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("a label with accents and an emoji") << QStringList{"--etiqueta", "Ção-😀"};
        QTest::newRow("a product with accents and blanks") << QStringList{"--produto", "ÁÉ ü 12"};
        QTest::newRow("the largest code") << QStringList{"--pallet", "9999999999"};
    }
    void valuesTypedAsGiven()
    {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("r.csv"));
        const Run r = korvaHost(QStringList{QStringLiteral("report"), m_db, QStringLiteral("--csv"), csv} + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(readAll(csv).startsWith("\xEF\xBB\xBF"));
    }

    // A file of filter sets too big to be one, or that is no settings file,
    // and a value longer than any code stop the run, naming the set and the
    // file; nothing is written and the file is kept. A set's code of blanks
    // alone is refused as the line's is.
    void presetsOutOfBounds_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("options"); // after report DB; CSV: a file of the test
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said"); // FILE: the settings file
        const QByteArray big = "[filtros.estoque]\ncamara=1\n[outros]\nnota=" + QByteArray(1100000, 'x') + '\n';
        const QStringList run{"--preset", "estoque", "--csv", "CSV"};
        QTest::newRow("a file over 1 MB")
            << big << run << 2
            << QStringList{
                   QStringLiteral("o conjunto de filtros 'estoque' fica em 'FILE', que tem %1 bytes").arg(big.size()),
                   "no máximo 1048576 bytes (1 MB)"};
        QTest::newRow("saving into a file over 1 MB")
            << big << QStringList{"--save-preset", "novo", "--camara", "1"} << 2
            << QStringList{"o conjunto de filtros 'novo' fica em 'FILE'"};
        QTest::newRow("a value over 4096 characters")
            << "[filtros.estoque]\nproduto=" + QByteArray(5000, '1') + '\n'
            << run << 2
            << QStringList{"o conjunto de filtros 'estoque' em 'FILE' tem 5000 caracteres em --produto; o valor de "
                           "um filtro pode ter no máximo 4096"};
        QTest::newRow("no settings file") << QByteArray("[filtros.estoque\ncamara=1\n") << run << 2
                                          << QStringList{"o conjunto de filtros 'estoque' fica em 'FILE', que não "
                                                         "pode ser lido"};
        QTest::newRow("a product of a Hangul filler")
            << QByteArray("[filtros.estoque]\nproduto=\u3164\n") << run << 1
            << QStringList{"o conjunto de filtros 'estoque' tem filtros que não existem mais no sistema: --produto "
                           "\u3164"};
    }
    void presetsOutOfBounds()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        QTemporaryDir config, out;
        const QString file = config.filePath(QStringLiteral("KORVA/relatorios.ini"));
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("KORVA")));
        QVERIFY(writeFile(file, settings));
        options.replaceInStrings(QStringLiteral("CSV"), out.filePath(QStringLiteral("r.csv")));
        const Run r = korva::testing::korvaHostIn(
            QStringList{QStringLiteral("report"), m_db} + options,
            [&](QProcessEnvironment &env) { env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path()); });
        QCOMPARE(r.status, status);
        for (const QString &part : said)
            QVERIFY2(r.err.contains(QString(part).replace(QStringLiteral("FILE"), file)), qPrintable(r.err));
        QCOMPARE(readAll(file), settings);
        QCOMPARE(contents(out.path()), (QMap<QString, QByteArray>{}));
    }
};

QTEST_GUILESS_MAIN(TestUnattended)
#include "tst_unattended.moc"

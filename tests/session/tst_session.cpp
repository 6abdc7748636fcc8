// The session module and the shared database routines on the embedded server,
// and (as tst_session_pg) on a PostgreSQL database the module names by URL.
#include "PgCluster.h"
#include "ServerBackend.h"
#include "TestServer.h"
#include "backends/DatabaseName.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Session.h"
#include "db/StatementLog.h"
#include "pg/PgConnection.h"
#include "pg/PgServer.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Library.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/ServerSettings.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include "ui/Localizer.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace korva;
using oracle::OracleConnection;
using session::TDataModule_Library;

// Each test works through one connection, host, which init() opens and lends to a new module; the
// session:: routines then reach the database through that module's Database1. The database itself
// is built once and shared, while the statement log, the dialog responder and the localizer are
// global to the process, so init(), cleanup() or the test itself puts them back to a known state.
// The expected statement counts rest on the log being empty when a test starts.
class TestSession : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestServer> server; // the demo data on a file the host opens
    testing::PgCluster cluster;                  // or on a server's database
    QString dbPath;                              // the file, or the database's URL
    std::unique_ptr<db::Connection> host;

    // Chooses the back end in initTestCase(), init() and the clock check; the other tests run the
    // same code on both.
    static bool onServer() { return testing::ServerBackend::isPostgres(); }
    std::unique_ptr<TDataModule_Library> module;
    std::shared_ptr<ui::ScriptedResponder> dialogs;

    QString scalar(const QString &sql)
    {
        auto r = host->execute(sql, {});
        return r.rows->rowCount() ? r.rows->value(0, 0).toString() : QStringLiteral("<none>");
    }

private slots:
    // Runs once, before the first test. Both branches load the same amount of demo data and store
    // the same role password, and both leave in dbPath what the tests later pass as SERVER NAME.
    void initTestCase()
    {
        // ownConnectionRunsAfterConnect() puts the same text in KORVA_ROLE_PASSWORD, so the two
        // must be changed together.
        const QString rolePassword = QStringLiteral("ROLE29CHARS0000000000000000AB");
        if (onServer()) {
            KORVA_START_PG_CLUSTER(cluster);
            QVERIFY2(cluster.createDatabase(QStringLiteral("sessao")), qPrintable(cluster.error()));
            dbPath = cluster.url(QStringLiteral("sessao"));
            pg::setupServer(dbPath);
            pg::seedDemoData(dbPath, 200, 3);
            pg::setServerSetting(dbPath, QStringLiteral("role_password"), rolePassword);
            // On this path server stays null, so code that uses it has to be behind a check of
            // onServer().
            return;
        }
        server = std::make_unique<testing::TestServer>(
            testing::ServerSetup().onFile().withDemoData(200, 3).withoutDatabase());
        dbPath = server->path;
        oracle::ServerSettings::set(server->connection->handle(), QStringLiteral("role_password"), rolePassword);
    }

    // Qt Test calls this before every test and before each data row, so no row sees the module or
    // the log entries of the one before.
    void init()
    {
        // The responder has to be in place before the module is built, because the constructor can
        // already raise a dialog; localizerFile() counts on that.
        dialogs = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(dialogs);
        if (onServer()) host = pg::PgConnection::open(dbPath);
        else host = server->openAgain();
        module = std::make_unique<TDataModule_Library>();
        // The module gets a plain pointer and host keeps the ownership, so host must outlive the
        // module's use of it.
        module->Database1->adoptHandle(static_cast<db::Connection *>(host.get()));
        db::StatementLog::setEnabled(true);
        // Cleared last, so that nothing sent while opening or building counts towards a test.
        db::StatementLog::clear();
    }

    // The module goes before host because Database1 may still hold the pointer it was lent.
    void cleanup()
    {
        db::StatementLog::setEnabled(false);
        module.reset();
        host.reset();
        ui::DialogService::instance().setResponder(nullptr);
    }

    // Codes of zero and below mean all companies and are answered without a query; an unknown code
    // costs one query and gives an empty name.
    void buscaNomeEmpresa_data()
    {
        QTest::addColumn<double>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("statements");
        QTest::newRow("zero") << 0.0 << "<Todas>" << 0;
        QTest::newRow("negative") << -3.0 << "<Todas>" << 0;
        // The expected name has its plain letters in capitals but keeps "ã" small. A conversion
        // that knows accents would give "SÃO JOÃO" and fail this row.
        QTest::newRow("accents keep their case") << 7.0 << "CARNES SãO JOãO" << 1;
        QTest::newRow("unknown company") << 999.0 << "" << 1;
    }
    void buscaNomeEmpresa()
    {
        QFETCH(double, codigo);
        QFETCH(QString, nome);
        QFETCH(int, statements);
        QCOMPARE(session::BuscaNomeEmpresa(codigo), nome);
        QCOMPARE(db::StatementLog::count(), statements);
    }

    // The arguments are table, wanted column, key column, extra condition and key value. The first
    // lookup has no condition and finds its row; the second has one and finds none.
    void buscaValorCampo()
    {
        const Variant plain =
            session::BuscaValorCampo(QStringLiteral("KORVA_MAT.CAMARA"), QStringLiteral("descricao"),
                                     QStringLiteral("codigo_CAMARA"), QString(), Variant::fromDouble(1));
        QVERIFY(plain.isString());
        QCOMPARE(plain.toString(),
                 scalar(QStringLiteral("select descricao from korva_mat.camara where codigo_camara = 1")));
        // The alias p is part of the table argument, which lets the condition refer to p.id_pais.
        // The blank after it is kept, hence the two blanks before WHERE in the expected statement.
        const Variant withCondition = session::BuscaValorCampo(
            QStringLiteral("korva_fis.pais p "), QStringLiteral("p.descricao"), QStringLiteral("p.codigo_pais"),
            QStringLiteral("exists (select 1 from korva_ven.ordem_venda ov where ov.pais_destino = p.id_pais)"),
            Variant::fromDouble(999999));
        QVERIFY(withCondition.isNull());
        const QStringList sql = testing::sqlSent();
        QCOMPARE(sql.size(), 2);
        QCOMPARE(sql[0], QStringLiteral("SELECT descricao FROM KORVA_MAT.CAMARA WHERE codigo_CAMARA = :1"));
        // The brackets hold the extra condition together, so an OR inside it could not loosen the
        // match on the key.
        QCOMPARE(
            sql[1],
            QStringLiteral("SELECT p.descricao FROM korva_fis.pais p  WHERE p.codigo_pais = :1\n"
                           "AND (exists (select 1 from korva_ven.ordem_venda ov where ov.pais_destino = p.id_pais))"));
        // The key travels as a parameter, not in the statement's text, and the double 1.0 is
        // logged as "1" without decimals.
        QCOMPARE(db::StatementLog::entries()[0].params[0].value.toString(), QStringLiteral("1"));
    }

    // The company is set through host and read back through the module. That works because both
    // use the same connection.
    void empresaAtualAndClock()
    {
        host->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(7); END;"), {});
        const Variant e = session::EmpresaAtual();
        QCOMPARE(e.type(), VarType::Integer);
        QCOMPARE(e.toInt(), 7);
        if (onServer()) {
            // SYSDATE is the server's own clock (here the same machine's), not the test's.
            const qint64 off = QDateTime::currentDateTime().secsTo(session::DataHoraServidor().toQDateTime());
            QVERIFY2(qAbs(off) < 60, qPrintable(QString::number(off)));
            return;
        }
        // The embedded server takes its time from DateTime, so a fixed clock allows an exact
        // comparison here.
        DateTime::setClockOverride(QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
        QCOMPARE(session::DataHoraServidor().toQDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
        // The override is not tied to this test, so it is lifted for the ones that follow.
        DateTime::setClockOverride(std::nullopt);
    }

    // BuscaLogotipoEmpresa() takes no company and goes by the current one, so SET_EMPRESA must
    // come before each call. For company 999 the result itself tests false; it is not an empty
    // image.
    void logotipo()
    {
        host->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"), {});
        auto logo = session::BuscaLogotipoEmpresa();
        QVERIFY(logo);
        QVERIFY(!logo->isNull());
        host->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(999); END;"), {});
        QVERIFY(!session::BuscaLogotipoEmpresa());
    }

    // kind is the type code the variant must report, and column the one column of clausula_in that
    // should receive the value. Being a whole number is not enough to be accepted: smallint,
    // integer and byte are, while shortint, word, longword and the 64-bit kinds are refused.
    void gravaClausula_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("column"); // empty: refused
        QTest::newRow("smallint") << 2 << "NUMERO";
        QTest::newRow("integer") << 3 << "NUMERO";
        QTest::newRow("single") << 4 << "NUMERO";
        QTest::newRow("double") << 5 << "NUMERO";
        QTest::newRow("currency") << 6 << "NUMERO";
        QTest::newRow("byte") << 17 << "NUMERO";
        QTest::newRow("date") << 7 << "DATA";
        QTest::newRow("string") << 256 << "CARACTER";
        QTest::newRow("wide string") << 258 << "CARACTER";
        QTest::newRow("empty") << 0 << "";
        QTest::newRow("null") << 1 << "";
        QTest::newRow("olestr") << 8 << "";
        QTest::newRow("boolean") << 11 << "";
        QTest::newRow("shortint") << 16 << "";
        QTest::newRow("word") << 18 << "";
        QTest::newRow("longword") << 19 << "";
        QTest::newRow("int64") << 20 << "";
        QTest::newRow("uint64") << 21 << "";
    }
    void gravaClausula()
    {
        QFETCH(int, kind);
        QFETCH(QString, column);
        Variant v;
        switch (kind) {
        case 0: v = Variant(); break;
        case 1: v = Variant::null(); break;
        // The numeric kinds all carry zero, so the "is not null" check below also shows that a
        // zero is stored and not taken for a missing value.
        case 2: v = Variant::fromSmallInt(0); break;
        case 3: v = Variant::fromInt(0); break;
        case 4: v = Variant::fromSingle(0); break;
        case 5: v = Variant::fromDouble(0); break;
        case 6: v = Variant::fromCurrency(0); break;
        case 7: v = Variant::fromDateTime(DateTime::fromDate(2026, 3, 5)); break;
        case 8: v = Variant::fromOleStr(QStringLiteral("0")); break;
        case 11: v = Variant::fromBool(false); break;
        case 16: v = Variant::fromShortInt(0); break;
        case 17: v = Variant::fromByte(0); break;
        case 18: v = Variant::fromWord(0); break;
        case 19: v = Variant::fromLongWord(0); break;
        case 20: v = Variant::fromInt64(0); break;
        case 21: v = Variant::fromUInt64(0); break;
        case 256: v = Variant::fromAnsiString(QStringLiteral("0")); break;
        case 258: v = Variant::fromString(QStringLiteral("0")); break;
        }
        // Ties the data rows to the switch: a new row with a nonzero kind but no case would leave
        // v empty, with type code 0, and stop here.
        QCOMPARE(v.typeCode(), kind);
        // Sends the one DELETE that the refused kinds expect to find in the log.
        session::LimpaClausula(4);
        if (column.isEmpty()) {
            try {
                session::GravaClausula(4, v);
                QFAIL("accepted a value it cannot store");
            } catch (const korva::Exception &e) {
                QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
            }
            QCOMPARE(db::StatementLog::count(), 1); // only the DELETE was sent
            QCOMPARE(scalar(QStringLiteral("select count(*) from korva.clausula_in")), QStringLiteral("0"));
            return;
        }
        session::GravaClausula(4, v);
        const QString sql = testing::sqlSent().last();
        // The column is looked for right after a line break, where the statement names it, so the
        // same word elsewhere in the line does not count.
        QVERIFY2(sql.contains(QStringLiteral("\n") + column), qPrintable(sql));
        // Exactly one row under key 4 must have this column filled, which a value written to
        // another column would not satisfy.
        QCOMPARE(scalar(QStringLiteral("select count(*) from korva.clausula_in where chave = 4 and ") + column
                        + QStringLiteral(" is not null")),
                 QStringLiteral("1"));
    }

    // Rows marked *BDE* come back as NAME=value lines sorted by n_value, and are deleted once
    // read.
    void leParametrosSessao()
    {
        const auto put = [this](const QString &name, const QString &value, int order) {
            host->execute(
                QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:n, :v, :o)"),
                {{QStringLiteral("N"), Variant::fromString(name)},
                 {QStringLiteral("V"), Variant::fromString(value)},
                 {QStringLiteral("O"), Variant::fromInt(order)}});
        };
        // Inserted out of order on purpose: USER NAME has order 2 and SERVER NAME order 1, so the
        // result must start with SERVER NAME.
        put(QStringLiteral("*BDE*USER NAME"), QStringLiteral("KORVA"), 2);
        put(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("PLANTA"), 1);
        // The marker is removed wherever it occurs, not just at the front: *BDE*X*BDE*Y becomes
        // XY.
        put(QStringLiteral("*BDE*X*BDE*Y"), QStringLiteral("z"), 3);
        // Without the marker a row is neither returned nor deleted; it is the single row counted
        // at the end.
        put(QStringLiteral("OUTRO"), QStringLiteral("fica"), 0);
        QCOMPARE(session::LeParametrosSessao(), QStringLiteral("SERVER NAME=PLANTA\r\nUSER NAME=KORVA\r\nXY=z\r\n"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from korva.korva_session where name like '*BDE*%'")),
                 QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from korva.korva_session")), QStringLiteral("1"));
        db::StatementLog::clear();
        QCOMPARE(session::LeParametrosSessao(), QString());
        QCOMPARE(db::StatementLog::count(), 1); // nothing to delete
    }

    void unitState()
    {
        // The list counts from 0, so March, month 3, is at index 2.
        QCOMPARE(session::Meses().size(), 12);
        QCOMPARE(session::Meses().at(0), QStringLiteral("Janeiro"));
        QCOMPARE(session::Meses().at(2), QStringLiteral("Março"));
        QCOMPARE(session::Meses().at(11), QStringLiteral("Dezembro"));
        QCOMPARE(session::TiposMovimento(),
                 (QStringList{QStringLiteral("Expedição"), QStringLiteral("Receção"), QStringLiteral("Devolução")}));
    }

    void adoptingRunsNoAfterConnect()
    {
        // init() adopted the handle: nothing was sent.
        QCOMPARE(db::StatementLog::count(), 0);
        QCOMPARE(module->Database1->databaseName(), QStringLiteral("Data_Base"));
        // The lookup by name ignores case and must give the module's own object, not an equal one.
        QVERIFY(db::Session::defaultSession().findDatabase(QStringLiteral("data_base")) == module->Database1);
    }

    void ownConnectionRunsAfterConnect_data()
    {
        QTest::addColumn<QString>("defaultCompany");
        QTest::addColumn<QString>("current");
        // A null QString leaves the DEFAULT COMPANY line out altogether. Both a missing and an
        // unreadable number end in company 1.
        QTest::newRow("absent") << QString() << "1";
        QTest::newRow("not a number") << "abc"
                                      << "1";
        QTest::newRow("seven") << "7"
                               << "7";
    }
    // Here the module opens a connection of its own in place of the adopted one, so the three
    // statements that follow a connect are sent, in this order: role, number and date settings,
    // company.
    void ownConnectionRunsAfterConnect()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(QString, current);
        backends::registerConnectionFactory();
        // Has to be set before open(), which needs the password for SET ROLE; it is removed right
        // after so that later tests do not inherit it.
        qputenv("KORVA_ROLE_PASSWORD", "ROLE29CHARS0000000000000000AB");
        module->Database1->detachHandle();
        QStringList params{QStringLiteral("SERVER NAME=") + dbPath, QStringLiteral("USER NAME=KORVA")};
        if (!defaultCompany.isNull()) params << QStringLiteral("DEFAULT COMPANY=") + defaultCompany;
        module->Database1->setParams(params);
        module->Database1->open();
        qunsetenv("KORVA_ROLE_PASSWORD");
        const QStringList sql = testing::sqlSent();
        QCOMPARE(sql.size(), 3);
        // The log shows the role password masked, whatever was really sent.
        QCOMPARE(sql[0], QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ********"));
        QCOMPARE(sql[1], QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        QCOMPARE(sql[2], QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
        QCOMPARE(session::EmpresaAtual().toString(), current);
        module->Database1->close();
    }

    void roleWithoutPasswordFailsClearly()
    {
        backends::registerConnectionFactory();
        // Both variables are cleared so that the settings of the machine running the test cannot
        // affect the result.
        qunsetenv("KORVA_ROLE_PASSWORD");
        qunsetenv("KORVA_CONFIG");
        module->Database1->detachHandle();
        module->Database1->setParams({QStringLiteral("SERVER NAME=") + dbPath});
        QVERIFY_THROWS_EXCEPTION(korva::Exception, module->Database1->open());
        QCOMPARE(db::StatementLog::count(), 0); // the password is checked before anything is sent
    }

    void setEmpresa()
    {
        module->SetEmpresa(7);
        QCOMPARE(session::EmpresaAtual().toInt(), 7);
        // Takes the first entry because EmpresaAtual() has been called since and comes later in
        // the log.
        QCOMPARE(testing::sqlSent().first(), QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
    }

    // Numbers outside the known languages, such as 0 and 7, leave language 1 active.
    void languages_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("active");
        QTest::newRow("portuguese") << 1 << 1;
        QTest::newRow("english") << 3 << 3;
        QTest::newRow("out of range") << 7 << 1;
        QTest::newRow("zero") << 0 << 1;
    }
    void languages()
    {
        QFETCH(int, requested);
        QFETCH(int, active);
        module->siLangDispatcher_Main->setActiveLanguage(requested);
        QCOMPARE(module->siLangDispatcher_Main->activeLanguage(), active);
    }

    void localizerFile_data()
    {
        QTest::addColumn<QString>("content"); // null: no file; "<dir>": a file that cannot be read
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("errors");
        QTest::newRow("missing") << QString() << false << 0;
        // Português has number 1 in the [Languages] list, which is the languageIndex() expected
        // below.
        QTest::newRow("readable") << QStringLiteral(
            "[Languages]\n0=English\n1=Português\n[Português]\nGridNoData=<Sem dados>\n")
                                  << true << 0;
        QTest::newRow("unreadable") << QStringLiteral("<dir>") << false << 1;
    }
    // The module's constructor is what loads the translation file, so the file is prepared first
    // and the module then built a second time.
    void localizerFile()
    {
        QFETCH(QString, content);
        QFETCH(bool, active);
        QFETCH(int, errors);
        // Without this, make_unique would build the new module while the old one still existed, as
        // the assignment destroys the old one last.
        module.reset();
        // The localizer is shared, and the module built in init() may have switched it on;
        // starting from off shows what the second one does.
        ui::Localizer::instance().setActive(false);
        const QString path = TDataModule_Library::hostDirectory() + QStringLiteral("/traducaodevexpress.ini");
        // A leftover may be a file or a directory. Each of the two calls deals with one kind and
        // does no harm to the other.
        QFile::remove(path);
        QDir(path).removeRecursively();
        // A directory with the file's name exists but cannot be opened as a file, which gives the
        // unreadable case on any platform.
        if (content == u"<dir>") QVERIFY(QDir().mkpath(path));
        else if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        module = std::make_unique<TDataModule_Library>();
        // Removed before the checks, because a failing QCOMPARE returns at once and would leave
        // the file for the next module.
        QFile::remove(path);
        QDir(path).removeRecursively();
        QCOMPARE(ui::Localizer::instance().isActive(), active);
        // A missing file is passed over in silence, while one that is there but cannot be read
        // must raise exactly one dialog.
        QCOMPARE(static_cast<int>(dialogs->records.size()), errors);
        if (active) {
            QCOMPARE(ui::Localizer::instance().languageIndex(), 1);
            QCOMPARE(ui::Localizer::instance().text(QStringLiteral("GridNoData"), QStringLiteral("<No data>")),
                     QStringLiteral("<Sem dados>"));
        }
        ui::Localizer::instance().setActive(false);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"

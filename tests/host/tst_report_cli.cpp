// `korva-host report` run as a process on a seeded demo database: the PDF read
// back with pdftotext for a table of filter combinations, and the runs a
// warning, an error or bad arguments stop, which leave no file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    Run r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Run korvaHost(const QStringList &args)
{
    return run(QStringLiteral(KORVA_HOST_BIN), args);
}

QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
}

// The number printed after a label on its line, e.g. "Total Geral de caixas:   123".
QStringList valuesAfter(const QString &text, const QString &label)
{
    QStringList out;
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s+([-0-9.,]+)"));
    for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(1);
    return out;
}

} // namespace

class TestReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString db;

    // One value the server computes on the demo database.
    QString scalar(const QString &sql)
    {
        const Run r = korvaHost({QStringLiteral("sql"), db, sql});
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return r.status == 0 && lines.size() >= 2 ? lines[1] : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = dir.filePath(QStringLiteral("demo.db"));
        QCOMPARE(korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("400"), db}).status, 0);
    }

    void listings_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");   // texts the PDF must hold
        QTest::addColumn<QStringList>("absent");     // texts it must not
        QTest::addColumn<QString>("totalLabel");     // a total line the PDF must print
        QTest::newRow("analytic, all") << QStringList{} << QStringList{"Relação de Pallets e Produção", "RPL07", "Embalagem"}
                                       << QStringList{"Total de caixas do pallet:"} << "Total Geral de caixas:";
        QTest::newRow("synthetic, all") << QStringList{"--sintetico"} << QStringList{"Qtde Caixas", "RPL07"}
                                        << QStringList{"Total Geral"} << "Total de caixas por Endereço almoxarifado";
        QTest::newRow("analytic, chamber") << QStringList{"--camara", "CAMARA"} << QStringList{"Câmara:"}
                                           << QStringList{} << "Total de caixas:";
        QTest::newRow("synthetic, pallet") << QStringList{"--sintetico", "--pallet", "PALLET"}
                                           << QStringList{"Pallet:"} << QStringList{} << "Total de caixas do pallet";
        QTest::newRow("analytic, no packing date") << QStringList{"--sem-data-embalagem"} << QStringList{"Rastreabilidade"}
                                                   << QStringList{"Embalagem"} << "Total Geral de caixas:";
    }
    void listings()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QFETCH(QString, totalLabel);
        const QString camara = scalar(QStringLiteral("select min(codigo_camara) from korva_mat.camara"));
        const QString pallet = scalar(QStringLiteral("select min(id_pallet) from korva_pcp.lote_entrada where expedido = 0"));
        QVERIFY(!camara.isEmpty() && !pallet.isEmpty());
        options.replaceInStrings(QStringLiteral("CAMARA"), camara);
        options.replaceInStrings(QStringLiteral("PALLET"), pallet);
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QFile::remove(pdf);
        const Run r = korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf} + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        const QString text = pdfText(pdf);
        for (const QString &e : expected) QVERIFY2(text.contains(e), qPrintable(e));
        QVERIFY2(!valuesAfter(text, totalLabel).isEmpty(), qPrintable(totalLabel));
        QVERIFY(text.contains(QStringLiteral("TAVREL Software")));
        for (const QString &a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
        // No temporary file is left beside the PDF.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".r.pdf*")}, QDir::Files | QDir::Hidden).size(), 0);
    }

    void grandTotalCountsTheBoxes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("company");   // the condition on the box's warehouse
        // The window opens on the session's company (1): boxes of its warehouses
        // and of warehouses without a company. "<Todas>" takes every box.
        QTest::newRow("session company") << QStringList{} << "nvl(al.codigo_empresa, 1) = 1";
        QTest::newRow("all companies") << QStringList{"--empresa", "0"} << "1 = 1";
    }
    void grandTotalCountsTheBoxes()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, company);
        const QString pdf = dir.filePath(QStringLiteral("total.pdf"));
        QCOMPARE(korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf} + options).status, 0);
        // Boxes on pallets, neither shipped nor cancelled, whose order item has a product.
        const QString boxes = scalar(QStringLiteral(
            "select count(*) from korva_pcp.lote_entrada l, korva_pcp.item_tabela_pcp i, korva_mat.almoxarifado al "
            "where l.id_item_tabela_pcp = i.id_item_tabela_pcp and l.id_pallet is not null "
            "and l.codigo_almoxarifado = al.codigo_almoxarifado(+) and %1 "
            "and l.expedido = 0 and l.cancelado = 0 and i.sequencial_produto is not null").arg(company));
        QCOMPARE(valuesAfter(pdfText(pdf), QStringLiteral("Total Geral de caixas:")), QStringList{boxes});
    }

    void stoppedRunsLeaveNoFile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");
        QTest::newRow("unknown destination") << QStringList{"--destino", "999"} << 1
                                             << "dialog: warning: Destino não encontrado no Sistema!";
        QTest::newRow("impossible date") << QStringList{"--data", "31/02/2024", "01/03/2024"} << 1
                                         << "não é uma data válida.";
        QTest::newRow("mix not a number") << QStringList{"--mix", "abc"} << 1 << "abc";
        QTest::newRow("company not listed") << QStringList{"--empresa", "99"} << 2 << "99";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "";
        QTest::newRow("one date") << QStringList{"--data", "01/03/2024"} << 2 << "";
    }
    void stoppedRunsLeaveNoFile()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, printed);
        const QString pdf = dir.filePath(QStringLiteral("stopped.pdf"));
        QFile::remove(pdf);
        const Run r = korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf} + options);
        QCOMPARE(r.status, status);
        QVERIFY2((r.out + r.err).contains(printed), qPrintable(r.out + r.err));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".stopped.pdf*")}, QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReportCli)
#include "tst_report_cli.moc"

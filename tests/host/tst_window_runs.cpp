// One report window driven through many runs in a row, as a person works:
// listings switched, filters ticked and unticked, previews, prints and
// exports in any order. Each run must give exactly what a fresh run of
// korva-host with the same filters gives: the same PDF text, the same CSV.
#include "DemoDatabase.h"
#include "HostProcess.h"
#include "HostSession.h"
#include "ReadBack.h"
#include "TestSupport.h"
#include "controls/NumEdit.h"
#include "core/Convert.h"
#include "core/DateTime.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "library/Library.h"
#include "print/U_Preview.h"
#include "report/U_RPalletProducao.h"
#include "reporting/Devices.h"
#include "reporting/PageViewer.h"
#include "ui/Application.h"
#include "ui/DateEdit.h"
#include "ui/DialogService.h"
#include "ui/RadioGroup.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace korva;
using korva::testing::DemoDatabase;

namespace {

// What a person has chosen in the window.
struct Filters {
    bool sintetico = false;
    QString camara;  // empty: unticked
    QString produto; // empty: unticked
    bool datas = false;
    bool semEmbalagem = false;

    QString key() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(sintetico).arg(camara, produto).arg(datas).arg(semEmbalagem);
    }
};

enum class Output { Files, Preview, Print };

// The words of a listing's text, page by page, without the moment of printing.
QStringList listingWords(const QString &pdf)
{
    const QString text =
        testing::runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QStringList words;
    for (const QString &line : text.split(u'\n'))
        if (!line.contains(QStringLiteral("Emissão:"))) words << line.split(u' ', Qt::SkipEmptyParts);
    return words;
}

// The first place two listings differ, for a failure message; empty when equal.
QString firstDifference(const QStringList &got, const QStringList &fresh)
{
    const qsizetype n = std::min(got.size(), fresh.size());
    for (qsizetype i = 0; i < n; ++i)
        if (got[i] != fresh[i])
            return QStringLiteral("word %1: \"%2\" where a fresh run has \"%3\" (after \"%4\")")
                .arg(i)
                .arg(got[i], fresh[i], got.mid(std::max<qsizetype>(0, i - 8), 8).join(u' '));
    if (got.size() != fresh.size())
        return QStringLiteral("%1 words where a fresh run has %2").arg(got.size()).arg(fresh.size());
    return QString();
}

} // namespace

class TestWindowRuns : public QObject {
    Q_OBJECT

    DemoDatabase database;
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> connection;
    report::TF_RPalletProducao *form = nullptr;
    std::shared_ptr<testing::FilePrintResponder> dialogs;
    QStringList camaras; // two chambers of the demo data
    QString produto;     // a product with boxes
    DateTime firstDay;   // the first day of production
    Filters shown;       // what the window shows now
    // A fresh korva-host run's PDF words and CSV, by filters.
    std::map<QString, std::pair<QStringList, QByteArray>> fresh;
    int runs = 0;
    QStringList errors; // what reached the exception handler

    template <class T = QWidget>
    T *control(const char *name)
    {
        T *w = form->findChild<T *>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }

    QString scalar(const QString &sql)
    {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(sql);
        q.open();
        return q.field(0).asString();
    }

    void tick(const char *box, bool on)
    {
        auto *b = control<QCheckBox>(box);
        if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        QCOMPARE(b->isChecked(), on);
    }

    // Sets the window to `f` by its controls, changing only what differs.
    void show(const Filters &f)
    {
        // Back in the window after a preview or a dialog, as a person is.
        QVERIFY(testing::activate(form));
        if (f.sintetico != shown.sintetico) {
            QRadioButton *item = control<ui::RadioGroup>("rgTipoImpressao")->button(f.sintetico ? 1 : 0);
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2)); // on its circle
        }
        QCOMPARE(control<ui::RadioGroup>("rgTipoImpressao")->ItemIndex(), f.sintetico ? 1 : 0);
        const std::pair<const char *, const char *> codes[] = {{"cbCamara", "nedtCamara"}, {"cbProduto", "edtProduto"}};
        const QString Filters::*values[] = {&Filters::camara, &Filters::produto};
        for (int i = 0; i < 2; ++i) {
            const QString &want = f.*values[i];
            if (want == shown.*values[i]) continue;
            tick(codes[i].first, !want.isEmpty());
            if (!want.isEmpty()) testing::typeInto(control(codes[i].second), want);
        }
        if (f.datas != shown.datas) {
            tick("cbDataProducao", f.datas);
            if (f.datas) {
                control<ui::DateEdit>("dtProducaoIni")->setDate(firstDay);
                control<ui::DateEdit>("dtProducaoFim")->setDate(DateTime(firstDay.days() + 3));
            }
        }
        if (f.semEmbalagem != shown.semEmbalagem) tick("cbExibirDataEmb", !f.semEmbalagem);
        shown = f;
    }

    // What the window shows, read from its controls (after a saved set was
    // applied). The dates, when ticked, are the only ones the walk types.
    Filters read()
    {
        Filters f;
        f.sintetico = control<ui::RadioGroup>("rgTipoImpressao")->ItemIndex() == 1;
        if (control<QCheckBox>("cbCamara")->isChecked()) f.camara = control<QLineEdit>("nedtCamara")->text();
        if (control<QCheckBox>("cbProduto")->isChecked()) f.produto = control<QLineEdit>("edtProduto")->text();
        f.datas = control<QCheckBox>("cbDataProducao")->isChecked();
        f.semEmbalagem = !control<QCheckBox>("cbExibirDataEmb")->isChecked();
        return f;
    }

    // The tool bar's Limpar, Salvar (as "passeio") and the list of saved sets.
    void savedSets(const QString &step)
    {
        QVERIFY(testing::activate(form));
        if (step == u"limpar") {
            QTest::mouseClick(control("B_Limpar"), Qt::LeftButton);
        } else if (step == u"salvar") {
            dialogs->textAnswers = {QStringLiteral("passeio")};
            QTest::mouseClick(control("B_SalvarFiltros"), Qt::LeftButton);
        } else {
            auto *list = control<QComboBox>("cbFiltrosSalvos");
            const int index = list->findText(QStringLiteral("passeio"));
            QVERIFY(index > 0);
            list->setCurrentIndex(index);
            emit list->activated(index);
        }
        shown = read();
    }

    // What a fresh korva-host run of the filters writes.
    const std::pair<QStringList, QByteArray> &freshRun(const Filters &f)
    {
        auto it = fresh.find(f.key());
        if (it != fresh.end()) return it->second;
        const QString pdf = dir.filePath(QStringLiteral("fresh.pdf")), csv = dir.filePath(QStringLiteral("fresh.csv"));
        QFile::remove(pdf);
        QFile::remove(csv);
        QStringList args{
            QStringLiteral("report"), database.name(), QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv};
        if (f.sintetico) args << QStringLiteral("--sintetico");
        if (!f.camara.isEmpty()) args << QStringLiteral("--camara") << f.camara;
        if (!f.produto.isEmpty()) args << QStringLiteral("--produto") << f.produto;
        if (f.datas)
            args << QStringLiteral("--data") << dateToStr(firstDay) << dateToStr(DateTime(firstDay.days() + 3));
        if (f.semEmbalagem) args << QStringLiteral("--sem-data-embalagem");
        const testing::HostRun r = testing::korvaHost(args);
        if (r.status != 0) qWarning().noquote() << r.out << r.err;
        return fresh.emplace(f.key(), std::make_pair(listingWords(pdf), testing::readAll(csv))).first->second;
    }

    // One run of the window as it stands, compared with a fresh run.
    void run(Output output)
    {
        ++runs;
        const auto &[freshWords, freshCsv] = freshRun(shown);
        QVERIFY2(!freshWords.isEmpty() && !freshCsv.isEmpty(), qPrintable(shown.key()));
        const QString pdf = dir.filePath(QStringLiteral("run%1.pdf").arg(runs));
        const QString csv = dir.filePath(QStringLiteral("run%1.csv").arg(runs));
        switch (output) {
        case Output::Files:
            form->pdfOutputFile = pdf;
            form->csvOutputFile = csv;
            QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
            form->pdfOutputFile.clear();
            form->csvOutputFile.clear();
            QCOMPARE(testing::readAll(csv), freshCsv);
            break;
        case Output::Preview:
            testing::runInModalWindow(
                nullptr,
                [&pdf] {
                    auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
                    QVERIFY(preview);
                    preview->ppViewer1->finishGeneration();
                    reporting::PdfDevice::write(preview->ppViewer1->document(), pdf);
                },
                [this] { QTest::mouseClick(form->B_Visualiza, Qt::LeftButton); });
            break;
        case Output::Print:
            dialogs->file = pdf;
            QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
            break;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(runs).arg(errors.join(u'\n'))));
        const QString difference = firstDifference(listingWords(pdf), freshWords);
        QVERIFY2(
            difference.isEmpty(),
            qPrintable(
                QStringLiteral("run %1 (%2, filters %3): %4").arg(runs).arg(int(output)).arg(shown.key(), difference)));
    }

    // The filters a step of the walk changes, from the step's number.
    Filters changed(Filters f, quint32 step)
    {
        switch (step % 5) {
        case 0: f.sintetico = !f.sintetico; break;
        case 1:
            f.camara = f.camara.isEmpty() ? camaras.first() : f.camara == camaras.first() ? camaras.last() : QString();
            break;
        case 2: f.produto = f.produto.isEmpty() ? produto : QString(); break;
        case 3: f.datas = !f.datas; break;
        default: f.semEmbalagem = !f.semEmbalagem; break;
        }
        return f;
    }

private slots:
    void initTestCase()
    {
        KORVA_CREATE_DEMO_DATABASE(database, 400);
        QVERIFY(dir.isValid());
        // The window opens as for a new user: no filters remembered from an earlier run.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        ui::Application::ensureQtApplication();
        try {
            connection = host::openHostSession(database.name(), 1, QStringLiteral("KORVA"), 1);
            library::Startup();
            library::DBSync(connection.get());
            library::Ex_F_RPalletProducao(false);
        } catch (const korva::Exception &e) {
            QFAIL(qPrintable(e.message()));
        }
        form = library::F_RPalletProducao;
        QVERIFY(form);
        QVERIFY(testing::activate(form));
        shown.semEmbalagem = !control<QCheckBox>("cbExibirDataEmb")->isChecked();
        // An error of a run fails the test here rather than waiting in the error window.
        ui::Application::instance().setOnException([this](const std::exception &e) {
            const auto *k = dynamic_cast<const korva::Exception *>(&e);
            errors << (k ? k->message() : QString::fromUtf8(e.what()));
        });
        dialogs = std::make_shared<testing::FilePrintResponder>();
        ui::DialogService::instance().setResponder(dialogs);
        for (const QString &c : scalar(QStringLiteral("SELECT MIN(codigo_camara) || ',' || MAX(codigo_camara) c"
                                                      " FROM korva_mat.camara"))
                                    .split(u','))
            camaras << c;
        produto = scalar(QStringLiteral("SELECT MIN(p.codigo_produto) c FROM korva_ven.produto p,"
                                        " korva_pcp.lote_entrada l WHERE l.sequencial_produto = p.sequencial_produto"
                                        " AND l.id_pallet IS NOT NULL AND l.expedido = 0 AND l.cancelado = 0"));
        db::Query days;
        days.setDatabaseName(QStringLiteral("Data_Base"));
        days.setSqlText(QStringLiteral("SELECT MIN(TRUNC(data_producao)) d FROM korva_pcp.lote_entrada"));
        days.open();
        firstDay = days.field(0).asDateTime();
        QVERIFY2(camaras.size() == 2 && !produto.isEmpty() && firstDay.days() > 0, qPrintable(camaras.join(u',')));
    }

    void cleanupTestCase()
    {
        ui::DialogService::instance().setResponder(nullptr);
        library::LibExit();
        form = nullptr;
        connection.reset();
    }

    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        // "ana"/"sint" switch the listing; "camara", "produto", "datas" and
        // "embalagem" change a filter; "limpar", "salvar" and "aplicar" use the
        // tool bar's saved sets; "files", "preview" and "print" run.
        QTest::newRow("analytic, then synthetic, previewed")
            << QStringList{"preview", "sint", "preview", "ana", "preview", "sint", "print"};
        QTest::newRow("synthetic, then analytic, printed")
            << QStringList{"sint", "print", "ana", "print", "sint", "files", "ana", "files"};
        QTest::newRow("filters ticked and unticked between listings")
            << QStringList{"camara", "files",   "sint",      "preview", "camara", "produto", "print", "ana",
                           "datas",  "preview", "embalagem", "files",   "camara", "produto", "datas", "preview"};
        QTest::newRow("saved sets") << QStringList{"sint",    "camara",  "datas",   "salvar", "limpar",
                                                   "files",   "aplicar", "print",   "ana",    "produto",
                                                   "preview", "aplicar", "preview", "limpar", "preview"};
    }

    void sequences()
    {
        QFETCH(QStringList, steps);
        show(Filters{});
        for (const QString &step : steps) {
            Filters f = shown;
            if (step == u"ana" || step == u"sint") f.sintetico = step == u"sint";
            else if (step == u"camara") f = changed(f, 1);
            else if (step == u"produto") f = changed(f, 2);
            else if (step == u"datas") f = changed(f, 3);
            else if (step == u"embalagem") f = changed(f, 4);
            if (step == u"limpar" || step == u"salvar" || step == u"aplicar") savedSets(step);
            else if (step == u"files") run(Output::Files);
            else if (step == u"preview") run(Output::Preview);
            else if (step == u"print") run(Output::Print);
            else show(f);
            if (QTest::currentTestFailed()) return;
        }
    }

    // A walk of random steps, the same from the same seed (KORVA_WALK_SEED
    // picks another): filters changed, the report run one of three ways, the
    // filters saved as a set and the set applied.
    void randomWalk()
    {
        const quint32 seed =
            qEnvironmentVariableIsSet("KORVA_WALK_SEED") ? qEnvironmentVariableIntValue("KORVA_WALK_SEED") : 20261218;
        QRandomGenerator random(seed);
        bool saved = false; // a set to apply
        show(Filters{});
        for (int i = 0; i < 200; ++i) {
            const quint32 step = random.bounded(17u);
            if (step < 10) show(changed(shown, step));
            else if (step < 15) run(step < 12 ? Output::Files : step < 14 ? Output::Preview : Output::Print);
            else if (step == 15 || saved) savedSets(step == 15 ? QStringLiteral("salvar") : QStringLiteral("aplicar"));
            saved = saved || step == 15;
            if (QTest::currentTestFailed()) {
                qWarning("random walk from seed %u failed at step %d", seed, i);
                return;
            }
        }
    }
};

QTEST_MAIN(TestWindowRuns)
#include "tst_window_runs.moc"

// The preview window and the report-parameter form base, driven by keys and
// clicks on the real windows over a sample report on the embedded server.
#include "ImageChecks.h"
#include "SampleReport.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "print/C_Print_Form5.h"
#include "print/U_Preview.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include "ui/UserSettings.h"
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

using namespace korva;
using namespace korva::reporting;

namespace {

const QString kAlias = QStringLiteral("Data_Base");

using korva::testing::FilePrintResponder;

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A key as the user types it: to whatever control has the focus.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = focused();
    QVERIFY(target);
    QTest::keyClick(target, k, mods);
}

void type(const QString &text)
{
    for (QChar c : text) QTest::keyClick(focused(), c.toLatin1());
}

// A window derived from the form base, as a report form is: a code field
// with an exit check, another field, a memo, a data grid, and one handler
// bound to both buttons in its definition.
class TF_TestReport : public TF_Print_Form5 {
public:
    explicit TF_TestReport(db::Query *gridQuery)
    {
        setObjectName(QStringLiteral("F_TestReport"));
        auto *layout = new QVBoxLayout(clientArea());
        edtCodigo = new QLineEdit(clientArea());
        edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
        edtOutro = new QLineEdit(clientArea());
        edtOutro->setObjectName(QStringLiteral("edtOutro"));
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        grid = new ui::DBGrid(QStringLiteral("grid"), clientArea());
        grid->setQuery(gridQuery);
        layout->addWidget(edtCodigo);
        layout->addWidget(edtOutro);
        layout->addWidget(memo);
        layout->addWidget(grid);
        ui::events(edtCodigo).OnExit = [this](QObject *) {
            log << QStringLiteral("exit edtCodigo");
            if (edtCodigo->text() == QLatin1String("x")) throw Exception(QStringLiteral("Código inválido"));
        };
        B_Visualiza->OnClick = [this](QObject *s) { VisualizaImprime(s); };
        B_Imprime->OnClick = [this](QObject *s) { VisualizaImprime(s); };
        FormCreate(this);
    }

    void VisualizaImprime(QObject *sender)
    {
        log << (sender == B_Imprime     ? QStringLiteral("imprime")
                : sender == B_Visualiza ? QStringLiteral("visualiza")
                                        : QStringLiteral("?"));
        if (onRun) onRun();
    }

    QLineEdit *edtCodigo;
    QLineEdit *edtOutro;
    QPlainTextEdit *memo;
    ui::DBGrid *grid;
    QStringList log;
    std::function<void()> onRun;
};

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testing::SampleData> data;
    std::unique_ptr<testing::SampleReport> sample;
    std::shared_ptr<ui::ScriptedResponder> responder;
    QStringList errors;
    int generations = 0;

    // Shows the preview of the sample report modally and runs the script once
    // the window is active and (unless asked not to wait) the generation in
    // the background has ended; the window is closed afterwards if the script
    // left it open.
    void preview(TF_Preview &f, const std::function<void()> &script, ReportLayout *report = nullptr,
                 bool waitForAllPages = true)
    {
        korva::testing::runInModalWindow(
            &f,
            [&] {
                if (waitForAllPages && !QTest::qWaitFor([&] { return !f.ppViewer1->isGenerating(); }))
                    QTest::qFail("the generation did not end", __FILE__, __LINE__);
                else script();
            },
            [&] { f.Execute(report ? *report : sample->layout); });
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewOpensFilled();
    void previewPagingByKeysAndButtons();
    void previewZoomDoesNotRegenerate();
    void previewScrollKeys();
    void previewShortcuts();
    void previewGenerationFailureIsRetried();
    void previewGeneratesOncePerShowing();
    void previewFirstPageBeforeTheLast_data();
    void previewFirstPageBeforeTheLast();
    void previewThumbnailsAndFind();
    void previewPageFieldShowsTheLargestPage();

    void printFormDefinition();
    void printFormTranslations_data();
    void printFormTranslations();
    void printFormBaseAlone();
    void guardRunsExitCheckFirst();
    void guardExitCheckRaises();
    void guardDropsReentrantClick();
    void guardResetAfterException();
    void enterMovesToNextField();
    void enterInGridAndMemo();
    void previewHelperReleasesWindow();
    void printerSetupDialog();
};

void TestPrint::initTestCase()
{
    ui::Application::instance().setOnException([this](const std::exception &e) {
        const auto *k = dynamic_cast<const Exception *>(&e);
        errors << (k ? k->message() : QString::fromUtf8(e.what()));
    });
    data = std::make_unique<testing::SampleData>(160, kAlias);
}

void TestPrint::init()
{
    errors.clear();
    generations = 0;
    responder = std::make_shared<ui::ScriptedResponder>();
    ui::DialogService::instance().setResponder(responder);
    sample = std::make_unique<testing::SampleReport>(kAlias);
    sample->open();
    sample->layout.beforePrint = [this](const ReportLayout &, RunSetup &) { ++generations; };
}

void TestPrint::cleanup()
{
    sample.reset();
    ui::DialogService::instance().setResponder(nullptr);
}

void TestPrint::previewOpensFilled()
{
    TF_Preview f;
    QCOMPARE(f.L_Status->text(), QStringLiteral("..."));
    preview(f, [&] {
        // Generated as the window opened, with the focus in the page field.
        QCOMPARE(generations, 1);
        QVERIFY(f.Executed);
        QCOMPARE(focused(), f.NumEdit1);
        QCOMPARE(f.ppViewer1->pageCount(), 4);
        QCOMPARE(f.ppViewer1->navigator().current(), 1);
        QCOMPARE(f.NumEdit1->Value(), 1.0);
        QCOMPARE(f.L_Status->text(), QStringLiteral("Página 1 de 4"));
        QCOMPARE(f.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        QCOMPARE(f.ppViewer1->zoomSetting(), PageViewer::ZoomSetting::PageWidth);
        QVERIFY(f.isMaximized());
        QCOMPARE(f.windowTitle(), QStringLiteral("Visualização"));
    });
    QVERIFY(errors.isEmpty());
    // The report is left to the caller, its settings unchanged.
    QCOMPARE(sample->layout.output.deviceType, DeviceType::Screen);
    QVERIFY(sample->layout.detailBand());
}

void TestPrint::previewPagingByKeysAndButtons()
{
    TF_Preview f;
    preview(f, [&] {
        type(QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(f.ppViewer1->navigator().current(), 3);
        QCOMPARE(focused(), f.NumEdit1);
        QCOMPARE(f.L_Status->text(), QStringLiteral("Página 3 de 4"));
        QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        QCOMPARE(f.NumEdit1->Value(), 4.0);
        QTest::mouseClick(f.SpeedButton4, Qt::LeftButton);
        QCOMPARE(f.NumEdit1->Value(), 3.0);
        QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.NumEdit1->Value(), 1.0);
        QTest::mouseClick(f.SpeedButton6, Qt::LeftButton);
        QCOMPARE(f.NumEdit1->Value(), 4.0);
        QCOMPARE(focused(), f.NumEdit1); // the buttons never take the focus
        // A page outside the report is passed on and ignored by the viewer.
        f.NumEdit1->selectAll();
        type(QStringLiteral("9"));
        key(Qt::Key_Return);
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        f.NumEdit1->selectAll();
        type(QStringLiteral("0"));
        key(Qt::Key_Enter);
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        f.NumEdit1->selectAll();
        type(QStringLiteral("2"));
        key(Qt::Key_Enter);
        QCOMPARE(f.ppViewer1->navigator().current(), 2);
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(generations, 1);
}

void TestPrint::previewZoomDoesNotRegenerate()
{
    TF_Preview f;
    preview(f, [&] {
        QImage normal, hundred;
        double normalScale = 0, hundredScale = 0;
        // Ctrl+Z, then Down: "Página Inteira"; the focus returns to the page field.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(focused(), f.AdrockComboBox1);
        key(Qt::Key_Down);
        QCOMPARE(f.AdrockComboBox1->currentText(), QStringLiteral("Página Inteira"));
        QCOMPARE(f.ppViewer1->zoomSetting(), PageViewer::ZoomSetting::WholePage);
        QCOMPARE(focused(), f.NumEdit1);
        // "Tamanho Normal".
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Down);
        QCOMPARE(f.AdrockComboBox1->currentText(), QStringLiteral("Tamanho Normal"));
        normalScale = f.ppViewer1->dotsPerMm();
        normal = f.ppViewer1->grab().toImage();
        // "100%".
        key(Qt::Key_Z, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i) {
            key(Qt::Key_Down);
            if (focused() == f.NumEdit1 && i < 4) key(Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(f.AdrockComboBox1->currentText(), QStringLiteral("100%"));
        hundredScale = f.ppViewer1->dotsPerMm();
        hundred = f.ppViewer1->grab().toImage();
        QCOMPARE(hundredScale, normalScale);
        QCOMPARE(f.ppViewer1->zoomPercentage(), 100);
        QVERIFY(normal == hundred);
        // "150%" is a different view.
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_End);
        QCOMPARE(f.AdrockComboBox1->currentText(), QStringLiteral("150%"));
        QVERIFY(f.ppViewer1->dotsPerMm() > hundredScale * 1.49);
        // Back to the page width.
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Home);
        QCOMPARE(f.ppViewer1->zoomSetting(), PageViewer::ZoomSetting::PageWidth);
        QCOMPARE(focused(), f.NumEdit1);
    });
    QCOMPARE(generations, 1); // no zoom, no refocus generated again
    QVERIFY(errors.isEmpty());
}

void TestPrint::previewScrollKeys()
{
    TF_Preview f;
    f.ppViewer1->setThumbnailsVisible(false); // the page as wide as the window
    preview(f, [&] {
        QScrollBar *v = f.ppViewer1->scrollBox()->verticalScrollBar();
        QScrollBar *h = f.ppViewer1->scrollBox()->horizontalScrollBar();
        const int step = v->singleStep();
        QVERIFY(v->maximum() > 10 * step); // page width: the page is taller than the window
        QCOMPARE(v->value(), 0);
        key(Qt::Key_Down);
        QCOMPARE(v->value(), step);
        key(Qt::Key_Up);
        QCOMPARE(v->value(), 0);
        // Page Down inside the page scrolls ten steps; at the bottom it shows
        // the top of the next page.
        key(Qt::Key_PageDown);
        QCOMPARE(v->value(), 10 * step);
        QCOMPARE(f.ppViewer1->navigator().current(), 1);
        key(Qt::Key_End);
        QCOMPARE(v->value(), v->maximum());
        QCOMPARE(f.ppViewer1->navigator().current(), 1);
        key(Qt::Key_PageDown);
        QCOMPARE(f.ppViewer1->navigator().current(), 2);
        QCOMPARE(f.NumEdit1->Value(), 2.0);
        QCOMPARE(v->value(), 0);
        // Page Up at the top shows the bottom of the previous page.
        key(Qt::Key_PageUp);
        QCOMPARE(f.ppViewer1->navigator().current(), 1);
        QCOMPARE(v->value(), v->maximum());
        key(Qt::Key_PageUp);
        QCOMPARE(v->value(), v->maximum() - 10 * step);
        QCOMPARE(f.ppViewer1->navigator().current(), 1);
        // Ctrl+End / Ctrl+Home change pages; End / Home alone scroll.
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        key(Qt::Key_End);
        QCOMPARE(v->value(), v->maximum());
        key(Qt::Key_Home);
        QCOMPARE(v->value(), 0);
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        key(Qt::Key_End);
        key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier); // not Ctrl alone
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        QCOMPARE(v->value(), 0);
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(f.ppViewer1->navigator().current(), 1);
        // Page Down on the last page at its bottom stays there.
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_End);
        key(Qt::Key_PageDown);
        QCOMPARE(f.ppViewer1->navigator().current(), 4);
        // Left and Right move the horizontal bar at a zoom wider than the window.
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_End); // 150%
        QVERIFY(h->maximum() > 0);
        key(Qt::Key_Right);
        QCOMPARE(h->value(), h->singleStep());
        key(Qt::Key_Left);
        QCOMPARE(h->value(), 0);
    });
    QVERIFY(errors.isEmpty());
}

void TestPrint::previewShortcuts()
{
    auto r = std::make_shared<FilePrintResponder>();
    QTemporaryDir tmp;
    r->file = tmp.filePath(QStringLiteral("preview.pdf"));
    ui::DialogService::instance().setResponder(r);
    TF_Preview f;
    bool closedByEsc = false;
    preview(f, [&] {
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(focused(), f.AdrockComboBox1);
        key(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(focused(), f.NumEdit1);
        // Ctrl+P prints the report shown, through the print dialog.
        key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(int(r->records.size()), 1);
        QCOMPARE(r->records[0].kind, QStringLiteral("print"));
        QVERIFY(QFileInfo(r->file).size() > 0);
        // A cancelled print dialog prints nothing and says nothing.
        QFile::remove(r->file);
        r->accept = false;
        QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
        QCOMPARE(int(r->records.size()), 2);
        QVERIFY(!QFile::exists(r->file));
        // Esc closes the window.
        key(Qt::Key_Escape);
        closedByEsc = !f.isVisible();
    });
    QVERIFY(closedByEsc);
    QCOMPARE(f.modalResult(), int(ui::mrCancel));
    QVERIFY(errors.isEmpty());
    QCOMPARE(generations, 1);
}

void TestPrint::previewGenerationFailureIsRetried()
{
    DataText &bad =
        sample->layout.detail().addDataText(QStringLiteral("ppBad"), QStringLiteral("NAO_EXISTE"), 0, 0, 10);
    TF_Preview f;
    preview(f, [&] {
        // The error went to the application's handler; nothing was generated.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("NAO_EXISTE")), qPrintable(errors[0]));
        QVERIFY(!f.Executed);
        QCOMPARE(f.ppViewer1->pageCount(), 0);
        // The next time the page field gets the focus the generation runs again.
        bad.fieldName = QStringLiteral("PRODUTO");
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(focused(), f.NumEdit1);
        QVERIFY(f.Executed);
        QVERIFY(QTest::qWaitFor([&] { return !f.ppViewer1->isGenerating(); }));
        QCOMPARE(f.ppViewer1->pageCount(), 4);
        QCOMPARE(f.L_Status->text(), QStringLiteral("Página 1 de 4"));
    });
    QCOMPARE(generations, 2);
    QCOMPARE(errors.size(), 1);
}

void TestPrint::previewGeneratesOncePerShowing()
{
    TF_Preview f;
    preview(f, [&] { QCOMPARE(generations, 1); });
    preview(f, [&] {
        QCOMPARE(generations, 2); // shown again: generated again
        QCOMPARE(f.AdrockComboBox1->currentIndex(), 0);
    });
    QVERIFY(errors.isEmpty());
}

void TestPrint::previewFirstPageBeforeTheLast_data()
{
    QTest::addColumn<bool>("readOnce");
    QTest::newRow("rows held") << false;
    QTest::newRow("rows read once, a few at a time") << true;
}

// A report of a few hundred pages (a tiny paper): page 1 is shown while the
// generation is still under way; paging past the pages made waits for them;
// made afresh, it reads its rows again; Esc stops the generation and closes
// the window.
void TestPrint::previewFirstPageBeforeTheLast()
{
    QFETCH(bool, readOnce);
    if (readOnce) {
        sample->query.close();
        sample->query.setUniDirectional(true);
        sample->query.setFetchWindow(3);
        sample->pipeline.setStreaming(true);
        sample->open();
    }
    sample->layout.pageHeader().visible = false;
    sample->layout.pageSetup.paperHeight = 26;
    TF_Preview f;
    int madeWhenShown = -1;
    bool generatingWhenShown = false;
    connect(f.ppViewer1, &PageViewer::pageChanged, &f, [&] {
        if (madeWhenShown < 0 && f.ppViewer1->navigator().current() == 1) {
            madeWhenShown = f.ppViewer1->pageCount();
            generatingWhenShown = f.ppViewer1->isGenerating();
        }
    });
    preview(
        f,
        [&] {
            QCOMPARE(madeWhenShown, 1);
            QVERIFY(generatingWhenShown);
            QVERIFY(QTest::qWaitFor([&] { return !f.ppViewer1->isGenerating(); }));
            const int total = f.ppViewer1->pageCount();
            QVERIFY2(total > 150, qPrintable(QString::number(total)));
            QCOMPARE(f.L_Status->text(),
                     QStringLiteral("Página %1 de %2").arg(f.ppViewer1->navigator().current()).arg(total));
            // Afresh: only page 1 is made; Ctrl+End waits for the last page.
            f.ppViewer1->startGeneration();
            QCOMPARE(f.ppViewer1->pageCount(), 1);
            QCOMPARE(f.L_Status->text(), QStringLiteral("Página 1 de …"));
            key(Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(f.ppViewer1->navigator().current(), 1);
            QVERIFY2(f.L_Status->text().startsWith(QStringLiteral("Aguardando a última página")),
                     qPrintable(f.L_Status->text()));
            QVERIFY(QTest::qWaitFor([&] { return !f.ppViewer1->isGenerating(); }));
            QCOMPARE(f.ppViewer1->navigator().current(), total);
            QCOMPARE(f.NumEdit1->Value(), double(total));
            // Esc during a generation stops it and closes the window.
            f.ppViewer1->startGeneration();
            key(Qt::Key_Escape);
            QVERIFY(!f.isVisible());
            QVERIFY(!f.ppViewer1->isGenerating());
            const int made = f.ppViewer1->pageCount();
            QCoreApplication::processEvents();
            QCOMPARE(f.ppViewer1->pageCount(), made);
            QVERIFY(made < total);
        },
        nullptr, false);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

void TestPrint::previewThumbnailsAndFind()
{
    ui::UserSettings::setFlag(QStringLiteral("preview/thumbnails"), true); // as for a new user
    TF_Preview f;
    preview(f, [&] {
        PageViewer *v = f.ppViewer1;
        // Thumbnails are shown when the preview opens; the tool bar and the
        // context menu hide and show them; a click goes to the page.
        QListView *thumbs = v->findChild<QListView *>(QStringLiteral("thumbnails"));
        QVERIFY(thumbs && thumbs->isVisible());
        QVERIFY(f.B_Miniaturas->isChecked());
        QTest::mouseClick(f.B_Miniaturas, Qt::LeftButton);
        QVERIFY(!thumbs->isVisible());
        QTest::mouseClick(f.B_Miniaturas, Qt::LeftButton);
        QVERIFY(thumbs->isVisible());
        QVERIFY(f.B_Miniaturas->isChecked());
        QCOMPARE(thumbs->model()->rowCount(), 4);
        const QRect third = thumbs->visualRect(thumbs->model()->index(2, 0));
        QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(v->navigator().current(), 3);
        QCOMPARE(f.NumEdit1->Value(), 3.0);
        f.Miniaturas1->trigger();
        QVERIFY(!thumbs->isVisible());
        QVERIFY(!f.B_Miniaturas->isChecked());
        f.Miniaturas1->trigger();
        QVERIFY(thumbs->isVisible());

        // Find: Ctrl+F opens the bar with the cursor in it; hits are taken
        // from the page shown on, here the first.
        v->navigator().firstPage();
        f.NumEdit1->setFocus();
        key(Qt::Key_F, Qt::ControlModifier);
        auto *text = f.findChild<QLineEdit *>(QStringLiteral("findText"));
        QVERIFY(f.findBarVisible());
        QCOMPARE(focused(), text);
        // Expected hits: every text holding the word, any case.
        int expected = 0;
        QList<int> pages;
        for (int i = 0; i < v->document().pageCount(); ++i) {
            const Page &p = v->document().pageAt(i);
            for (const QString &t : p.texts())
                if (t.contains(QStringLiteral("fígado"), Qt::CaseInsensitive)) {
                    ++expected;
                    if (!pages.contains(p.number)) pages << p.number;
                }
        }
        QVERIFY(expected > 1 && pages.size() > 1);
        QTest::keyClicks(text, QStringLiteral("FÍGADO"));
        QCOMPARE(int(v->search().hits().size()), expected);
        QVERIFY2(f.L_Status->text().endsWith(QStringLiteral("%1 ocorrências").arg(expected)),
                 qPrintable(f.L_Status->text()));
        QCOMPARE(v->currentHit(), 0);
        QCOMPARE(v->navigator().current(), pages.first());
        // The hit is highlighted on the page.
        const QRectF mm = v->hitRect(v->search().hits()[0]);
        const QPoint at =
            (QPointF(v->deadSpace(), v->deadSpace()) + QPointF(mm.left() + 0.3, mm.center().y()) * v->dotsPerMm())
                .toPoint();
        const QImage shot = v->canvas()->grab().toImage();
        int marked = 0;
        for (int dx = 0; dx < int(mm.width() * v->dotsPerMm()) - 1; ++dx) {
            const QColor c = shot.pixelColor(at.x() + dx, at.y());
            marked += c.red() > 200 && c.green() > 100 && c.blue() < 150;
        }
        QVERIFY2(marked > 3, qPrintable(QString::number(marked)));
        // The window with thumbnails and the hit, beside the test program, for a person to look at.
        f.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/preview_find.png"));
        // F3 runs through the hits to another page; Shift+F3 comes back.
        for (int i = 1; i < expected && v->navigator().current() == pages.first(); ++i) key(Qt::Key_F3);
        QCOMPARE(v->navigator().current(), pages[1]);
        key(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(v->navigator().current(), pages.first());
        // Accents are ignored unless the box says otherwise: "figado" finds
        // "FÍGADO" at once, and nothing once accents count.
        text->clear();
        QTest::keyClicks(text, QStringLiteral("figado"));
        QCOMPARE(int(v->search().hits().size()), expected);
        auto *accents = f.findChild<QCheckBox *>(QStringLiteral("findIgnoreAccents"));
        QVERIFY(accents->isChecked());
        accents->setChecked(false);
        QVERIFY(v->search().hits().empty());
        QVERIFY(f.L_Status->text().endsWith(QStringLiteral("Nenhuma ocorrência")));
        accents->setChecked(true);
        QCOMPARE(int(v->search().hits().size()), expected);
        // Esc closes the bar, not the window; the focus goes back to the page field.
        key(Qt::Key_Escape);
        QVERIFY(f.isVisible());
        QVERIFY(!f.findBarVisible());
        QCOMPARE(focused(), f.NumEdit1);
        QVERIFY(v->search().hits().empty());

        // Ctrl+wheel zooms; the wheel pages at the page's end.
        auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
            QWidget *vp = v->scrollBox()->viewport();
            QWheelEvent e(QPointF(50, 50), vp->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
        };
        const double before = v->dotsPerMm();
        wheel(120, Qt::ControlModifier);
        QCOMPARE(v->zoomSetting(), PageViewer::ZoomSetting::Percentage);
        QVERIFY(v->dotsPerMm() > before);
        f.AdrockComboBox1->setCurrentIndex(0);
        f.AdrockComboBox1Change(f.AdrockComboBox1);
        v->navigator().gotoPage(2);
        QScrollBar *bar = v->scrollBox()->verticalScrollBar();
        bar->setValue(bar->maximum());
        wheel(-120, Qt::NoModifier);
        QCOMPARE(v->navigator().current(), 3);
        QCOMPARE(bar->value(), 0);
        wheel(120, Qt::NoModifier);
        QCOMPARE(v->navigator().current(), 2);
        QCOMPARE(bar->value(), bar->maximum());

        // Hidden by the user, the thumbnails stay hidden in the next preview.
        QTest::mouseClick(f.B_Miniaturas, Qt::LeftButton);
        QVERIFY(!thumbs->isVisible());
    });
    TF_Preview next;
    QVERIFY(!next.ppViewer1->thumbnailsVisible());
    QVERIFY(!next.B_Miniaturas->isChecked());
    ui::UserSettings::setFlag(QStringLiteral("preview/thumbnails"), true);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

// ---------------------------------------------------------------- TF_Print_Form5

void TestPrint::printFormDefinition()
{
    TF_Print_Form5 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.objectName(), QStringLiteral("F_Print_Form5"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Relatorio"));
    QCOMPARE(f.size(), QSize(481, 199));
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(f.keyPreview());
    QCOMPARE(f.Panel_ToolBar->height(), 37);
    // The tool-bar strip is white across, buttons included.
    const QImage strip = f.Panel_ToolBar->grab().toImage();
    for (int x : {2, 240, 470})
        for (int y : {2, 20}) QCOMPARE(QColor(strip.pixel(x, y)), QColor(Qt::white));
    struct Expected {
        ui::SpeedButton *b;
        const char *caption, *hint;
        bool visible;
    };
    const Expected expected[] = {
        {f.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", true},
        {f.B_Imprime, "&Imprime", "Imprimir o relatório", true},
        {f.B_Exportar, "E&xportar", "Exportar", false},
        {f.B_Envia, "&Envia", "Enviar E-mail", false},
        {f.B_Sair, "&Sair", "Fechar a janela", true},
    };
    int lastRight = -1;
    for (const Expected &e : expected) {
        QCOMPARE(e.b->text(), QString::fromUtf8(e.caption));
        QCOMPARE(e.b->toolTip(), QString::fromUtf8(e.hint));
        QCOMPARE(e.b->isVisible(), e.visible);
        QCOMPARE(e.b->size(), QSize(65, 26));
        QVERIFY(e.b->font().bold());
        if (e.visible) {
            QVERIFY(e.b->x() > lastRight - 1); // left to right in this order
            lastRight = e.b->x() + e.b->width();
        }
    }
    QVERIFY(!f.BotaoClicado);
}

void TestPrint::printFormTranslations_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // title, captions, hints, two dialog texts
    QTest::newRow("Portuguese") << 1
                                << QStringList{"Relatorio",
                                               "&Visualiza",
                                               "&Imprime",
                                               "&Envia",
                                               "&Sair",
                                               "Exibir o relatório em vídeo",
                                               "Imprimir o relatório",
                                               "Enviar E-mail",
                                               "Fechar a janela",
                                               "&Yes",
                                               "Cancel"};
    QTest::newRow("Spanish") << 2
                             << QStringList{"Reporte",
                                            "&Ver",
                                            "&Imprime",
                                            "&Envia",
                                            "&Salir",
                                            "Vea el informe en video",
                                            "Imprimir el informe",
                                            "Enviar correo",
                                            "Cierre la ventana",
                                            "&Sí",
                                            "Cancelar"};
    QTest::newRow("English")
        << 3
        << QStringList{
               "Report",           "&View",       "&Print",           "&Send", "E&xit", "View the report on video",
               "Print the report", "Send E-mail", "Close the window", "&Yes",  "Cancel"};
}

void TestPrint::printFormTranslations()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    ui::LanguageDispatcher dispatcher;
    dispatcher.makeCurrent();
    TF_Print_Form5 f;
    QCOMPARE(f.siLang_F_Print_Form5->dispatcher(), &dispatcher);
    dispatcher.setActiveLanguage(language);
    QStringList got{f.windowTitle(),
                    f.B_Visualiza->text(),
                    f.B_Imprime->text(),
                    f.B_Envia->text(),
                    f.B_Sair->text(),
                    f.B_Visualiza->toolTip(),
                    f.B_Imprime->toolTip(),
                    f.B_Envia->toolTip(),
                    f.B_Sair->toolTip(),
                    f.siLang_F_Print_Form5->string(QStringLiteral("Yes")),
                    f.siLang_F_Print_Form5->string(QStringLiteral("Cancel"))};
    QCOMPARE(got, texts);
    QCOMPARE(f.B_Exportar->text(), QStringLiteral("E&xportar")); // no translation entry
    // Back to Portuguese: the original texts return.
    dispatcher.setActiveLanguage(1);
    QCOMPARE(f.B_Sair->text(), QStringLiteral("&Sair"));
}

void TestPrint::printFormBaseAlone()
{
    TF_Print_Form5 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    QVERIFY(errors.isEmpty());
    QVERIFY(!f.BotaoClicado);
    QVERIFY(f.isVisible());
    QTest::mouseClick(f.B_Sair, Qt::LeftButton);
    QVERIFY(!f.isVisible());
}

void TestPrint::guardRunsExitCheckFirst()
{
    TF_TestReport f(&sample->query);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.edtCodigo->setFocus();
    QCOMPARE(focused(), f.edtCodigo);
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(f.log, QStringList({"exit edtCodigo", "visualiza"}));
    QVERIFY(!f.BotaoClicado);
    // The same handler serves both buttons and tells them apart by the sender.
    f.log.clear();
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    QCOMPARE(f.log, QStringList({"imprime"})); // no field had the focus any more
    // The handler sees the guard raised.
    f.onRun = [&] { f.log << (f.BotaoClicado ? QStringLiteral("guarded") : QStringLiteral("open")); };
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(f.log.last(), QStringLiteral("guarded"));
    QVERIFY(errors.isEmpty());
}

void TestPrint::guardExitCheckRaises()
{
    TF_TestReport f(&sample->query);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.edtCodigo->setFocus();
    f.edtCodigo->setText(QStringLiteral("x"));
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(f.log, QStringList({"exit edtCodigo"})); // the report handler did not run
    QCOMPARE(errors, QStringList({"Código inválido"}));
    QVERIFY(!f.BotaoClicado);
    // Corrected, the next click runs.
    f.edtCodigo->setText(QStringLiteral("12"));
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(f.log.last(), QStringLiteral("visualiza"));
}

void TestPrint::guardDropsReentrantClick()
{
    TF_TestReport f(&sample->query);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    int runs = 0;
    f.onRun = [&] {
        if (++runs == 1) {
            // Clicks delivered while the handler is processing messages.
            QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
            QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
            f.log << QStringLiteral("after nested clicks");
        }
    };
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QCOMPARE(f.log.join('|'), QStringLiteral("exit edtCodigo|visualiza|after nested clicks"));
    QVERIFY(errors.isEmpty()); // dropped silently
    QVERIFY(responder->records.empty());
    QVERIFY(!f.BotaoClicado);
}

void TestPrint::guardResetAfterException()
{
    TF_TestReport f(&sample->query);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.onRun = [] { throw EDatabaseError(QStringLiteral("ORA-01722: invalid number"), 1722); };
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    QCOMPARE(errors, QStringList({"ORA-01722: invalid number"}));
    QVERIFY(!f.BotaoClicado);
    f.onRun = nullptr;
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    QCOMPARE(f.log.join('|'), QStringLiteral("exit edtCodigo|imprime|imprime"));
}

void TestPrint::enterMovesToNextField()
{
    TF_TestReport f(&sample->query);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.edtCodigo->setFocus();
    QSignalSpy returned(f.edtCodigo, &QLineEdit::returnPressed);
    type(QStringLiteral("12"));
    key(Qt::Key_Return);
    QCOMPARE(focused(), f.edtOutro);
    QCOMPARE(returned.count(), 0); // the field never saw the Enter
    QCOMPARE(f.log, QStringList({"exit edtCodigo"}));
    // Other keys pass through untouched.
    type(QStringLiteral("ab"));
    QCOMPARE(f.edtOutro->text(), QStringLiteral("ab"));
    key(Qt::Key_Enter); // the keypad's Enter
    QCOMPARE(focused(), f.memo);
}

void TestPrint::enterInGridAndMemo()
{
    TF_TestReport f(&sample->query);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // A memo keeps its Enter: a line break.
    f.memo->setFocus();
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    type(QStringLiteral("b"));
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("a\nb"));
    QCOMPARE(focused(), f.memo);
    // In the grid Enter selects the next column, from the last the first.
    f.grid->setFocus();
    QCOMPARE(focused(), f.grid);
    const int columns = f.grid->fieldCount();
    QVERIFY(columns >= 3);
    f.grid->setSelectedIndex(0);
    for (int i = 1; i < columns; ++i) {
        key(Qt::Key_Return);
        QCOMPARE(f.grid->selectedIndex(), i);
    }
    key(Qt::Key_Return);
    QCOMPARE(f.grid->selectedIndex(), 0);
    QCOMPARE(focused(), f.grid);
}

void TestPrint::previewHelperReleasesWindow()
{
    TF_Print_Form5 f;
    QPointer<TF_Preview> seen;
    bool owned = false;
    korva::testing::runInModalWindow(
        nullptr,
        [&] {
            seen = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
            for (QObject *o : ui::Application::instance().components()) owned = owned || o == seen;
        },
        [&] { f.Preview(&f, sample->layout); });
    QVERIFY(owned);
    QVERIFY(seen.isNull()); // released when the preview ended
    QCOMPARE(generations, 1);
    for (QObject *o : ui::Application::instance().components()) QVERIFY(!qobject_cast<TF_Preview *>(o));
}

void TestPrint::printerSetupDialog()
{
    TF_Print_Form5 f;
    responder->printAnswers = {false};
    f.B_ConfiguraClick(&f);
    QCOMPARE(int(responder->records.size()), 1);
    QCOMPARE(responder->records[0].kind, QStringLiteral("print"));
    QVERIFY(errors.isEmpty());
}

// A report of more than a thousand pages: on its last page the page field
// shows the whole number, none of it hidden.
void TestPrint::previewPageFieldShowsTheLargestPage()
{
    db::Query query;
    query.setDatabaseName(kAlias);
    QStringList eight;
    for (int i = 1; i <= 8; ++i) eight << QStringLiteral("SELECT %1 N FROM DUAL").arg(i);
    query.setSqlText(QStringLiteral("SELECT c.NUMERO_CAIXA, n.N FROM CAIXA_AMOSTRA c, (") + eight.join(u" UNION ALL ")
                     + QStringLiteral(") n ORDER BY n.N, c.NUMERO_CAIXA"));
    query.open();
    DataPipeline pipeline(&query);
    ReportLayout layout;
    layout.setDataPipeline(&pipeline);
    layout.detail().height = layout.pageSetup.printableHeight() - 1; // a page a record
    layout.detail().addDataText(QStringLiteral("caixa"), QStringLiteral("NUMERO_CAIXA"), 0, 0, 40);
    TF_Preview f;
    preview(
        f,
        [&] {
            QCOMPARE(f.ppViewer1->pageCount(), 8 * data->rows());
            QTest::mouseClick(f.SpeedButton6, Qt::LeftButton);
            QCOMPARE(f.NumEdit1->Value(), 1280.0);
            QCOMPARE(f.NumEdit1->text().remove(u'.'), QStringLiteral("1280"));
            f.NumEdit1->deselect(); // dark text on white, for the ink below
            const QImage shot = f.NumEdit1->grab().toImage();
            // Inside the frame, the text's ink stands clear of both edges: none
            // of it scrolled out of sight.
            const QRect inner = f.NumEdit1->rect().adjusted(3, 3, -3, -3);
            const QRect ink = testing::inkBox(shot, inner, testing::isDark);
            const int text = f.NumEdit1->fontMetrics().horizontalAdvance(f.NumEdit1->text());
            QVERIFY2(ink.width() >= text * 0.8 && ink.left() > inner.left() && ink.right() < inner.right(),
                     qPrintable(QStringLiteral("ink %1..%2 of %3 px for a text of %4 px")
                                    .arg(ink.left())
                                    .arg(ink.right())
                                    .arg(f.NumEdit1->width())
                                    .arg(text)));
        },
        &layout);
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"

// The base windows TF_Global_Form5 and TF_Single_Form5, driven by real key,
// mouse and context-menu events on the offscreen platform.
#include "TestServer.h"
#include "TestSupport.h"
#include "controls/C_Form5.h"
#include "controls/NumEdit.h"
#include "db/Database.h"
#include "db/Query.h"
#include "session/U_Library.h"
#include "ui/Beep.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace korva;

namespace {

using korva::testing::activate;

// A descendant window: a numeric field, an edit, a memo and a data grid; its
// own show handler calls the base one first.
class TF_Teste : public TF_Single_Form5 {
public:
    TNumEdit *nedtCodigo;
    QLineEdit *edtNome;
    QPlainTextEdit *Memo1;
    ui::DBGrid *DBGrid1;
    QLabel *Label1;
    // The current form name as read right after the base FormShow, which shows whether the base
    // had already set it by then.
    QString nameSeenOnShow;

    explicit TF_Teste(QWidget *parent = nullptr) : TF_Single_Form5(parent)
    {
        setObjectName(QStringLiteral("F_Teste"));
        // Qt's default tab order follows creation, so the fields are made in the order the Enter
        // test expects to walk them: nedtCodigo, edtNome, Memo1.
        nedtCodigo = new TNumEdit(this);
        nedtCodigo->setObjectName(QStringLiteral("nedtCodigo"));
        edtNome = new QLineEdit(this);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        Memo1 = new QPlainTextEdit(this);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        DBGrid1 = new ui::DBGrid(QStringLiteral("DBGrid1"), this);
        Label1 = new QLabel(QStringLiteral("Nome"), this);
        for (QWidget *w :
             {static_cast<QWidget *>(Label1), static_cast<QWidget *>(nedtCodigo), static_cast<QWidget *>(edtNome),
              static_cast<QWidget *>(Memo1), static_cast<QWidget *>(DBGrid1)})
            clientLayout()->addWidget(w);
        resize(400, 420);
    }

protected:
    void FormShow() override
    {
        TF_Single_Form5::FormShow();
        nameSeenOnShow = session::NomeFormAtual();
    }
};

} // namespace

// Runs each test with a zero beep count and a new scripted responder for dialogs, so that neither
// carries over from the test before. The form name and the created flag are process-wide and are
// not reset here; the test that depends on them sets them itself.
class TestBaseForms : public QObject {
    Q_OBJECT
private:
    int beeps = 0;
    std::shared_ptr<ui::ScriptedResponder> responder;

private slots:
    void initTestCase()
    {
        // The hook captures this object, so cleanupTestCase has to remove it before the object
        // goes away.
        ui::setBeepHook([this] { ++beeps; });
    }
    void cleanupTestCase() { ui::setBeepHook({}); }
    void init()
    {
        beeps = 0;
        responder = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(responder);
    }
    void cleanup() { ui::DialogService::instance().setResponder(nullptr); }

    void windowsAndTheirParts();
    void enterInAnEditMovesOn();
    void enterInAGridGoesToTheNextColumn();
    void enterInAMemoIsANewLine();
    void escClosesThroughB_Sair_data();
    void escClosesThroughB_Sair();
    void escEndsTheModalLoop();
    void currentFormNameSetAndEmptied();
};

// Compares the two base windows: the global one has a fixed size and no key preview, the single
// one can be resized, previews keys and adds B_Sair and its menu.
void TestBaseForms::windowsAndTheirParts()
{
    TF_Global_Form5 g;
    QCOMPARE(g.windowTitle(), QStringLiteral("<Inserir um Título>"));
    QCOMPARE(g.size(), QSize(398, 210));
    QCOMPARE(g.minimumSize(), g.maximumSize()); // fixed border
    // Shown before the geometry checks, because Qt settles layouts when a window is shown.
    g.show();
    QCOMPARE(g.Panel_ToolBar->geometry(), QRect(0, 0, 398, 37));
    QCOMPARE(g.Panel_TopToolBar->geometry(), QRect(0, 0, 398, 5));
    QCOMPARE(g.ToolBar1->geometry(), QRect(0, 5, 398, 30));
    // The tool bar's 30 rows start at 5 and end at 34, so the bevel overlaps its last row and ends
    // with the panel: 34 + 3 = 37.
    QCOMPARE(g.Bevel_Panel->geometry(), QRect(0, 34, 398, 3));
    QCOMPARE(g.Panel_Separator_1->size(), QSize(1, 26));
    QCOMPARE(g.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(g.font().pixelSize(), 11);
    QVERIFY(!g.keyPreview());

    TF_Single_Form5 s;
    QCOMPARE(s.objectName(), QStringLiteral("F_Single_Form5"));
    QVERIFY(s.maximumSize() != s.minimumSize()); // sizeable
    QVERIFY(s.keyPreview());
    QCOMPARE(s.B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(s.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    QCOMPARE(s.B_Sair->size(), QSize(65, 26));
    QVERIFY(s.B_Sair->font().bold());
    QCOMPARE(s.B_Sair->focusPolicy(), Qt::NoFocus);
    // value(0) yields null for an empty tool bar, so the comparison fails instead of reading past
    // the end of the list.
    QCOMPARE(s.ToolBar1->widgetForAction(s.ToolBar1->actions().value(0)), s.B_Sair); // first in the tool bar
    QCOMPARE(s.popupMenu(), s.PopupMenu3);
    QCOMPARE(s.Sair1->caption(), QStringLiteral("&Sair"));
    QCOMPARE(s.Sair1->shortCut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(s.palette().color(QPalette::WindowText), QColor(Qt::black));
}

// Enter has to act as a move to the next field and must not reach the field itself. The beep count
// proves that for the numeric field, the returnPressed count for the plain edit.
void TestBaseForms::enterInAnEditMovesOn()
{
    TF_Teste w;
    int returns = 0;
    connect(w.edtNome, &QLineEdit::returnPressed, [&] { ++returns; });
    QVERIFY(activate(&w));
    QCOMPARE(QApplication::focusWidget(), w.nedtCodigo); // B_Sair never takes the focus
    QTest::keyClicks(w.nedtCodigo, QStringLiteral("42"));
    QTest::keyClick(w.nedtCodigo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.edtNome);
    QCOMPARE(w.nedtCodigo->text(), QStringLiteral("42"));
    QCOMPARE(beeps, 0); // the numeric field never saw the Enter

    QTest::keyClicks(w.edtNome, QStringLiteral("Ana"));
    QTest::keyClick(w.edtNome, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.Memo1);
    QCOMPARE(w.edtNome->text(), QStringLiteral("Ana"));
    QCOMPARE(returns, 0);
}

void TestBaseForms::enterInAGridGoesToTheNextColumn()
{
    // A test server under its own alias, with one row of three columns: enough to step across and
    // wrap around.
    const testing::TestServer server(
        testing::ServerSetup()
            .named(QStringLiteral("Form_Test"))
            .run({QStringLiteral("CREATE TABLE T_COR (A NUMBER, B VARCHAR2(10), C NUMBER)"),
                  QStringLiteral("INSERT INTO T_COR (A, B, C) VALUES (1, 'um', 2)")}));
    // Declared between the server and the window, so it outlives the grid that shows it and is
    // gone before the server is.
    db::Query q;
    q.setDatabaseName(QStringLiteral("Form_Test"));
    q.setSqlText(QStringLiteral("SELECT A, B, C FROM T_COR"));

    TF_Teste w;
    w.DBGrid1->setQuery(&q);
    q.open();
    QVERIFY(activate(&w));
    w.DBGrid1->setFocus();
    QCOMPARE(w.DBGrid1->fieldCount(), 3);
    QCOMPARE(w.DBGrid1->selectedIndex(), 0);
    QList<int> seen;
    // Starting at column 0, three Enters give 1, 2 and then 0 again: after the last column the
    // selection wraps.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        seen << w.DBGrid1->selectedIndex();
    }
    QCOMPARE(seen, (QList<int>{1, 2, 0}));
    // The grid's own selected index and the Qt view's current index have to agree.
    QCOMPARE(w.DBGrid1->currentIndex().column(), 0);
    QCOMPARE(QApplication::focusWidget(), w.DBGrid1);
    w.DBGrid1->setQuery(nullptr);
}

// The memo is the exception to Enter moving on: the key must arrive as a line break and the focus
// must stay.
void TestBaseForms::enterInAMemoIsANewLine()
{
    TF_Teste w;
    QVERIFY(activate(&w));
    w.Memo1->setFocus();
    QTest::keyClicks(w.Memo1, QStringLiteral("a"));
    QTest::keyClick(w.Memo1, Qt::Key_Return);
    QTest::keyClicks(w.Memo1, QStringLiteral("b"));
    QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("a\nb"));
    QCOMPARE(QApplication::focusWidget(), w.Memo1);
}

// ownHandler puts the test's handler on B_Sair; byMenu closes through the context menu instead of
// the Esc key.
void TestBaseForms::escClosesThroughB_Sair_data()
{
    QTest::addColumn<bool>("ownHandler");
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Esc, base handler") << false << false;
    QTest::newRow("Esc, descendant's handler") << true << false;
    QTest::newRow("right click Sair, descendant's handler") << true << true;
}

void TestBaseForms::escClosesThroughB_Sair()
{
    QFETCH(bool, ownHandler);
    QFETCH(bool, byMenu);
    TF_Teste w;
    QStringList clicks;
    if (ownHandler) {
        // Replaces the base handler, so it must call B_SairClick itself or the window would stay
        // open. The recorded name shows that Esc and the menu item both arrive with B_Sair as the
        // sender.
        w.B_Sair->OnClick = [&](QObject *sender) {
            clicks << sender->objectName();
            w.B_SairClick(sender);
        };
    }
    w.Show();
    QVERIFY(activate(&w));
    w.edtNome->setFocus();
    if (byMenu) {
        // Sent to the label, which is given no menu here, so the event has to travel up to the
        // window to open PopupMenu3.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(2, 2), w.Label1->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w.Label1, &ev);
        QTRY_COMPARE(QApplication::activePopupWidget(), w.PopupMenu3);
        w.PopupMenu3->setActiveAction(w.Sair1);
        // Enter on the highlighted item triggers it as a user's choice would.
        QTest::keyClick(w.PopupMenu3, Qt::Key_Return);
    } else {
        QTest::keyClick(w.edtNome, Qt::Key_Escape);
    }
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(w.modalResult(), int(ui::mrCancel));
    // Exactly one click is expected with the test's handler. With the base handler nothing
    // records, so the list stays empty.
    QCOMPARE(clicks, ownHandler ? QStringList{QStringLiteral("B_Sair")} : QStringList{});
}

void TestBaseForms::escEndsTheModalLoop()
{
    TF_Teste w;
    // ShowModal does not return until the window closes, so the key press is queued beforehand and
    // runs inside the modal loop.
    QTimer::singleShot(0, &w, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QCOMPARE(w.ShowModal(), int(ui::mrCancel));
}

void TestBaseForms::currentFormNameSetAndEmptied()
{
    // Both values outlive the windows of earlier tests, so they are set to a known state first.
    session::FormCriado() = false;
    session::NomeFormAtual() = QStringLiteral("antes");
    // On the heap, so that it can be destroyed in mid-test while the second window is still open.
    auto *first = new TF_Teste;
    QVERIFY(session::FormCriado());
    QCOMPARE(session::NomeFormAtual(), QStringLiteral("antes")); // not before it is shown
    first->Show();
    QCOMPARE(session::NomeFormAtual(), QStringLiteral("F_Teste"));
    QCOMPARE(first->nameSeenOnShow, QStringLiteral("F_Teste")); // the base handler ran first

    // QPointer turns null when the window is destroyed, which is what the wait near the end looks
    // for.
    QPointer<TF_Single_Form5> second = new TF_Single_Form5;
    second->Show();
    QCOMPARE(session::NomeFormAtual(), QStringLiteral("F_Single_Form5"));
    // The name belongs to the second window at this point and is emptied all the same.
    delete first; // destroying any base window empties the name
    QCOMPARE(session::NomeFormAtual(), QString());

    second->hide();
    second->Show(); // shown again
    QCOMPARE(session::NomeFormAtual(), QStringLiteral("F_Single_Form5"));
    // The deferred delete runs only when events are processed, hence the polling check that
    // follows.
    second->deleteLater();
    QTRY_VERIFY(!second);
    QCOMPARE(session::NomeFormAtual(), QString());
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"

// The window platform's focus and key model, popup menus, the base window and
// the data grid, driven through real widgets on the offscreen platform.
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/DateEdit.h"
#include "ui/DialogService.h"
#include "ui/Form.h"
#include "ui/GridFooter.h"
#include "ui/LongQueryWatch.h"
#include "ui/PopupMenu.h"
#include "ui/SpeedButton.h"
#include "ui/Unattended.h"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace korva;

namespace {

using korva::testing::activate;

// The parent must already have a layout, since the field is added to it without a check. The
// object name matters: the focus log prints it and menuShortcutRouting() finds its target by it.
QLineEdit *addEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    parent->layout()->addWidget(e);
    return e;
}

// A grid named DBGrid1 filling the form, showing q.
ui::DBGrid *addGrid(ui::Form &form, db::Query *q)
{
    // A layout constructed with a widget installs itself on that widget and belongs to it, so the
    // pointer need not be kept. The form must not have a layout yet.
    new QVBoxLayout(&form);
    auto *grid = new ui::DBGrid(QStringLiteral("DBGrid1"), &form);
    form.layout()->addWidget(grid);
    grid->setQuery(q);
    return grid;
}

// The handlers keep a reference to the log, so the log must outlive the widget; the tests declare
// it before the form. Assigning here replaces any OnEnter or OnExit handler the widget had.
void logFocus(QWidget *w, QStringList &log)
{
    ui::events(w).OnEnter = [&log](QObject *s) { log << QStringLiteral("enter ") + s->objectName(); };
    ui::events(w).OnExit = [&log](QObject *s) { log << QStringLiteral("exit ") + s->objectName(); };
}

// A window that logs what its key preview sees and consumes or replaces some keys.
class PreviewForm : public ui::Form {
public:
    // Public so that a test can let the control's and the menus' handlers write here too. One list
    // then shows the order in which preview, menu and control saw a key.
    QStringList log;

protected:
    // The key comes by reference, and setting it to 0 consumes it. Other keys pass without being
    // logged.
    void FormKeyDown(int &key, Qt::KeyboardModifiers) override
    {
        if (key == Qt::Key_F5) {
            log << QStringLiteral("preview F5");
            key = 0;
        }
    }
    // Logs the character as it arrived, then changes it: a null character swallows "x", and "a"
    // goes on to the control as "A". Typing "xab" therefore leaves "Ab" in the field.
    void FormKeyPress(QChar &key) override
    {
        log << QStringLiteral("preview ") + key;
        if (key == QLatin1Char('x')) key = QChar();
        else if (key == QLatin1Char('a')) key = QLatin1Char('A');
    }
};

const QString kAlias = QStringLiteral("Grid_Test");

} // namespace

// init() and cleanup() run around each test function and each data row. The server starts empty
// and only the tests that need a database create one; their queries and forms are locals, so these
// are gone before cleanup() drops the server.
class TestUi : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<ui::ScriptedResponder> responder;
    std::unique_ptr<testing::TestServer> server;

    void openGridServer();
    // Returned closed, so that a test can attach a grid or change settings before open().
    // openGridServer() must have run by the time it is opened. Its columns are 0 ID, 1 NOME and 2
    // PESO, the numbers used throughout the grid tests.
    std::unique_ptr<db::Query> gridQuery()
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(kAlias);
        q->setSqlText(QStringLiteral("SELECT ID, NOME, PESO FROM T_GRADE ORDER BY ID"));
        return q;
    }

private slots:
    void init()
    {
        // A fresh responder has no records, so the counts of shown messages in a test start at
        // zero.
        responder = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(responder);
    }
    void cleanup()
    {
        // Runs after a failed test as well, so neither the responder nor the server is carried
        // into the next one.
        ui::DialogService::instance().setResponder(nullptr);
        server.reset();
    }

    void exitAndEnterFollowMovesInsideTheWindow();
    void exitThatRaisesKeepsTheFocus();
    void activeControlNoneRunsTheExitHandler_data();
    void activeControlNoneRunsTheExitHandler();
    void keyPreviewSeesKeysFirst_data();
    void keyPreviewSeesKeysFirst();
    void enterAndEscDoNothingByThemselves();
    void selectNextFollowsTabOrder();
    void menuShortcutRouting_data();
    void menuShortcutRouting();
    void rightClickOpensTheNearestMenu();
    void showModalReturnsTheModalResult();
    void longQueryCanBeCancelled_data();
    void longQueryCanBeCancelled();
    void dateFieldCalendar_data();
    void dateFieldCalendar();
    void unattendedRunsShutWindowsThatWait_data();
    void unattendedRunsShutWindowsThatWait();
    void unattendedDialogsNeedingAPersonAreRefused();

    void gridModelOverQuery();
    void gridCurrentRowFollowsQuery();
    void gridColumnsAndEvents();
    void gridColumnLayout();
    void gridFooterCountsRows();
    void gridReadOnlyOrEditable();
};

// ---------------------------------------------------------------- focus

void TestUi::exitAndEnterFollowMovesInsideTheWindow()
{
    QStringList log;
    ui::Form form;
    new QVBoxLayout(&form);
    QLineEdit *a = addEdit(&form, QStringLiteral("a"));
    QLineEdit *b = addEdit(&form, QStringLiteral("b"));
    logFocus(a, log);
    logFocus(b, log);
    QVERIFY(activate(&form));
    // No field was focused by hand: the first one added takes the focus when the window opens, and
    // that counts as an enter.
    QCOMPARE(QApplication::focusWidget(), a);
    QCOMPARE(log, QStringList{QStringLiteral("enter a")}); // the window opened with it

    log.clear();
    QTest::keyClick(a, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b);
    QCOMPARE(log, (QStringList{QStringLiteral("exit a"), QStringLiteral("enter b")}));

    // Another window taking the activation and giving it back: no events.
    log.clear();
    // This window has a field of its own, so the focus really leaves the first form and comes
    // back. The handlers stand for moves inside one window, and so the log must stay empty.
    ui::Form other;
    new QVBoxLayout(&other);
    addEdit(&other, QStringLiteral("c"));
    QVERIFY(activate(&other));
    QVERIFY(activate(&form));
    QCOMPARE(QApplication::focusWidget(), b);
    QCOMPARE(log, QStringList());

    // Leaving by mouse must give the same pair as leaving by Tab, with the exit ahead of the
    // enter.
    QTest::mouseClick(a, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), a);
    QCOMPARE(log, (QStringList{QStringLiteral("exit b"), QStringLiteral("enter a")}));
}

void TestUi::exitThatRaisesKeepsTheFocus()
{
    QStringList log;
    ui::Form form;
    new QVBoxLayout(&form);
    QLineEdit *a = addEdit(&form, QStringLiteral("a"));
    QLineEdit *b = addEdit(&form, QStringLiteral("b"));
    logFocus(b, log);
    // The exception is thrown while the focus is moving. It must not escape from the key press:
    // the focus stays on this field and the text goes to the responder as one message.
    ui::events(a).OnExit = [](QObject *) { throw Exception(QStringLiteral("Código inválido")); };
    QVERIFY(activate(&form));
    QTest::keyClick(a, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), a);
    QCOMPARE(log, QStringList()); // b was never entered
    QCOMPARE(responder->records.size(), std::size_t(1));
    QCOMPARE(responder->records[0].text, QStringLiteral("Código inválido"));
}

void TestUi::activeControlNoneRunsTheExitHandler_data()
{
    QTest::addColumn<bool>("raises");
    QTest::addColumn<QStringList>("expected");
    // "action" is logged after the call that runs the exit handler. Its absence in the second row
    // shows that the exception ended the click handler there.
    QTest::newRow("exit passes") << false << QStringList{QStringLiteral("exit a"), QStringLiteral("action")};
    QTest::newRow("exit raises") << true << QStringList{QStringLiteral("exit a")};
}

void TestUi::activeControlNoneRunsTheExitHandler()
{
    QFETCH(bool, raises);
    QFETCH(QStringList, expected);
    QStringList log;
    ui::Form form;
    new QVBoxLayout(&form);
    QLineEdit *a = addEdit(&form, QStringLiteral("a"));
    // This handler logs before it may throw, so "exit a" is in the log in both cases and shows
    // that the check ran exactly once.
    ui::events(a).OnExit = [&](QObject *) {
        log << QStringLiteral("exit a");
        if (raises) throw Exception(QStringLiteral("Código inválido"));
    };
    auto *button = new ui::SpeedButton(QStringLiteral("B_Visualiza"), &form);
    form.layout()->addWidget(button);
    button->OnClick = [&](QObject *) {
        form.setActiveControl(nullptr); // the exit check first; an exception ends the click
        log << QStringLiteral("action");
    };
    QVERIFY(activate(&form));
    QCOMPARE(QApplication::focusWidget(), a);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(log, expected);
    if (raises) {
        QCOMPARE(responder->records.size(), std::size_t(1));
        QCOMPARE(responder->records[0].text, QStringLiteral("Código inválido"));
        // A failed exit leaves the field as the active control, just as with Tab. When the exit
        // passes, the form has no active control at all.
        QCOMPARE(form.activeControl(), a);
    } else {
        QVERIFY(responder->records.empty());
        QCOMPARE(form.activeControl(), nullptr);
        // Coming back into the field is an enter again, and leaving it an exit.
        log.clear();
        QTest::mouseClick(a, Qt::LeftButton);
        QCOMPARE(form.activeControl(), a);
        // The return value tells that the exit was allowed. The log was cleared before the click,
        // so the single "exit a" belongs to this second leaving; entering is not logged here
        // because only OnExit was set.
        QCOMPARE(form.setActiveControl(nullptr), true);
        QCOMPARE(log, QStringList{QStringLiteral("exit a")});
    }
}

// ---------------------------------------------------------------- keys

void TestUi::keyPreviewSeesKeysFirst_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // With preview on, "x" has no "control" entry because the form swallowed it, and the control
    // is handed "A" although the preview saw "a". With preview off the form logs nothing and the
    // text arrives unchanged.
    QTest::newRow("preview on") << true << QStringLiteral("Ab")
                                << QStringList{QStringLiteral("preview F5"), QStringLiteral("preview x"),
                                               QStringLiteral("preview a"),  QStringLiteral("control A"),
                                               QStringLiteral("preview b"),  QStringLiteral("control b")};
    QTest::newRow("preview off") << false << QStringLiteral("xab")
                                 << QStringList{QStringLiteral("control x"), QStringLiteral("control a"),
                                                QStringLiteral("control b")};
}

void TestUi::keyPreviewSeesKeysFirst()
{
    QFETCH(bool, preview);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    PreviewForm form;
    form.setKeyPreview(preview);
    new QVBoxLayout(&form);
    QLineEdit *e = addEdit(&form, QStringLiteral("e"));
    // Runs after the form's preview, so it receives the character as the preview left it.
    ui::events(e).OnKeyPress = [&form](QObject *, QChar &key) { form.log << QStringLiteral("control ") + key; };
    QVERIFY(activate(&form));
    QTest::keyClick(e, Qt::Key_F5);
    QTest::keyClicks(e, QStringLiteral("xab"));
    QCOMPARE(e->text(), text);
    QCOMPARE(form.log, expected);
}

void TestUi::enterAndEscDoNothingByThemselves()
{
    ui::Form form;
    new QVBoxLayout(&form);
    QLineEdit *e = addEdit(&form, QStringLiteral("e"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    // In a plain QDialog, Return would click the default button and Escape would reject the
    // dialog. The form is a dialog too, so this button shows that neither happens.
    ok->setDefault(true);
    form.layout()->addWidget(ok);
    int clicks = 0;
    connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    QVERIFY(activate(&form));
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Escape);
    QCOMPARE(clicks, 0);
    QVERIFY(form.isVisible());

    // In a modal loop too: only the modal result ends it.
    int result = -1;
    // Queued before ShowModal() blocks, so it runs inside the modal loop. Both keys must leave the
    // window open; setModalResult() at the end is what lets ShowModal() return.
    QTimer::singleShot(0, &form, [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(form.isVisible());
        form.setModalResult(ui::mrOk);
    });
    result = form.ShowModal();
    QCOMPARE(result, int(ui::mrOk));
    QCOMPARE(clicks, 0);
}

void TestUi::selectNextFollowsTabOrder()
{
    ui::Form form;
    new QVBoxLayout(&form);
    QLineEdit *a = addEdit(&form, QStringLiteral("a"));
    QLineEdit *b = addEdit(&form, QStringLiteral("b"));
    QLineEdit *c = addEdit(&form, QStringLiteral("c"));
    // The two calls chain the fields as c, a, b, which differs from the order of creation. A
    // selectNext() that followed the order of creation would fail here.
    QWidget::setTabOrder(c, a);
    QWidget::setTabOrder(a, b);
    QVERIFY(activate(&form));
    c->setFocus();
    form.selectNext();
    QCOMPARE(QApplication::focusWidget(), a);
    form.selectNext();
    QCOMPARE(QApplication::focusWidget(), b);
    // False goes backwards through the same chain, from b to a.
    form.selectNext(false);
    QCOMPARE(QApplication::focusWidget(), a);
}

void TestUi::menuShortcutRouting_data()
{
    // The first column is the object name of the field that gets the key. The expected list is the
    // whole log, so a row also proves that no second menu and no preview reacted to a shortcut.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("control's menu beats the window's") << "e1" << int(Qt::Key_Return) << QStringList{"e1 Enter"};
    QTest::newRow("keypad Enter is Enter") << "e1" << int(Qt::Key_Enter) << QStringList{"e1 Enter"};
    QTest::newRow("parent's menu before the window's") << "e3" << int(Qt::Key_Return) << QStringList{"panel Enter"};
    QTest::newRow("window's menu") << "e2" << int(Qt::Key_Return) << QStringList{"form Enter"};
    // The field's own menu has the same shortcut on a disabled item. That item must not block the
    // key, which goes on to the window's menu.
    QTest::newRow("disabled item passes the key on") << "e4" << int(Qt::Key_Return) << QStringList{"form Enter"};
    QTest::newRow("window's key from a control with a menu") << "e1" << int(Qt::Key_F3) << QStringList{"form F3"};
    // No menu has Q as a shortcut, so it travels as ordinary typing: first the form's preview,
    // then the field.
    QTest::newRow("no shortcut: preview, then the control")
        << "e1" << int(Qt::Key_Q) << QStringList{"preview q", "control q"};
}

void TestUi::menuShortcutRouting()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    PreviewForm form;
    form.setKeyPreview(true);
    new QVBoxLayout(&form);
    // Menus, preview and control all write into the form's own log, which makes their order
    // comparable.
    QStringList &log = form.log;
    // The text is captured by value because the handler lives on after this call returns. The log
    // is captured by reference and lives as long as the form.
    auto logger = [&log](const QString &what) { return [&log, what](QObject *) { log << what; }; };

    auto *formMenu = new ui::PopupMenu(QStringLiteral("PopupMenu1"), &form);
    formMenu->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return), logger("form Enter"));
    formMenu->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3),
                      logger("form F3"));
    form.setPopupMenu(formMenu);

    QLineEdit *e1 = addEdit(&form, QStringLiteral("e1"));
    // The form owns the menu, while ui::setPopupMenu() below ties it to the field. Owner and place
    // of use are separate, so the routing cannot be read from the parent.
    auto *m1 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), &form);
    m1->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return),
                logger("e1 Enter"));
    ui::setPopupMenu(e1, m1);

    // Has no menu of its own and sits directly on the form, so its keys fall through to the
    // window's menu.
    addEdit(&form, QStringLiteral("e2"));

    // The field inside has no menu, but its parent has one. This gives the middle step of the
    // search: control, then parent, then window.
    auto *panel = new QWidget(&form);
    form.layout()->addWidget(panel);
    new QVBoxLayout(panel);
    addEdit(panel, QStringLiteral("e3"));
    auto *panelMenu = new ui::PopupMenu(QStringLiteral("PopupMenu4"), &form);
    panelMenu->addItem(QStringLiteral("Panel1"), QStringLiteral("Painel"), QKeySequence(Qt::Key_Return),
                       logger("panel Enter"));
    ui::setPopupMenu(panel, panelMenu);

    QLineEdit *e4 = addEdit(&form, QStringLiteral("e4"));
    auto *m4 = new ui::PopupMenu(QStringLiteral("PopupMenu5"), &form);
    m4->addItem(QStringLiteral("Off1"), QStringLiteral("Desligado"), QKeySequence(Qt::Key_Return), logger("e4 Enter"))
        ->setEnabled(false);
    ui::setPopupMenu(e4, m4);

    // The search goes down through nested widgets, so it also finds e3 inside the panel.
    auto *target = form.findChild<QLineEdit *>(control);
    QVERIFY(target);
    ui::events(target).OnKeyPress = [&log](QObject *, QChar &k) { log << QStringLiteral("control ") + k; };
    QVERIFY(activate(&form));
    target->setFocus();
    // Drops whatever showing and focusing the window may have logged, leaving only the traces of
    // the one key below.
    log.clear();
    // Keypad Enter has its own key code and normally carries the keypad modifier. Both must match
    // a shortcut that was declared as plain Return.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(log, expected);
}

void TestUi::rightClickOpensTheNearestMenu()
{
    QStringList log;
    ui::Form form;
    new QVBoxLayout(&form);
    auto *formMenu = new ui::PopupMenu(QStringLiteral("PopupMenu1"), &form);
    formMenu->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                      [&](QObject *) { log << QStringLiteral("Sair1"); });
    form.setPopupMenu(formMenu);
    QLineEdit *e1 = addEdit(&form, QStringLiteral("e1"));
    auto *m1 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), &form);
    ui::MenuItem *item = m1->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_Return), [&](QObject *s) { log << s->objectName(); });
    ui::setPopupMenu(e1, m1);
    auto *label = new QLabel(QStringLiteral("Rótulo"), &form);
    form.layout()->addWidget(label);
    QVERIFY(activate(&form));

    // Sends the context menu event straight to the widget, with the same point in local and screen
    // coordinates, so the test does not depend on how a platform turns a right click into that
    // event.
    auto rightClick = [](QWidget *w) {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(w, &ev);
    };
    rightClick(e1);
    QTRY_COMPARE(QApplication::activePopupWidget(), m1);
    QVERIFY(item->shortcut() == QKeySequence(Qt::Key_Return)); // shown in the menu
    // The item is made the active one first, so Return picks it from the open menu. The log then
    // gets the name of the sender, which shows that the item itself is passed to its handler.
    m1->setActiveAction(item);
    QTest::keyClick(m1, Qt::Key_Return);
    QTRY_VERIFY(!m1->isVisible());
    QCOMPARE(log, QStringList{QStringLiteral("Localizar1")});

    // A control without a menu of its own shows the window's.
    rightClick(label);
    QTRY_COMPARE(QApplication::activePopupWidget(), formMenu);
    // Esc in the open menu closes it; it is not the item's shortcut there.
    QTest::keyClick(formMenu, Qt::Key_Escape);
    QTRY_VERIFY(!formMenu->isVisible());
    // The window's menu has an item with Esc as its shortcut. The log still holds only the earlier
    // entry, so closing the menu did not trigger "Sair1".
    QCOMPARE(log, QStringList{QStringLiteral("Localizar1")});
}

void TestUi::showModalReturnsTheModalResult()
{
    ui::Form form;
    new QVBoxLayout(&form);
    addEdit(&form, QStringLiteral("e"));
    // The timer is started before the blocking call and fires within its loop. Closing the window
    // without setting a result counts as cancel.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    QCOMPARE(form.ShowModal(), int(ui::mrCancel));
    QTimer::singleShot(0, &form, [&] { form.setModalResult(ui::mrYes); });
    // The same form is shown a second time. The cancel from the first round must not linger, and
    // the form is hidden once the call returns.
    QCOMPARE(form.ShowModal(), int(ui::mrYes));
    QCOMPARE(form.modalResult(), int(ui::mrYes));
    QVERIFY(!form.isVisible());
}

// ---------------------------------------------------------------- long queries

// A long query shows a window with its time and a "Cancelar" button; the
// button or Esc stops the server's work at once, the action ends silently,
// the cursor comes back and the connection answers the next statement.
void TestUi::longQueryCanBeCancelled_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Esc") << true;
}

void TestUi::longQueryCanBeCancelled()
{
    QFETCH(bool, byEsc);
    // The demo data puts 600 rows into lote_entrada, as the last check confirms. Joined with
    // itself three times, this makes 600 x 600 x 600 = 216 million combinations.
    server = std::make_unique<testing::TestServer>(testing::ServerSetup().named(kAlias).withDemoData(600, 1));
    ui::Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    db::Query q;
    q.setDatabaseName(kAlias);
    // Hundreds of millions of combinations: minutes of work unless stopped.
    q.setSqlText(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada a, korva_pcp.lote_entrada b, "
                                "korva_pcp.lote_entrada c WHERE a.peso + b.peso > c.peso"));
    QString shown;
    QElapsedTimer clock;
    clock.start();
    bool aborted = false;
    {
        // The inner block sets the life of the watch: the override cursor is there while it exists
        // and must be gone after it is destroyed. The timer is declared after the watch and so
        // stops before the watch goes.
        ui::LongQueryWatch watch(&form, 100);
        QTimer poke;
        // Fires every 50 ms while the query runs, which works only because watch.run() keeps
        // events flowing meanwhile. Until the window is on screen it does nothing and waits for
        // the next tick.
        connect(&poke, &QTimer::timeout, &form, [&] {
            QDialog *w = watch.window();
            if (!w || !w->isVisible()) return;
            // Read before the key or click below, since cancelling may take the window away. The
            // text is checked after the run.
            shown = w->findChild<QLabel *>(QStringLiteral("L_Tempo"))->text();
            // For a person to look at, beside the test program.
            w->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/long_query.png"));
            if (byEsc) QTest::keyClick(w, Qt::Key_Escape);
            else QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_Cancelar")), Qt::LeftButton);
        });
        poke.start(50);
        QVERIFY(QApplication::overrideCursor());
        try {
            // Cancelling comes out of run() as EAbort, the silent exception, which is why the test
            // catches that type alone; another exception would fail the test.
            watch.run([&] { q.open(); });
        } catch (const EAbort &) {
            aborted = true;
        }
        QVERIFY(watch.cancelled());
    }
    QVERIFY(aborted);
    // The limit of 20 seconds lies far below the time the full join takes, so passing it means
    // that the work really was cut short. The message shows the measured time.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(shown.startsWith(QStringLiteral("Consultando o servidor")), qPrintable(shown));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!q.isActive());
    // A new query under the same alias must get its answer, which shows that the cancel left the
    // connection usable.
    db::Query next;
    next.setDatabaseName(kAlias);
    next.setSqlText(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada"));
    next.open();
    QCOMPARE(next.field(0).asInteger(), 600);
}

// ---------------------------------------------------------------- date fields

// The calendar drops down on F4, Alt+Down or its button, on the field's date
// (today when empty); Enter takes the day chosen, Esc leaves the field as it
// was; Ctrl+; types today. The mask still takes typed digits.
void TestUi::dateFieldCalendar_data()
{
    QTest::addColumn<QString>("opening"); // how the calendar is opened; "none": no calendar
    QTest::addColumn<QString>("before");  // the field's text
    QTest::addColumn<int>("key");         // pressed in the calendar (or the field)
    QTest::addColumn<QDate>("expected");  // the field's date afterwards; invalid: empty
    const QDate today = QDate::currentDate();
    // Right moves one day on, from 10 to 11 March.
    QTest::newRow("F4, next day") << "F4"
                                  << "10/03/2026" << int(Qt::Key_Right) << QDate(2026, 3, 11);
    // Down moves one row in the month view, which is seven days: from 10 to 17 March.
    QTest::newRow("Alt+Down, a week on") << "AltDown"
                                         << "10/03/2026" << int(Qt::Key_Down) << QDate(2026, 3, 17);
    // A key of 0 means that no key is pressed in the calendar; its "today" button is clicked
    // instead.
    QTest::newRow("button, empty field, today") << "button"
                                                << "" << 0 << today;
    QTest::newRow("F4, Esc keeps the date") << "F4"
                                            << "10/03/2026" << int(Qt::Key_Escape) << QDate(2026, 3, 10);
    QTest::newRow("Ctrl+; types today") << "none"
                                        << "" << 0 << today;
}

void TestUi::dateFieldCalendar()
{
    QFETCH(QString, opening);
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QDate, expected);
    ui::Form form;
    new QVBoxLayout(&form);
    auto *field = new ui::DateEdit(QStringLiteral("dtTeste"), &form);
    form.layout()->addWidget(field);
    addEdit(&form, QStringLiteral("outro"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    field->setFocus();
    // The mask supplies the slashes, so only the digits are typed: "10/03/2026" goes in as
    // "10032026".
    if (before.isEmpty()) field->clear();
    else QTest::keyClicks(field, QString(before).remove(u'/'));
    // An empty field still shows the separators of its mask, so its text is "//" and not an empty
    // string.
    QCOMPARE(field->text(), before.isEmpty() ? QStringLiteral("//") : before);

    if (opening == u"none") {
        QTest::keyClick(field, Qt::Key_Semicolon, Qt::ControlModifier);
    } else {
        if (opening == u"F4") QTest::keyClick(field, Qt::Key_F4);
        else if (opening == u"AltDown") QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
        else field->actions().first()->trigger();
        QWidget *popup = field->calendarPopup();
        QVERIFY(popup && popup->isVisible());
        // The calendar is found by object name inside the popup. It must open on the field's date,
        // or on today when the field is empty, because the arrow keys below count from there.
        auto *calendar = popup->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        QCOMPARE(calendar->selectedDate(),
                 before.isEmpty() ? QDate::currentDate() : QDate::fromString(before, QStringLiteral("dd/MM/yyyy")));
        popup->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/date_calendar.png"));
        if (key) {
            // The calendar may hand its focus to an inner view, and keys must go where the focus
            // is. The calendar itself is the fallback when no child has it.
            QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key(key));
            if (key != Qt::Key_Escape)
                QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
        } else {
            QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("today")), Qt::LeftButton);
        }
        // Waits for the field to let go of the popup, which may take a pass of the event loop,
        // before the date is read.
        QTRY_VERIFY(!field->calendarPopup());
    }
    // The field's date is optional. An empty field is turned into an invalid QDate, which the data
    // table uses for "empty".
    QCOMPARE(field->date() ? field->date()->toQDateTime().date() : QDate(), expected);
}

// ---------------------------------------------------------------- unattended runs

// A window that would wait for a person is shut at once and recorded; the
// run's own window, its children and progress windows are left alone.
void TestUi::unattendedRunsShutWindowsThatWait_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("waits");
    QTest::newRow("a modal dialog") << "modal" << true;
    QTest::newRow("a modeless window") << "modeless" << true;
    QTest::newRow("the run's own window") << "allowed" << false;
    QTest::newRow("a progress window") << "informational" << false;
}

void TestUi::unattendedRunsShutWindowsThatWait()
{
    QFETCH(QString, window);
    QFETCH(bool, waits);
    // The watch is a single shared object, so its list is cleared at the start and again at the
    // end. Otherwise requests from one data row would appear in the next.
    ui::UnattendedWatch &watch = ui::UnattendedWatch::instance();
    watch.clear();
    ui::Form own;
    // The window passed here is the run's own and is exempt from being shut.
    watch.watchWindows(&own);
    QDialog other;
    other.setWindowTitle(QStringLiteral("Visualização"));
    QDialog *shown = window == u"allowed" ? &own : &other;
    // A dynamic property on the window marks it as one that only informs, so the watch needs no
    // special class for progress windows.
    if (window == u"informational") other.setProperty("korvaInformational", true);
    // A window left open is closed by the test, after the check has had its chance.
    QTimer::singleShot(200, shown, [shown] { shown->reject(); });
    // The fallback timer above would also make exec() return Rejected. What tells the two apart is
    // the recorded request compared further down.
    if (window == u"modal") {
        QCOMPARE(other.exec(), int(QDialog::Rejected)); // returns: nobody had to answer
    } else {
        shown->show();
        // 50 ms is well before the fallback at 200 ms, so a window that is hidden by now was shut
        // by the watch and not by the test.
        QTest::qWait(50);
        QCOMPARE(shown->isVisible(), !waits);
    }
    watch.stopWatching();
    using Request = ui::UnattendedRequest;
    // A window that was shut is recorded once, with its kind and title. A window left alone must
    // leave no trace.
    const QList<Request> expected =
        waits ? QList<Request>{{Request::Kind::Window, QStringLiteral("Visualização")}} : QList<Request>();
    QCOMPARE(watch.requests(), expected);
    watch.clear();
}

void TestUi::unattendedDialogsNeedingAPersonAreRefused()
{
    ui::UnattendedWatch &watch = ui::UnattendedWatch::instance();
    watch.clear();
    // Called directly and not installed in the dialog service, so the answers checked here are its
    // own.
    ui::UnattendedResponder unattended;
    QPrinter printer;
    QVERIFY(!unattended.print(printer, nullptr));
    // The empty name is what a caller sees when a person cancels the save dialog, so refusing
    // needs no new case in the callers.
    QCOMPARE(unattended.saveFile({QStringLiteral("Salvar relatório"), QStringLiteral("r.pdf"), QString(), QString()},
                                 nullptr),
             QString());
    // A message box is answered with its default button.
    QCOMPARE(unattended.message({ui::MessageKind::Confirmation,
                                 QString(),
                                 QStringLiteral("Continuar?"),
                                 {ui::DialogButton::Yes, ui::DialogButton::No},
                                 ui::DialogButton::No},
                                nullptr),
             ui::DialogButton::No);
    using Request = ui::UnattendedRequest;
    // Print and save are both listed, in the order they were asked. The message box is missing
    // from the list because its default button answered it.
    QCOMPARE(watch.requests(), (QList<Request>{{Request::Kind::PrintDialog, QString()},
                                               {Request::Kind::SaveDialog, QStringLiteral("Salvar relatório")}}));
    watch.clear();
}

// ---------------------------------------------------------------- data grid

void TestUi::openGridServer()
{
    server = std::make_unique<testing::TestServer>(testing::ServerSetup().named(kAlias).run(
        {QStringLiteral("CREATE TABLE T_GRADE (ID NUMBER, NOME VARCHAR2(30), PESO NUMBER)"),
         QStringLiteral("INSERT INTO T_GRADE (ID, NOME, PESO) VALUES (1, 'Alcatra', 12.5)"),
         QStringLiteral("INSERT INTO T_GRADE (ID, NOME, PESO) VALUES (2, 'Picanha', 1234.5)"),
         QStringLiteral("INSERT INTO T_GRADE (ID, NOME, PESO) VALUES (3, 'São João', -3)")}));
}

void TestUi::gridModelOverQuery()
{
    openGridServer();
    auto q = gridQuery();
    ui::DBGrid grid(QStringLiteral("DBGrid1"));
    // The query is attached while still closed. The model must then be empty, and fill when the
    // query opens, without a second setQuery().
    grid.setQuery(q.get());
    QAbstractItemModelTester tester(grid.queryModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModel *m = grid.queryModel();
    QCOMPARE(m->rowCount(), 0);

    q->open();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 3);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("PESO"));
    QCOMPARE(m->data(m->index(2, 1)).toString(), QStringLiteral("São João"));
    // Without a format the number shows a decimal comma and no grouping. With "#,0.00" the same
    // 1234.5 becomes "1.234,50", and the model picks up the new format without a reopen.
    QCOMPARE(m->data(m->index(1, 2)).toString(), QStringLiteral("1234,5"));
    q->field(2).setDisplayFormat(QStringLiteral("#,0.00"));
    QCOMPARE(m->data(m->index(1, 2)).toString(), QStringLiteral("1.234,50"));
    // The mask strips the vertical part of the alignment, so only left against right is compared.
    QCOMPARE(m->data(m->index(1, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(m->data(m->index(1, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    // Columns sized by the fields' display widths (set here by the after-open handler).
    q->close();
    q->setAfterOpen([](db::Query &query) {
        query.field(0).setDisplayWidth(4);
        query.field(1).setDisplayWidth(30);
    });
    q->open();
    // A width of 30 characters becomes 30 average characters plus 4 pixels. The retrying compare
    // allows the columns to be sized a little after open() returns.
    QTRY_COMPARE(grid.columnWidth(1), 30 * grid.fontMetrics().averageCharWidth() + 4);
    QVERIFY2(
        grid.columnWidth(1) > grid.columnWidth(2) && grid.columnWidth(2) > grid.columnWidth(0),
        qPrintable(
            QStringLiteral("%1 %2 %3").arg(grid.columnWidth(0)).arg(grid.columnWidth(1)).arg(grid.columnWidth(2))));
    // A narrow field is never narrower than its title.
    q->close();
    q->setAfterOpen([](db::Query &query) { query.field(0).setDisplayWidth(0); });
    q->open();
    // A display width of 0 would hide the text, so the title sets the lower limit: the width of
    // "ID" in the header font plus 8 pixels.
    QTRY_COMPARE(grid.columnWidth(0),
                 grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("ID")) + 8);
    q->setAfterOpen({});

    q->close();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(m->columnCount(), 0);
    // Two of the three rows have an ID above 1. The model must change its column count as well as
    // its rows when the same query is reopened with other text.
    q->setSqlText(QStringLiteral("SELECT NOME FROM T_GRADE WHERE ID > 1 ORDER BY ID"));
    q->open();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->columnCount(), 1);
    q.reset(); // the query going away empties the grid
    QCOMPARE(m->rowCount(), 0);
}

void TestUi::gridCurrentRowFollowsQuery()
{
    openGridServer();
    auto q = gridQuery();
    ui::Form form;
    auto *grid = addGrid(form, q.get());
    q->open();
    QVERIFY(activate(&form));
    grid->setFocus();
    QCOMPARE(grid->currentIndex().row(), 0);

    // First direction: moving the query moves the grid's current row.
    q->next();
    QCOMPARE(grid->currentIndex().row(), 1);
    q->last();
    QCOMPARE(grid->currentIndex().row(), 2);

    // Second direction: moving in the grid moves the query. Up from row 2 lands on row 1, which is
    // record 2 because records count from one.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(q->recNo(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Picanha"));
    const QModelIndex first = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QCOMPARE(q->recNo(), 1);
    // The click was in column 1, and the selected index follows it. No column is hidden here, so
    // it equals the model's column.
    QCOMPARE(grid->selectedIndex(), 1);
}

void TestUi::gridColumnsAndEvents()
{
    openGridServer();
    auto q = gridQuery();
    ui::Form form;
    auto *grid = addGrid(form, q.get());
    form.resize(500, 300);
    q->open();
    QVERIFY(activate(&form));
    QCOMPARE(grid->fieldCount(), 3);

    // The selected index and column() count visible columns, while currentIndex() counts all
    // columns of the model. With all three visible the two agree; hiding ID makes them differ by
    // one.
    grid->setSelectedIndex(2);
    QCOMPARE(grid->currentIndex().column(), 2);
    grid->setFieldVisible(QStringLiteral("ID"), false);
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->fieldCount(), 2);
    grid->setSelectedIndex(1); // the second visible column is PESO
    QCOMPARE(grid->currentIndex().column(), 2);
    // With ID hidden, visible column 0 is NOME and visible column 1 is PESO, which is still model
    // column 2.
    QCOMPARE(grid->column(1).fieldName, QStringLiteral("PESO"));

    QList<QString> titles;
    grid->OnTitleClick = [&](const ui::GridColumn &c) {
        titles << QStringLiteral("%1 %2").arg(c.index).arg(c.fieldName);
    };
    QHeaderView *header = grid->horizontalHeader();
    // Header sections are numbered like the model's columns, so section 1 is NOME. The handler
    // reports it as index 0, its place among the visible columns.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(titles, QList<QString>{QStringLiteral("0 NOME")});

    int doubleClicks = 0;
    grid->OnDblClick = [&](QObject *sender) {
        QCOMPARE(sender, grid);
        ++doubleClicks;
    };
    // The double click also moves the query to the row under it: row 2 is record 3.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(q->recNo(), 3);

    // A field hidden by the query's after-open handler loses its column too.
    q->close();
    // Runs on each open, before the grid is checked below. The count of 2 means that ID is showing
    // again: hiding it with setFieldVisible() did not outlast the reopen, whereas this handler is
    // applied every time.
    q->setAfterOpen([](db::Query &query) { query.fieldByName(QStringLiteral("PESO")).setVisible(false); });
    q->open();
    QTRY_VERIFY(grid->isColumnHidden(2));
    QCOMPARE(grid->fieldCount(), 2);
}

void TestUi::gridColumnLayout()
{
    openGridServer();
    auto q = gridQuery();
    ui::Form form;
    auto *grid = addGrid(form, q.get());
    form.resize(500, 300);
    // Listed in another order than the query's: the query's order stands.
    grid->setColumnLayout({{QStringLiteral("nome"), QStringLiteral("Descrição"), 120},
                           {QStringLiteral("ID"), QStringLiteral("Código"), 50}});
    // Set before the query opens, like the layout, so both must be kept and applied once the
    // columns exist.
    grid->setTitleAlignment(Qt::AlignCenter);
    q->open();
    QVERIFY(activate(&form));
    QAbstractItemModel *m = grid->model();
    for (int pass = 0; pass < 2; ++pass) { // the layout holds after the query reopens
        QTRY_COMPARE(grid->columnWidth(1), 120);
        QCOMPARE(grid->columnWidth(0), 50);
        // PESO is not in the layout, and a field left out is hidden. "nome" matched NOME, so the
        // names are compared without regard to case.
        QVERIFY(grid->isColumnHidden(2));
        QCOMPARE(grid->fieldCount(), 2);
        QCOMPARE(grid->column(0).fieldName, QStringLiteral("ID"));
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        // Reopening builds the columns anew, and the second pass then repeats the same checks
        // against them.
        q->close();
        q->open();
    }
    QCOMPARE(grid->horizontalHeader()->defaultAlignment(), Qt::Alignment(Qt::AlignCenter));

    // A column without a width takes what the others leave.
    grid->setColumnLayout({{QStringLiteral("ID"), QString(), 40}, {QStringLiteral("PESO"), QString(), 0}});
    // ID takes its 40 pixels and PESO, given with width 0, fills the rest of the viewport. NOME
    // was in the former layout but not in this one, so it is now hidden.
    QTRY_COMPARE(grid->columnWidth(2), grid->viewport()->width() - 40);
    QVERIFY(grid->isColumnHidden(1));
    // The layout gives PESO an empty title, which falls back to the field's name.
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("PESO"));
}

void TestUi::gridFooterCountsRows()
{
    openGridServer();
    auto q = gridQuery();
    ui::Form form;
    auto *grid = addGrid(form, q.get());
    form.resize(400, 300);
    QVERIFY(!grid->isFooterVisible());
    grid->setFooterVisible(true);
    // The text before the number pattern is kept as it is, and the pattern groups thousands: 0
    // gives "Total:0", 3 gives "Total:3" and 2187 gives "Total:2.187". The field name matches in
    // any case.
    grid->footer()->setCount(QStringLiteral("id"), QStringLiteral("Total:,0"));
    QCOMPARE(grid->footer()->text(QStringLiteral("ID")), QStringLiteral("Total:0"));
    q->open();
    QVERIFY(activate(&form));
    QCOMPARE(grid->footer()->text(QStringLiteral("ID")), QStringLiteral("Total:3"));
    QCOMPARE(grid->footer()->text(QStringLiteral("NOME")), QString());
    const QRect area = grid->viewport()->geometry();
    // The footer lies over the lower edge of the viewport and does not shrink it. This is why the
    // rows need extra room at the end of the scroll range.
    QCOMPARE(grid->footer()->geometry().bottom(), area.bottom());
    QCOMPARE(grid->footer()->width(), area.width());

    // 3^7 rows: thousands grouped, and the last row scrolls clear of the footer.
    q->close();
    q->setSqlText(
        QStringLiteral("SELECT a.ID FROM T_GRADE a, T_GRADE b, T_GRADE c, T_GRADE d, T_GRADE e, T_GRADE f, T_GRADE g"));
    q->open();
    QCOMPARE(grid->footer()->text(QStringLiteral("ID")), QStringLiteral("Total:2.187"));
    const int last = grid->model()->rowCount() - 1;
    QApplication::processEvents(); // the view lays its rows out again
    // The height left for rows, since the footer covers the bottom of the viewport. A last row
    // that ends below this line would be hidden behind it.
    const int room = grid->viewport()->height() - grid->footer()->height();
    QScrollBar *bar = grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY2(
        grid->rowViewportPosition(last) + grid->rowHeight(last) <= room,
        qPrintable(
            QStringLiteral("%1 + %2 > %3").arg(grid->rowViewportPosition(last)).arg(grid->rowHeight(last)).arg(room)));
    // Back to the top, so that Ctrl+End has to do the scrolling itself. Scrolling to a row must
    // allow for the footer just as the scroll bar's range does.
    bar->setValue(0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), last);
    QVERIFY(grid->rowViewportPosition(last) >= 0);
    QVERIFY(grid->rowViewportPosition(last) + grid->rowHeight(last) <= room);
    grid->setFooterVisible(false);
    QVERIFY(!grid->footer()->isVisible());
}

void TestUi::gridReadOnlyOrEditable()
{
    openGridServer();
    auto q = gridQuery();
    // Set before open(), as the second half of the test does too. An edit goes into the cache, so
    // without this the query refuses it even when the grid is editable.
    q->setCachedUpdates(true);
    ui::DBGrid grid(QStringLiteral("DBGrid1"));
    grid.setQuery(q.get());
    q->open();
    QAbstractItemModel *m = grid.model();
    const QModelIndex cell = m->index(1, 1);
    QVERIFY(grid.isReadOnly());
    QVERIFY(!(m->flags(cell) & Qt::ItemIsEditable));
    // Read-only is enforced in the model, not just in the view: a direct setData() is turned down.
    // No message is shown for it, as the empty record list further down confirms.
    QVERIFY(!m->setData(cell, QStringLiteral("Maminha")));
    QCOMPARE(m->data(cell).toString(), QStringLiteral("Picanha"));

    grid.setReadOnly(false);
    QVERIFY(m->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(m->setData(cell, QStringLiteral("Maminha")));
    QCOMPARE(m->data(cell).toString(), QStringLiteral("Maminha"));
    // Writing to row 1 makes it the current record, so fieldByName() reads the edited value from
    // record 2.
    QCOMPARE(q->recNo(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Maminha"));
    QVERIFY(responder->records.empty());

    // Without cached updates the query refuses the edit; the error is shown, nothing changes.
    q->close();
    q->setCachedUpdates(false);
    q->open();
    QVERIFY(!m->setData(cell, QStringLiteral("Fraldinha")));
    QCOMPARE(responder->records.size(), std::size_t(1));
    // The earlier "Maminha" was only in the cache and went with the close, so the cell shows the
    // table's "Picanha" again, and the refused "Fraldinha" leaves no trace.
    QCOMPARE(m->data(cell).toString(), QStringLiteral("Picanha"));
}

// Generates main() with a QApplication, which the widgets require. The moc include below belongs
// to it, because TestUi declares Q_OBJECT in a source file and not in a header.
QTEST_MAIN(TestUi)
#include "tst_ui.moc"

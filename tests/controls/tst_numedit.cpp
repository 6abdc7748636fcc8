// TNumEdit through real key, mouse and focus events on the offscreen platform,
// with Brazilian separators (',' decimal, '.' thousands).
#include "ImageChecks.h"
#include "TestSupport.h"
#include "controls/NumEdit.h"
#include "core/FormatSettings.h"
#include "ui/Beep.h"
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace korva;

namespace {

using korva::testing::activate;

// A window with the numeric field and a plain edit after it in tab order.
struct Host {
    // The field and the line edit are children of this member window, so a Host on the stack
    // destroys both when it goes out of scope.
    QWidget window;
    TNumEdit *ned;
    QLineEdit *next;
    // Counts OnExit calls of the field; a refused leave must keep it at 0.
    int exits = 0;
    Host()
    {
        auto *l = new QVBoxLayout(&window);
        ned = new TNumEdit(&window);
        ned->setObjectName(QStringLiteral("nedtPallet"));
        next = new QLineEdit(&window);
        l->addWidget(ned);
        l->addWidget(next);
        window.resize(300, 100);
        // The handler captures this, so it depends on the Host staying where it was built; the
        // QWidget member already rules out copying it.
        ui::events(ned).OnExit = [this](QObject *) { ++exits; };
    }
};

} // namespace

// Slots with a _data twin run once per table row, and each run builds its own field. What outlives
// a run is the beep counter, which init() clears, and the clipboard, so a test that pastes has to
// fill the clipboard itself. Keys go through QTest, and the outcome is read back as text, caret,
// beeps and focus.
class TestNumEdit : public QObject {
    Q_OBJECT
private:
    // Raised by the hook set in initTestCase(), so a refused key can be counted instead of heard.
    int beeps = 0;

private slots:
    void initTestCase()
    {
        // The expected texts are spelled with these separators. When initTestCase() fails, Qt Test
        // runs none of the test slots, so a wrong locale shows up here and not as many puzzling
        // differences.
        QCOMPARE(FormatSettings::global().decimalSeparator, QLatin1Char(','));
        QCOMPARE(FormatSettings::global().thousandSeparator, QLatin1Char('.'));
        ui::setBeepHook([this] { ++beeps; });
    }
    void init() { beeps = 0; }
    // The hook holds this, so it is dropped before the test object goes away.
    void cleanupTestCase() { ui::setBeepHook({}); }

    void defaults();
    void typing_data();
    void typing();
    void decimalsZeroRefusesTheSeparator();
    void reading_data();
    void reading();
    void writingValueAndDecimals();
    void rangeCheckOnLeaving_data();
    void rangeCheckOnLeaving();
    void tooManyDigitsRefusedOnLeaving_data();
    void tooManyDigitsRefusedOnLeaving();
    void focusInAndOut();
    void firstClickSelectsAll();
    void clipboardKeys();
    void centreAlignment();
    void painting_data();
    void painting();
    void screenshot();
};

void TestNumEdit::defaults()
{
    TNumEdit ned;
    QCOMPARE(ned.Alignment(), taRightJustify);
    QCOMPARE(ned.Decimals(), 2);
    QCOMPARE(ned.ShowSeparator(), true);
    // Both limits at 0 mean that no range is checked, as the "no range" row further down shows
    // with 150.
    QCOMPARE(ned.MaxValue(), 0.0);
    QCOMPARE(ned.MinValue(), 0.0);
    QVERIFY(!ned.OnOutOfRange);
    // A new field is empty, not "0,00"; the text is first normalised when the field gains the
    // focus, see focusInAndOut().
    QCOMPARE(ned.text(), QString());
    QCOMPARE(ned.Value(), 0.0);
    // The qualified call asks Qt's own alignment flags, to see that the Alignment property was
    // passed on to the base class.
    QVERIFY(ned.QLineEdit::alignment() & Qt::AlignRight);
}

void TestNumEdit::typing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<bool>("beep");
    // The rows rely on the default of two decimals. At the end of "12,34" a further digit would be
    // a third decimal, so it is refused with a beep and the caret stays.
    QTest::newRow("decimals full, caret at the end") << "12,34" << 5 << 0 << "5"
                                                     << "12,34" << 5 << true;
    // The 5 goes in before the 4, giving "12,354", and the last digit is cut off to keep two
    // decimals: "12,35".
    QTest::newRow("decimals full, caret among them") << "12,34" << 4 << 0 << "5"
                                                     << "12,35" << 5 << false;
    // This row tells inserting from overwriting: "12,934" cut to two decimals gives "12,93", while
    // overwriting the 3 would give "12,94".
    QTest::newRow("just after the comma") << "12,34" << 3 << 0 << "9"
                                          << "12,93" << 4 << false;
    QTest::newRow("backspace at the end") << "12,34" << 5 << 0 << "\b"
                                          << "12,3" << 4 << false;
    QTest::newRow("backspace among the decimals") << "12,34" << 4 << 0 << "\b"
                                                  << "12,4" << 3 << false;
    // The text already has its comma, so the key adds none and moves the caret to index 3, just
    // behind it.
    QTest::newRow("comma jumps past the separator") << "12,34" << 1 << 0 << ","
                                                    << "12,34" << 3 << false;
    // The dot key acts as the decimal separator too, although '.' is the thousands separator here.
    QTest::newRow("dot jumps past the separator") << "12,34" << 1 << 0 << "."
                                                  << "12,34" << 3 << false;
    // A new comma turns "1234" into "1,234", and the digits beyond two decimals are dropped at
    // once: "1,23".
    QTest::newRow("comma cuts to the decimals") << "1234" << 1 << 0 << ","
                                                << "1,23" << 2 << false;
    QTest::newRow("nothing in front of a minus") << "-5" << 0 << 0 << "3"
                                                 << "-5" << 0 << true;
    // The minus key toggles the sign wherever the caret stands. Here the caret is already at 0 and
    // cannot move left with the text.
    QTest::newRow("minus drops the sign") << "-5" << 0 << 0 << "-"
                                          << "5" << 0 << false;
    // The added sign shifts the text by one, so the caret goes from 1 to 2 and still stands behind
    // the 5.
    QTest::newRow("minus adds the sign") << "5" << 1 << 0 << "-"
                                         << "-5" << 2 << false;
    // Zero takes no sign, so "-0" does not arise, and the key is ignored without a beep.
    QTest::newRow("minus leaves zero alone") << "0" << 1 << 0 << "-"
                                             << "0" << 1 << false;
    // With the whole text selected the minus starts a new number instead of toggling the sign,
    // even over the zero that ignores it in the row above.
    QTest::newRow("minus replaces a whole selection") << "0" << 0 << 1 << "-"
                                                      << "-" << 1 << false;
    QTest::newRow("minus into an empty text") << "" << 0 << 0 << "-"
                                              << "-" << 1 << false;
    QTest::newRow("letter") << "12" << 2 << 0 << "A"
                            << "12" << 2 << true;
    // Enter is treated like any other character the field does not accept: a beep and no change.
    QTest::newRow("Enter") << "12" << 2 << 0 << "\r"
                           << "12" << 2 << true;
    QTest::newRow("blank") << "12" << 1 << 0 << " "
                           << "12" << 1 << true;
}

void TestNumEdit::typing()
{
    QFETCH(QString, before);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);
    QFETCH(bool, beep);
    Host h;
    QVERIFY(activate(&h.window));
    // The focus has to come before the text. Gaining it rewrites the text from the value, so an
    // empty field becomes "0,00", and that would replace the row's starting text.
    h.ned->setFocus();
    QVERIFY(h.ned->hasFocus());
    h.ned->setText(before);
    // Placed after setText(), which leaves the caret at the end of the new text. An unselected row
    // gives just a caret position.
    if (selLength > 0) h.ned->setSelection(selStart, selLength);
    else h.ned->setCursorPosition(selStart);
    // Cleared again so that the single key below is what gets counted.
    beeps = 0;

    // The table writes Backspace and Enter as control characters; they are sent as real key codes,
    // the rest as plain characters.
    if (key == QLatin1String("\b")) QTest::keyClick(h.ned, Qt::Key_Backspace);
    else if (key == QLatin1String("\r")) QTest::keyClick(h.ned, Qt::Key_Return);
    else QTest::keyClick(h.ned, key.at(0).toLatin1());

    QCOMPARE(h.ned->text(), after);
    QCOMPARE(h.ned->cursorPosition(), caretAfter);
    QCOMPARE(beeps, beep ? 1 : 0);
    // A minus without digits is a legal state while typing and has to read as 0.
    if (after == QLatin1String("-")) QCOMPARE(h.ned->Value(), 0.0);
}

void TestNumEdit::decimalsZeroRefusesTheSeparator()
{
    Host h;
    h.ned->setDecimals(0);
    QVERIFY(activate(&h.window));
    h.ned->setFocus();
    h.ned->setText(QStringLiteral("12"));
    h.ned->setCursorPosition(2);
    QTest::keyClick(h.ned, ',');
    QTest::keyClick(h.ned, '.');
    QCOMPARE(h.ned->text(), QStringLiteral("12"));
    // One beep for each refused key. With no decimals neither ',' nor '.' has a place in the text,
    // but the digit after them still goes in silently.
    QCOMPARE(beeps, 2);
    QTest::keyClick(h.ned, '3');
    QCOMPARE(h.ned->text(), QStringLiteral("123"));
    QCOMPARE(beeps, 2);
}

void TestNumEdit::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("grouped") << "1.234,56" << 1234.56;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // A missing integer part counts as 0, so ",5" reads as 0.5.
    QTest::newRow("leading comma") << ",5" << 0.5;
    // Only the first comma separates the decimals. The second is passed over and its digits go on:
    // "1,2,3" gives 1 and then 23 hundredths, 1.23.
    QTest::newRow("second comma skipped") << "1,2,3" << 1.23;
    QTest::newRow("negative") << "-12,5" << -12.5;
    // The sign counts at the front only; inside the number the minus is skipped and the digits
    // join up to 123.
    QTest::newRow("inner minus has no effect") << "12-3" << 123.0;
    QTest::newRow("no digits") << "abc" << 0.0;
    QTest::newRow("trailing comma") << "12," << 12.0;
}

void TestNumEdit::reading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    TNumEdit ned;
    ned.setText(text);
    QCOMPARE(ned.Value(), value);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit is tested as well. It catches a "-"
    // that would read as negative zero.
    QVERIFY(!std::signbit(ned.Value()) || value < 0);
}

void TestNumEdit::writingValueAndDecimals()
{
    TNumEdit ned;
    ned.setValue(2.345);
    QCOMPARE(ned.text(), QStringLiteral("2,35")); // ties away from zero
    // The new rounding starts from the text, not from the number first written: "2,35" gives
    // "2,4", whereas 2.345 rounded straight to one decimal would be 2,3. Reducing the decimals
    // therefore loses digits for good.
    ned.setDecimals(1);
    QCOMPARE(ned.text(), QStringLiteral("2,4"));
    ned.setDecimals(0);
    QCOMPARE(ned.text(), QStringLiteral("2"));
    ned.setDecimals(2);
    ned.setValue(-1234.5);
    // The edited text has no thousands separators; they appear in DisplayText() alone, which is
    // what an unfocused field paints.
    QCOMPARE(ned.text(), QStringLiteral("-1234,50"));
    QCOMPARE(ned.DisplayText(), QStringLiteral("-1.234,50"));
    ned.setAlignment(taCenter);
    QVERIFY(ned.QLineEdit::alignment() & Qt::AlignHCenter);

    // Focused, a written value is selected whole.
    Host h;
    QVERIFY(activate(&h.window));
    h.ned->setFocus();
    h.ned->setValue(7);
    // With the whole value selected, the next digit typed replaces it.
    QCOMPARE(h.ned->selectedText(), QStringLiteral("7,00"));
}

void TestNumEdit::rangeCheckOnLeaving_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("withHandler");
    // The limits themselves belong to the range, so 1 and 99 pass and 150 does not.
    QTest::newRow("150 above 1..99") << 1.0 << 99.0 << "150" << false << false;
    QTest::newRow("99 inside 1..99") << 1.0 << 99.0 << "99" << true << false;
    QTest::newRow("1 inside 1..99") << 1.0 << 99.0 << "1" << true << false;
    // With a handler set, the field calls it and does not beep, but the focus is held back all the
    // same.
    QTest::newRow("0 below 1..99, OnOutOfRange") << 1.0 << 99.0 << "0" << false << true;
    // A limit of 0 is a real one as long as the other limit is not 0 too: with -10..0 the value 5
    // is refused.
    QTest::newRow("5 outside -10..0") << -10.0 << 0.0 << "5" << false << false;
    QTest::newRow("-10 inside -10..0") << -10.0 << 0.0 << "-10" << true << false;
    QTest::newRow("0 inside -10..0") << -10.0 << 0.0 << "0" << true << false;
    QTest::newRow("-11 outside -10..0") << -10.0 << 0.0 << "-11" << false << false;
    // Both limits at 0 switch the check off.
    QTest::newRow("no range") << 0.0 << 0.0 << "150" << true << false;
}

void TestNumEdit::rangeCheckOnLeaving()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QFETCH(bool, withHandler);
    Host h;
    h.ned->setMinValue(minValue);
    h.ned->setMaxValue(maxValue);
    QList<QObject *> outOfRange;
    if (withHandler) h.ned->OnOutOfRange = [&](QObject *sender) { outOfRange << sender; };
    QVERIFY(activate(&h.window));
    h.ned->setFocus();
    h.ned->setText(text);
    beeps = 0;

    // Tab is what tries to leave; the range is judged at this moment, not while the text is being
    // entered.
    QTest::keyClick(h.ned, Qt::Key_Tab);
    if (passes) {
        QCOMPARE(QApplication::focusWidget(), h.next);
        QCOMPARE(h.exits, 1);
        QCOMPARE(beeps, 0);
        QVERIFY(outOfRange.isEmpty());
    } else {
        QCOMPARE(QApplication::focusWidget(), h.ned);
        // A refused leave does not count as an exit, so OnExit stays silent.
        QCOMPARE(h.exits, 0);
        QCOMPARE(h.ned->text(), text);
        // The bad value is kept and selected whole, which is why the 9 typed below replaces it
        // instead of being added to it.
        QCOMPARE(h.ned->selectedText(), text);
        QCOMPARE(beeps, withHandler ? 0 : 1);
        // The handler runs exactly once and gets the field itself as sender.
        QCOMPARE(outOfRange, withHandler ? QList<QObject *>{h.ned} : QList<QObject *>{});
        // Typing goes on in the field.
        QTest::keyClick(h.ned, '9');
        QCOMPARE(h.ned->text(), QStringLiteral("9"));
    }
}

void TestNumEdit::tooManyDigitsRefusedOnLeaving_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("passes");
    // Far more digits than a double can hold exactly; the limit is 15.
    QTest::newRow("400 digits") << QString(400, u'7') << false;
    QTest::newRow("16 digits") << QStringLiteral("1234567890123456") << false;
    // Digits on both sides of the comma are added up: 10 + 6 = 16, one too many, even though the
    // field shows no decimals.
    QTest::newRow("16 with decimals") << QStringLiteral("1234567890,123456") << false;
    QTest::newRow("15 digits") << QStringLiteral("123456789012345") << true;
    // Zeros in front do not count towards the limit, so this long text is simply 42.
    QTest::newRow("leading zeros") << QStringLiteral("00000000000000000042") << true;
}

// A value longer than the field keeps, pasted in, is refused on leaving with
// a warning and kept as pasted: never read as 0 ("all" in a code filter).
void TestNumEdit::tooManyDigitsRefusedOnLeaving()
{
    QFETCH(QString, pasted);
    QFETCH(bool, passes);
    // The responder records the messages instead of showing them, so the warning cannot block the
    // test.
    auto responder = std::make_shared<ui::ScriptedResponder>();
    ui::DialogService::instance().setResponder(responder);
    Host h;
    h.ned->setDecimals(0);
    QVERIFY(activate(&h.window));
    h.ned->setFocus();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(h.ned, Qt::Key_V, Qt::ControlModifier);
    const QString text = h.ned->text();
    // The end of the pasted text must have arrived uncut before the field's text can serve as the
    // reference for "unchanged" below.
    QVERIFY(text.contains(pasted.right(10)));
    QTest::keyClick(h.ned, Qt::Key_Tab);
    // Taken out before the checks on the outcome, since a failing one returns from the function.
    // The local pointer keeps the records readable.
    ui::DialogService::instance().setResponder(nullptr);
    if (passes) {
        QCOMPARE(QApplication::focusWidget(), h.next);
        QCOMPARE(h.exits, 1);
        QVERIFY(responder->records.empty());
        return;
    }
    QCOMPARE(QApplication::focusWidget(), h.ned);
    QCOMPARE(h.exits, 0);
    QCOMPARE(h.ned->text(), text);
    QCOMPARE(int(responder->records.size()), 1);
    QCOMPARE(responder->records[0].kind, QStringLiteral("warning"));
    // The warning has to tell the user the limit of 15 digits.
    QVERIFY2(responder->records[0].text.contains(QStringLiteral("15")), qPrintable(responder->records[0].text));
}

void TestNumEdit::focusInAndOut()
{
    Host h;
    QVERIFY(activate(&h.window));
    // The field comes first in the tab order, so activating the window gives it the focus without
    // a setFocus().
    QCOMPARE(QApplication::focusWidget(), h.ned);
    QCOMPARE(h.ned->text(), QStringLiteral("0,00")); // normalised as it got the focus
    QCOMPARE(h.ned->selectedText(), QStringLiteral("0,00"));
    QTest::keyClicks(h.ned, QStringLiteral("1234,5"));
    QCOMPARE(h.ned->text(), QStringLiteral("1234,5"));

    QTest::keyClick(h.ned, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h.next);
    // Leaving does not touch the text: it stays "1234,5" as typed, and only the painted form gets
    // grouping and the second decimal.
    QCOMPARE(h.ned->text(), QStringLiteral("1234,5"));
    QCOMPARE(h.ned->DisplayText(), QStringLiteral("1.234,50"));

    QTest::keyClick(h.next, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), h.ned);
    // Coming back rewrites the text from its value with two decimals, still without the thousands
    // separator, and selects it.
    QCOMPARE(h.ned->text(), QStringLiteral("1234,50"));
    QCOMPARE(h.ned->selectedText(), QStringLiteral("1234,50"));
}

void TestNumEdit::firstClickSelectsAll()
{
    Host h;
    h.ned->setValue(12.5);
    QVERIFY(activate(&h.window));
    // The focus is put elsewhere first, so that the click itself brings it to the field.
    h.next->setFocus();
    const QPoint inside(8, h.ned->height() / 2);
    QTest::mouseClick(h.ned, Qt::LeftButton, {}, inside);
    QVERIFY(h.ned->hasFocus());
    QCOMPARE(h.ned->selectedText(), QStringLiteral("12,50"));
    QTest::mouseClick(h.ned, Qt::LeftButton, {}, inside);
    // Once the field has the focus, a click places the caret as usual and the selection is gone.
    QVERIFY(!h.ned->hasSelectedText());
}

void TestNumEdit::clipboardKeys()
{
    Host h;
    QVERIFY(activate(&h.window));
    h.ned->setFocus();
    h.ned->setText(QStringLiteral("12,34"));
    h.ned->selectAll();
    QTest::keyClick(h.ned, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12,34"));

    // A paste goes in as it is, decimals or not; the value reading copes and
    // the next focus gain rewrites the text.
    QApplication::clipboard()->setText(QStringLiteral("5,678"));
    // At this place a typed digit would be refused because the decimals are full; the paste is let
    // in without a beep.
    h.ned->setCursorPosition(5);
    QTest::keyClick(h.ned, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.ned->text(), QStringLiteral("12,345,678"));
    // The text now has two commas and the second is skipped: 12 and the decimals 345678.
    QCOMPARE(h.ned->Value(), 12.345678);
    QCOMPARE(beeps, 0);

    // Nothing goes in front of a minus sign, not even a paste.
    h.ned->setText(QStringLiteral("-5"));
    h.ned->setCursorPosition(0);
    // The clipboard still holds "5,678" from above.
    QTest::keyClick(h.ned, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.ned->text(), QStringLiteral("-5"));
    // This is the first beep of the test: the earlier paste made none and init() had cleared the
    // counter.
    QCOMPARE(beeps, 1);

    // Selects the 5 alone, so the cut leaves a lone minus, which the field accepts.
    h.ned->setSelection(1, 1);
    QTest::keyClick(h.ned, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(h.ned->text(), QStringLiteral("-"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5"));
}

void TestNumEdit::centreAlignment()
{
    // Centred text starts at (34 - 14) / 2 = 10; the margin of 2 plays no part.
    QCOMPARE(TNumEdit::textX(taCenter, 0, 34, 14, 2), 10);
    // Text wider than its space starts left of it: (10 - 15) / 2 is -2 in C++ integer division,
    // where rounding down would give -3.
    QCOMPARE(TNumEdit::textX(taCenter, 0, 10, 15, 2), -2); // halved toward zero
    QCOMPARE(TNumEdit::textX(taLeftJustify, 0, 34, 14, 2), 2);
    // 34 - 14 - 2 - 1 = 17, the same sum that painting() uses for its right edge.
    QCOMPARE(TNumEdit::textX(taRightJustify, 0, 34, 14, 2), 17);

    // A borderless control 34 pixels wide places its text the same way.
    TNumEdit ned;
    // Without a frame the full 34 pixels are there for the text, so the position can be computed
    // from the width alone.
    ned.setFrame(false);
    ned.setAlignment(taCenter);
    ned.setDecimals(0);
    ned.setValue(7);
    ned.setFixedWidth(34);
    const int w = ned.fontMetrics().horizontalAdvance(ned.DisplayText());
    QCOMPARE(ned.paintedTextOrigin(), QPoint((34 - w) / 2, 0));
}

void TestNumEdit::painting_data()
{
    QTest::addColumn<bool>("showSeparator");
    QTest::addColumn<QString>("painted");
    QTest::newRow("with separators") << true << "1.234,50";
    QTest::newRow("without separators") << false << "1234,50";
}

void TestNumEdit::painting()
{
    QFETCH(bool, showSeparator);
    QFETCH(QString, painted);
    TNumEdit ned;
    ned.setFrame(false);
    ned.resize(120, 24);
    ned.setValue(1234.5);
    ned.setShowSeparator(showSeparator);
    QCOMPARE(ned.text(), QStringLiteral("1234,50"));
    QCOMPARE(ned.DisplayText(), painted);

    // What the control paints is the formatted value at its computed place.
    const QImage actual = ned.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(actual.size(), QImage::Format_RGB32);
    // With the ratio copied, the painter below works in the same logical coordinates as the
    // control on a scaled display too.
    expected.setDevicePixelRatio(actual.devicePixelRatio());
    expected.fill(ned.palette().color(QPalette::Base));
    {
        QPainter p(&expected);
        p.setFont(ned.font());
        p.setPen(ned.palette().color(QPalette::Text));
        const QPoint o = ned.paintedTextOrigin();
        // drawText() takes the baseline while the origin is the top of the text, hence the ascent.
        p.drawText(o.x(), o.y() + ned.fontMetrics().ascent(), painted);
    }
    // An exact comparison of pixels: the same font, pen, background and position are needed, and a
    // drawn border or caret would fail it.
    QVERIFY(actual == expected);
    const int right = 120 - ned.fontMetrics().horizontalAdvance(painted) - 2 - 1; // edit margin 2, no border
    QCOMPARE(ned.paintedTextOrigin().x(), right);
}

void TestNumEdit::screenshot()
{
    QWidget sheet;
    auto *grid = new QGridLayout(&sheet);
    // The order matters twice: it gives the columns of the sheet and, through i / 3, the alignment
    // of each field in the checks at the end.
    const struct {
        TAlignment a;
        const char *name;
    } alignments[] = {{taRightJustify, "direita"}, {taLeftJustify, "esquerda"}, {taCenter, "centro"}};
    grid->addWidget(new QLabel(QStringLiteral("com separador")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("sem separador")), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("negativo, 3 decimais")), 3, 0);
    QList<TNumEdit *> edits;
    for (int c = 0; c < 3; ++c) {
        grid->addWidget(new QLabel(QString::fromLatin1(alignments[c].name)), 0, c + 1);
        for (int r = 0; r < 3; ++r) {
            auto *ned = new TNumEdit(&sheet);
            ned->setFixedSize(130, 24);
            ned->setAlignment(alignments[c].a);
            if (r == 2) {
                ned->setDecimals(3);
                ned->setValue(-9876543.21);
            } else {
                ned->setValue(1234.5);
                ned->setShowSeparator(r == 0);
            }
            grid->addWidget(ned, r + 1, c + 1);
            // Filled column by column, three fields to an alignment: index 5 is column 1, row 2,
            // the negative value aligned left.
            edits << ned;
        }
    }
    sheet.resize(sheet.sizeHint());
    // The sheet is never shown, so its fields have no focus and paint their formatted text.
    for (TNumEdit *e : edits) QVERIFY(!e->hasFocus());
    const QImage shot = sheet.grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/numedit_unfocused.png");
    QVERIFY(shot.save(path));

    // Each value is drawn whole inside its field, against the side it is aligned to.
    for (int i = 0; i < edits.size(); ++i) {
        const TNumEdit *e = edits[i];
        const QRect field = e->geometry();
        // The search area is 2 pixels smaller on each side, so the dark lines of the frame are not
        // taken for text.
        const QRect ink = korva::testing::inkBox(shot, field.adjusted(2, 2, -2, -2), korva::testing::isDark);
        const QByteArray where = QByteArray(alignments[i / 3].name) + ' ' + e->DisplayText().toUtf8();
        QVERIFY2(!ink.isEmpty(), where);
        const int advance = e->fontMetrics().horizontalAdvance(e->DisplayText()); // with the glyphs' side bearings
        // Ink can be a little narrower than the advance, which includes the blank edges of the
        // glyphs. More than 5 pixels less means that part of the value was cut off.
        QVERIFY2(ink.width() <= advance && ink.width() >= advance - 5, where);
        switch (alignments[i / 3].a) {
        // The 8 pixels leave room for frame, margin and side bearing; a value set against the
        // wrong side would miss by far more.
        case taRightJustify: QVERIFY2(field.right() - ink.right() <= 8, where); break;
        case taLeftJustify: QVERIFY2(ink.left() - field.left() <= 8, where); break;
        case taCenter: QVERIFY2(qAbs(ink.center().x() - field.center().x()) <= 3, where); break;
        }
    }
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"

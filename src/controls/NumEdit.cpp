#include "controls/NumEdit.h"
#include "core/Convert.h"
#include "core/FormatSettings.h"
#include "ui/Beep.h"
#include "ui/DialogService.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace korva {

namespace {

constexpr ushort kBackspace = 8;
constexpr ushort kCopy = 3;
constexpr ushort kPaste = 22;
constexpr ushort kCut = 24;

// QLineEdit keeps its text this far from the left of its contents.
constexpr int kEditMargin = 2;

QChar decimalSeparator()
{
    return FormatSettings::global().decimalSeparator;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

Qt::Alignment qtAlignment(TAlignment a)
{
    switch (a) {
    case taLeftJustify: return Qt::AlignLeft | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

QString decimalsPattern(int decimals)
{
    return decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString();
}

} // namespace

TNumEdit::TNumEdit(QWidget *owner) : QLineEdit(owner)
{
    ui::FocusManager::instance();
    QLineEdit::setAlignment(qtAlignment(FAlignment));
    // Every character has to pass the key steps: no input method, no dropped text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
}

TNumEdit::~TNumEdit() = default;

namespace {
// The significant digits a double keeps exactly.
constexpr int kSignificantDigits = 15;
} // namespace

// ---------------------------------------------------------------- properties

void TNumEdit::setAlignment(TAlignment alignment)
{
    if (alignment == FAlignment) return;
    FAlignment = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    FDecimals = static_cast<std::uint8_t>(decimals);
    setText(fixedText(Value()));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == FShowSeparator) return;
    FShowSeparator = on;
    update();
}

void TNumEdit::setCtl3D(bool on)
{
    if (on == FCtl3D) return;
    FCtl3D = on;
    update();
}

double TNumEdit::Value() const
{
    // Digits and the first decimal separator, after a leading "0"; anything
    // else (signs, thousands separators, letters) is skipped.
    const QChar ds = decimalSeparator();
    const QString t = text();
    QString acc = QStringLiteral("0");
    bool hasSeparator = false;
    for (QChar c : t) {
        if (isDigit(c)) {
            acc += c;
        } else if (c == ds && !hasSeparator) {
            acc += c;
            hasSeparator = true;
        }
    }
    const bool negative = acc != QLatin1String("0") && t.startsWith(QLatin1Char('-'));
    if (acc.endsWith(ds)) acc += QLatin1Char('0');
    double v = tryStrToFloat(acc).value_or(0.0);
    if (negative) v = -v;
    return v == 0.0 ? 0.0 : v; // never a negative zero
}

void TNumEdit::setValue(double v)
{
    setText(fixedText(v));
    if (hasFocus()) selectAll();
    update();
}

// Ties round away from zero, as formatFloat rounds.
QString TNumEdit::fixedText(double v) const
{
    return formatFloat(QStringLiteral("0") + decimalsPattern(FDecimals), v);
}

QString TNumEdit::groupedText(double v) const
{
    return formatFloat(QStringLiteral("#,##0") + decimalsPattern(FDecimals), v);
}

QString TNumEdit::DisplayText() const
{
    return FShowSeparator ? groupedText(Value()) : fixedText(Value());
}

// ---------------------------------------------------------------- focus

void TNumEdit::focusEntering()
{
    setText(fixedText(Value()));
    ui::fireEnter(this);
    selectAll();
}

bool TNumEdit::inRange() const
{
    if (FMaxValue == 0 && FMinValue == 0) return true;
    const double v = Value();
    return FMinValue <= v && v <= FMaxValue;
}

bool TNumEdit::fitsTheField() const
{
    int digits = 0;
    bool leading = true;
    for (QChar c : text()) {
        if (!isDigit(c)) continue;
        if (leading && c == QLatin1Char('0')) continue;
        leading = false;
        ++digits;
    }
    return digits <= kSignificantDigits;
}

bool TNumEdit::focusLeaving()
{
    if (!fitsTheField()) {
        // Pasted or typed past what the field holds: said, kept as typed for
        // the user to mend, and the focus stays.
        ui::DialogService::instance().warning(
            QStringLiteral("O valor informado tem algarismos demais para o campo (no máximo %1).")
                .arg(kSignificantDigits),
            this);
        selectAll();
        return false;
    }
    if (inRange()) {
        update();
        ui::fireExit(this);
        return true;
    }
    if (OnOutOfRange) {
        const ui::NotifyEvent handler = OnOutOfRange;
        handler(this);
    } else {
        ui::beep();
    }
    selectAll();
    return false; // the focus model gives the focus back
}

void TNumEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    m_clickFocus = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    const bool firstClick = m_clickFocus;
    m_clickFocus = false;
    QLineEdit::mousePressEvent(e);
    // The click that brings the focus selects everything; later clicks place the caret.
    if (firstClick && e->button() == Qt::LeftButton && hasFocus()) selectAll();
}

// ---------------------------------------------------------------- typing

int TNumEdit::caret() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::allSelected() const
{
    return text().isEmpty() || (hasSelectedText() && selectionStart() == 0 && selectionLength() == text().size());
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    QChar key = ui::keyChar(e);
    if (key.isNull()) { // navigation and editing keys that type nothing
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    filterKey(key);
    if (key.isNull()) return;
    // The clipboard keys. The filter admits them like any other key (so none
    // goes in front of a minus sign); the decimal-places step does not apply:
    // copy and cut do what they do in any edit, and a paste puts the clipboard
    // text in as it is, even when that exceeds the decimals or holds characters
    // the filter would refuse. Reading the value skips such characters and the
    // text is rewritten in fixed form the next time the control gains the focus.
    switch (key.unicode()) {
    case kBackspace:
        if (!isReadOnly()) backspace();
        break;
    case kCopy: copy(); break;
    case kPaste:
        if (!isReadOnly()) paste();
        break;
    case kCut:
        if (!isReadOnly()) cut();
        break;
    default: typeChar(key); break;
    }
}

void TNumEdit::filterKey(QChar &key)
{
    const QChar ds = decimalSeparator();
    const QChar minus = QLatin1Char('-');

    // 1. Filter.
    if (key == QLatin1Char(',') || key == QLatin1Char('.')) key = ds;
    const ushort k = key.unicode();
    const bool known =
        isDigit(key) || key == minus || key == ds || k == kBackspace || k == kCopy || k == kPaste || k == kCut;
    const bool notInFrontOfMinus = !(Value() < 0) || caret() != 0 || hasSelectedText() || key == minus;
    const bool separatorAllowed = !(key == ds && FDecimals == 0);
    if (!known || !notInFrontOfMinus || !separatorAllowed) {
        ui::beep();
        key = QChar();
        return;
    }

    // 2. Minus sign: replaces a whole selection, otherwise toggles the sign.
    if (key == minus) {
        if (allSelected()) return;
        const int oldLength = text().size();
        const int oldCaret = caret();
        const double v = Value();
        if (v > 0) setText(minus + text());
        else if (v < 0) setText(text().mid(1));
        setCursorPosition(std::max(0, oldCaret + int(text().size()) - oldLength));
        key = QChar();
        return;
    }

    // 3. Decimal separator: jump over an existing one, or cut the text so that
    //    at most Decimals characters follow the new one.
    if (key == ds) {
        if (text().contains(ds) && !allSelected()) {
            setCursorPosition(text().indexOf(ds) + 1);
            key = QChar();
            return;
        }
        const int c = caret();
        if (!allSelected() && c + FDecimals < text().size()) {
            setText(text().left(c + FDecimals));
            setCursorPosition(c);
        }
        return;
    }

    // 4. Decimal places: with the decimals full, a digit typed among them
    //    replaces the last one; at the end it is refused.
    if (isDigit(key)) {
        const int p = text().indexOf(ds);
        const int c = caret();
        if (p >= 0 && c > p && !hasSelectedText() && text().size() - p - 1 >= FDecimals) {
            if (c < text().size()) {
                setText(text().left(text().size() - 1));
                setCursorPosition(c);
            } else {
                ui::beep();
                key = QChar();
            }
        }
    }
}

void TNumEdit::typeChar(QChar key)
{
    if (isReadOnly()) return;
    QString candidate = text();
    if (hasSelectedText()) candidate.remove(selectionStart(), selectionLength());
    candidate.insert(caret(), key);
    // No automatic scrolling: the text is limited to what the control shows.
    if (!fits(candidate)) {
        ui::beep();
        return;
    }
    insert(QString(key));
}

bool TNumEdit::fits(const QString &candidate) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    const int available = r.width() - m.left() - m.right() - 2 * kEditMargin;
    return fontMetrics().horizontalAdvance(candidate) <= available;
}

// ---------------------------------------------------------------- painting

int TNumEdit::textX(TAlignment alignment, int rectLeft, int rectRight, int textWidth, int leftMargin)
{
    switch (alignment) {
    case taLeftJustify: return leftMargin;
    case taRightJustify: return rectRight - textWidth - leftMargin - 1;
    default: return (rectLeft + rectRight - textWidth) / 2; // halved toward zero
    }
}

TNumEdit::PaintGeometry TNumEdit::paintGeometry() const
{
    PaintGeometry g;
    if (!hasFrame()) {
        g.client = rect();
        g.origin = g.client.topLeft();
    } else if (FCtl3D) {
        // The style's frame plays the part of the window's client edge.
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        g.client = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
        g.origin = g.client.topLeft();
        g.inset = 1;
        g.stylePanel = true;
    } else {
        g.client = rect();
        g.origin = g.client.topLeft();
        g.client.adjust(1, 1, -1, -1);
        g.inset = 2;
        g.ownFrame = true;
    }
    return g;
}

QPoint TNumEdit::paintedTextOrigin() const
{
    const PaintGeometry g = paintGeometry();
    const int leftMargin = textMargins().left() + kEditMargin + g.inset;
    const QRect r = g.client.translated(-g.origin);
    const int x =
        textX(FAlignment, r.left(), r.left() + r.width(), fontMetrics().horizontalAdvance(DisplayText()), leftMargin);
    return g.origin + QPoint(x, g.inset);
}

void TNumEdit::paintEvent(QPaintEvent *e)
{
    if (hasFocus()) { // the raw text, edited as usual
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    const PaintGeometry g = paintGeometry();
    const QColor fill = palette().color(QPalette::Base);
    if (g.stylePanel) {
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    } else if (g.ownFrame) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.fillRect(g.client, fill);
    p.setClipRect(g.client);
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text));
    const QPoint o = paintedTextOrigin();
    p.drawText(o.x(), o.y() + fontMetrics().ascent(), DisplayText());
}

} // namespace korva

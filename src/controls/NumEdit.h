#pragma once
#include "ui/Focus.h"
#include <QLineEdit>
#include <cstdint>

namespace korva {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A single-line edit for numbers. While it has the focus it shows the number
// as plain text and filters each typed character so that only a well-formed
// number can come about; without the focus it paints the value itself, with a
// fixed number of decimals and optionally thousands separators. Leaving it runs
// the range check, which can keep the focus in the control.
//
// The separators are those of FormatSettings::global(); "," and "." typed by
// the user always mean the decimal separator. The value is not stored: it is
// always read from the text.
//
// Enter and exit events are the control's ui::events() OnEnter / OnExit; the
// window's focus model (ui::FocusManager) calls the processing below.
class TNumEdit : public QLineEdit, public ui::FocusProcessing {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *owner = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const { return FAlignment; }
    // Hides QLineEdit::setAlignment: the alignment is the control's own.
    void setAlignment(TAlignment alignment);
    int Decimals() const { return FDecimals; }
    void setDecimals(int decimals);
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    double Value() const;
    void setValue(double v);
    // Without the 3D look a bordered control draws a plain one-pixel frame.
    bool Ctl3D() const { return FCtl3D; }
    void setCtl3D(bool on);

    // Called with the control as sender when a range check fails (else it beeps).
    ui::NotifyEvent OnOutOfRange;

    // The value as text: exactly Decimals digits after the decimal separator;
    // grouped adds the thousands separators.
    QString fixedText(double v) const;
    QString groupedText(double v) const;
    // The text painted while the control has no focus.
    QString DisplayText() const;
    // Where that text is drawn (left edge, top of the text), in widget coordinates.
    QPoint paintedTextOrigin() const;
    // The horizontal text position in a client rectangle [rectLeft, rectRight).
    static int textX(TAlignment alignment, int rectLeft, int rectRight, int textWidth, int leftMargin);

    void focusEntering() override;
    bool focusLeaving() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    struct PaintGeometry {
        QRect client;  // where the text goes, after any frame
        QPoint origin; // the client area's top-left before any frame of our own
        int inset = 0; // 0 no border, 1 border with 3D look, 2 border without
        bool stylePanel = false;
        bool ownFrame = false;
    };
    PaintGeometry paintGeometry() const;
    // The four steps every typed character passes; a null key is cancelled.
    void filterKey(QChar &key);
    void typeChar(QChar key);
    bool fits(const QString &text) const;
    bool inRange() const;
    // Whether the number typed has no more significant digits than a value
    // of the field keeps exactly: a longer one is refused, never read as 0.
    bool fitsTheField() const;
    int caret() const;
    bool allSelected() const;

    TAlignment FAlignment = taRightJustify;
    std::uint8_t FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool FCtl3D = true;
    bool m_clickFocus = false;
};

} // namespace korva

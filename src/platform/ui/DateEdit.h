#pragma once
#include "core/DateTime.h"
#include "ui/Focus.h"
#include <QLineEdit>
#include <QPointer>
#include <optional>

namespace korva::ui {

// A date field with masked input "dd/mm/yyyy": the user types the digits, the
// separators stand fixed, and the field may stay empty (no date). Leaving it
// with a date that is incomplete or does not exist (31/02/2024, 00/00/0000)
// shows a warning naming the text and keeps the focus, so no impossible date
// ever reaches a query. A calendar drops down from the button at its end, on
// F4 or Alt+Down, as in common date editors; Ctrl+; types today's date.
class DateEdit : public QLineEdit, public FocusProcessing {
    Q_OBJECT
public:
    explicit DateEdit(const QString &name, QWidget *parent = nullptr);

    bool isEmpty() const;
    // The date at midnight; nullopt when the field is empty. Raises
    // korva::EConvertError for an incomplete or impossible date.
    std::optional<DateTime> date() const;
    void setDate(std::optional<DateTime> date);
    // The typed text without the mask's placeholders ("31/02/2024", "12/0").
    QString typedText() const;

    void focusEntering() override;
    bool focusLeaving() override;

    // Drops the calendar down under the field, on the field's date or today.
    void showCalendar();
    QWidget *calendarPopup() const { return m_popup; } // while it is open

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QDate> parse(bool &valid) const;
    QPointer<QWidget> m_popup;
};

} // namespace korva::ui

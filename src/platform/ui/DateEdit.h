#pragma once
#include "core/DateTime.h"
#include "ui/Focus.h"
#include <QLineEdit>
#include <optional>

namespace korva::ui {

// A date field with masked input "dd/mm/yyyy": the user types the digits, the
// separators stand fixed, and the field may stay empty (no date). Leaving it
// with a date that is incomplete or does not exist (31/02/2024, 00/00/0000)
// shows a warning naming the text and keeps the focus, so no impossible date
// ever reaches a query.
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

private:
    std::optional<QDate> parse(bool &valid) const;
};

} // namespace korva::ui

#include "ui/DateEdit.h"
#include "core/Exceptions.h"
#include "ui/DialogService.h"

namespace korva::ui {

namespace {
constexpr auto kMask = "99/99/9999;_";
}

DateEdit::DateEdit(const QString &name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(name);
    setInputMask(QString::fromLatin1(kMask));
    // The mask alone caps the length; a pasted text is filtered by it too.
}

QString DateEdit::typedText() const
{
    QString t = text(); // the mask's blanks are left out, the separators stay
    while (t.endsWith(QLatin1Char('/'))) t.chop(1);
    return t;
}

bool DateEdit::isEmpty() const
{
    for (QChar c : text())
        if (c.isDigit()) return false;
    return true;
}

std::optional<QDate> DateEdit::parse(bool &valid) const
{
    valid = true;
    if (isEmpty()) return std::nullopt;
    const QStringList parts = text().split(QLatin1Char('/'));
    valid = parts.size() == 3 && parts[0].size() == 2 && parts[1].size() == 2 && parts[2].size() == 4;
    if (!valid) return std::nullopt;
    const QDate d(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    valid = d.isValid();
    return valid ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<DateTime> DateEdit::date() const
{
    bool valid = false;
    const std::optional<QDate> d = parse(valid);
    if (!valid) throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(typedText()));
    if (!d) return std::nullopt;
    return DateTime::fromQDate(*d);
}

void DateEdit::setDate(std::optional<DateTime> date)
{
    if (!date) {
        clear();
        return;
    }
    setText(date->toQDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

void DateEdit::focusEntering()
{
    fireEnter(this);
}

bool DateEdit::focusLeaving()
{
    bool valid = false;
    parse(valid);
    if (!valid) {
        DialogService::instance().warning(QStringLiteral("'%1' não é uma data válida.").arg(typedText()), window());
        return false;
    }
    fireExit(this);
    return true;
}

} // namespace korva::ui

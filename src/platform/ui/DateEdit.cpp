/*
 * Edits a date as masked text and converts between that text and a date value. Reading, leaving
 * the field and opening the calendar go through parse(), which tells an empty field from a wrong
 * one by its flag; typing today's date and picking from the calendar go through setDate(). The
 * focus hooks are run from outside through enterControl and exitControl, and the field fires its
 * own enter and exit events from them.
 */
#include "ui/DateEdit.h"
#include "core/Exceptions.h"
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korva::ui {

namespace {

// Each 9 takes a digit and the slashes are fixed; the underscore marks a position not yet filled.
constexpr auto kMask = "99/99/9999;_";

// The locale whose month and day names the calendar shows: the language the
// windows speak.
QLocale calendarLocale()
{
    const LanguageDispatcher *d = LanguageDispatcher::current();
    // Without a dispatcher the number is 1, which like any number but 2 and 3 gives Brazilian
    // Portuguese.
    switch (d ? d->activeLanguage() : 1) {
    case 2: return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

} // namespace

DateEdit::DateEdit(const QString &name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(name);
    setInputMask(QString::fromLatin1(kMask));
    // The mask alone caps the length; a pasted text is filtered by it too.
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    drop->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 is left out of the F4 test, so it goes on to the base class and can still close the
    // window.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if ((event->key() == Qt::Key_F4 && !(event->modifiers() & Qt::AltModifier)) || altDown) {
        showCalendar();
        return;
    }
    if (event->key() == Qt::Key_Semicolon && (event->modifiers() & Qt::ControlModifier)) {
        // A read-only field swallows the shortcut but keeps its text.
        if (!isReadOnly()) setDate(DateTime::fromQDate(QDate::currentDate()));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::showCalendar()
{
    // m_popup turns null by itself once the closed popup is deleted, which lets the calendar open
    // again; until then a second request does nothing.
    if (isReadOnly() || !isEnabled() || m_popup) return;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setLocale(calendarLocale());
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    bool valid = false;
    // An incomplete or impossible text gives no date here, so the calendar starts on today instead
    // of raising an error.
    const std::optional<QDate> current = parse(valid);
    calendar->setSelectedDate(current ? *current : QDate::currentDate());
    const int language = LanguageDispatcher::current() ? LanguageDispatcher::current()->activeLanguage() : 1;
    auto *today = new QPushButton(language == 2   ? QStringLiteral("Hoy")
                                  : language == 3 ? QStringLiteral("Today")
                                                  : QStringLiteral("Hoje"),
                                  popup);
    today->setObjectName(QStringLiteral("today"));
    today->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(calendar);
    layout->addWidget(today, 0, Qt::AlignRight);

    // The connections below use the popup as their context, so this captured pointer is not used
    // after the popup is gone.
    const auto choose = [this, popup](QDate d) {
        setDate(DateTime::fromQDate(d));
        popup->close();
        setFocus(Qt::PopupFocusReason);
    };
    connect(calendar, &QCalendarWidget::activated, popup, choose); // Enter, double click
    connect(calendar, &QCalendarWidget::clicked, popup, choose);
    connect(today, &QPushButton::clicked, popup, [choose] { choose(QDate::currentDate()); });

    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    m_popup = popup;
    popup->show();
    // The focus goes into a Qt::Popup window, which FocusManager::focusChanged ignores, so opening
    // the calendar does not run the field's exit check on a half-typed date.
    calendar->setFocus(Qt::PopupFocusReason);
}

QString DateEdit::typedText() const
{
    // With 12 and 0 typed the text is "12/0/", which the loop cuts to "12/0".
    QString t = text(); // the mask's blanks are left out, the separators stay
    while (t.endsWith(QLatin1Char('/'))) t.chop(1);
    return t;
}

bool DateEdit::isEmpty() const
{
    // An untouched field still holds the separators "//", so the text's own length cannot tell
    // whether it is empty.
    for (QChar c : text())
        if (c.isDigit()) return false;
    return true;
}

std::optional<QDate> DateEdit::parse(bool &valid) const
{
    // No date with valid true means an empty field; no date with valid false means a wrong one.
    // Callers must look at the flag first.
    valid = true;
    if (isEmpty()) return std::nullopt;
    const QStringList parts = text().split(QLatin1Char('/'));
    // A blank left in any part shortens it: "1/02/2024" fails here because its day has one digit.
    // "31/02/2024" passes this test and fails in QDate::isValid below.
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
    // Leading zeros fill the mask exactly: 5 March 2024 becomes "05/03/2024".
    setText(date->toQDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

void DateEdit::focusEntering()
{
    fireEnter(this);
}

bool DateEdit::focusLeaving()
{
    bool valid = false;
    // Just the flag matters here; an empty field counts as valid and may be left.
    parse(valid);
    if (!valid) {
        DialogService::instance().warning(QStringLiteral("'%1' não é uma data válida.").arg(typedText()), window());
        return false;
    }
    // OnExit fires after the check, so its handler can call date() without meeting a conversion
    // error for the text just checked.
    fireExit(this);
    return true;
}

} // namespace korva::ui

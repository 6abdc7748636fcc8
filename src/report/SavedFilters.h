#pragma once
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace korva::report {

// The report's filters by the names korva-host's options give them: a code
// ("camara" → "12"), a date range ("data" → "01/03/2024 31/03/2024"), a
// choice ("tipo-data" → "embalagem") or a flag ("sintetico" → "true"). A
// filter left at its neutral value is absent.
using FilterValues = QMap<QString, QString>;

// Filter sets kept in the user's settings, shared by the report window and
// `korva-host report`: one readable section a named set, "[filtros.NAME]",
// and the last filters each user ran, "[ultimos-filtros.USER]".
class SavedFilters {
public:
    explicit SavedFilters(QSettings &settings) : m_settings(settings) {}

    // Every filter's name, in the order of the panel.
    static const QStringList &options();
    static bool isDateRange(const QString &option);
    static bool isFlag(const QString &option);
    // A set's name is a word of letters, digits, '-' and '_' (it is a section
    // of the file and an argument of the command line).
    static bool isValidName(const QString &name);
    // Whether a value is written as its filter takes it: a company as a whole
    // number of at most nine digits; the other codes of numeric fields and the
    // mix as whole numbers of at most ten digits (what the fields show); a
    // product or a label as printable characters, not all of them invisible;
    // a date range as two real dates, dd/mm/yyyy; the date type as "producao"
    // or "embalagem".
    static bool isWellFormed(const QString &option, const QString &value);
    // Whether a character shows nothing by itself: a blank (U+0020, U+00A0,
    // U+2028, ...), a format character (U+200B, U+2060, U+FEFF, ...) or
    // another one that is drawn as nothing (fillers, variation selectors). A
    // code made only of them looks like an empty field, which means "all".
    static bool isInvisible(char32_t c);
    // Whether a text field can take the character as typed on a keyboard: a
    // printable one, not a control character or a byte that is no text (U+FFFD).
    static bool canBeTyped(char32_t c);

    QStringList names() const;
    bool contains(const QString &name) const;
    FilterValues load(const QString &name) const;
    // Replaces a set of that name. False when the settings cannot be written.
    bool save(const QString &name, const FilterValues &values);

    FilterValues lastRun(const QString &user) const;
    bool saveLastRun(const QString &user, const FilterValues &values);

private:
    FilterValues read(const QString &group) const;
    bool write(const QString &group, const FilterValues &values);

    QSettings &m_settings;
};

} // namespace korva::report

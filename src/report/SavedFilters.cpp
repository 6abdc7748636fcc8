/*
 * Keeps filter sets as sections of a QSettings store and defines how each filter's value must be
 * written. Named sets and last runs differ just in their section prefix and share read() and
 * write(), which go through options() and so ignore keys that are no filter. Loading does not
 * judge the values; isWellFormed does that separately, by the kind of the filter's row. The
 * settings object must stand at its top level between calls, since section names are given from
 * there.
 */
#include "SavedFilters.h"
#include "report/FilterRows.h"
#include <QDate>
#include <QRegularExpression>
#include <algorithm>

namespace korva::report {

namespace {

// Neither prefix begins with the other, so names() can pick out the named sets by prefix without
// listing any last run.
const QString kNamed = QStringLiteral("filtros.");
const QString kLastRun = QStringLiteral("ultimos-filtros.");

// A user's login as a section name: the characters a section may not hold
// are percent-encoded, so that two logins never share a section.
QString userKey(const QString &user)
{
    // Case and outer blanks are folded first, so "ana " and "ANA" are one user. A '/' would open a
    // nested group in QSettings; "DOM/ANA" becomes "DOM%2FANA".
    return QString::fromLatin1(user.trimmed().toUpper().toUtf8().toPercentEncoding("-_"));
}

} // namespace

const QStringList &SavedFilters::options()
{
    // Built once from the row table, so a row added there is saved and loaded with no change here.
    static const QStringList names = [] {
        QStringList out;
        for (const FilterRow &r : filterRows()) out << r.option;
        return out;
    }();
    return names;
}

bool SavedFilters::isDateRange(const QString &option)
{
    const FilterRow *r = findFilterRow(option);
    return r && r->kind == FilterKind::DateRange;
}

bool SavedFilters::isFlag(const QString &option)
{
    const FilterRow *r = findFilterRow(option);
    return r && r->kind == FilterKind::Flag;
}

bool SavedFilters::isValidName(const QString &name)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return word.match(name).hasMatch();
}

bool SavedFilters::isWellFormed(const QString &option, const QString &value)
{
    static const QRegularExpression company(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression code(QStringLiteral("^[0-9]{1,10}$"));
    static const QRegularExpression date(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    const FilterRow *r = findFilterRow(option);
    if (!r) return false;
    switch (r->kind) {
    case FilterKind::Company: return company.match(value).hasMatch();
    case FilterKind::Number: return code.match(value).hasMatch();
    case FilterKind::Text: {
        // Whole code points are judged, as a character beyond U+FFFF would otherwise be seen as
        // two surrogate halves.
        const QList<uint> characters = value.toUcs4();
        // all_of is true for an empty list, so the second test also refuses an empty value.
        return std::all_of(characters.begin(), characters.end(), &canBeTyped)
               && !std::all_of(characters.begin(), characters.end(), &isInvisible);
    }
    case FilterKind::DateRange: {
        const QStringList dates = value.split(u' ', Qt::SkipEmptyParts);
        if (dates.size() != 2) return false;
        // The pattern fixes the digit count and the calendar settles the rest: "31/02/2024" fits
        // the pattern but is no date.
        for (const QString &d : dates)
            if (!date.match(d).hasMatch() || !QDate::fromString(d, QStringLiteral("dd/MM/yyyy")).isValid())
                return false;
        return true;
    }
    case FilterKind::Choice: return r->choices.contains(value);
    case FilterKind::Flag: return true;
    }
    return false;
}

bool SavedFilters::canBeTyped(char32_t c)
{
    return QChar::isPrint(c) && c != QChar::ReplacementCharacter && c <= QChar::LastValidCodePoint;
}

bool SavedFilters::isInvisible(char32_t c)
{
    if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format) return true;
    // Default-ignorable characters of other categories (combining grapheme
    // joiner, Hangul and Khmer fillers, variation selectors), and the blank
    // Braille pattern, which is drawn as a space.
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F)
           || c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0
           || (c >= 0xE0100 && c <= 0xE01EF);
}

QStringList SavedFilters::names() const
{
    QStringList out;
    for (const QString &group : m_settings.childGroups())
        if (group.startsWith(kNamed)) out << group.mid(kNamed.size());
    out.sort(Qt::CaseInsensitive);
    return out;
}

bool SavedFilters::contains(const QString &name) const
{
    return isValidName(name) && m_settings.childGroups().contains(kNamed + name);
}

FilterValues SavedFilters::load(const QString &name) const
{
    // An invalid name gives an empty set, the same result as a name that was never saved.
    return isValidName(name) ? read(kNamed + name) : FilterValues();
}

bool SavedFilters::save(const QString &name, const FilterValues &values)
{
    return isValidName(name) && write(kNamed + name, values);
}

FilterValues SavedFilters::lastRun(const QString &user) const
{
    return read(kLastRun + userKey(user));
}

bool SavedFilters::saveLastRun(const QString &user, const FilterValues &values)
{
    return write(kLastRun + userKey(user), values);
}

FilterValues SavedFilters::read(const QString &group) const
{
    FilterValues values;
    for (const QString &option : options()) {
        const QString key = group + u'/' + option;
        // Skipping absent keys keeps "not given" distinct from a stored empty value, which is
        // inserted and later fails the form check.
        if (!m_settings.contains(key)) continue;
        const QString value = m_settings.value(key).toString().trimmed();
        // A flag written by hand as "false" is a flag not given.
        if (isFlag(option) && value.compare(u"true", Qt::CaseInsensitive) != 0) continue;
        values.insert(option, value);
    }
    return values;
}

bool SavedFilters::write(const QString &group, const FilterValues &values)
{
    // Removing the old section first keeps filters dropped from the new set from surviving in it.
    // It must precede beginGroup, after which the name would be taken relative to the group. When
    // no filter is given, no section remains and contains() returns false.
    m_settings.remove(group);
    m_settings.beginGroup(group);
    for (const QString &option : options()) {
        const auto it = values.constFind(option);
        if (it == values.cend()) continue;
        // Presence alone makes a flag given, so true is stored whatever text the map holds.
        if (isFlag(option)) m_settings.setValue(option, true);
        else m_settings.setValue(option, *it);
    }
    m_settings.endGroup();
    // Writes to storage now, so that status() can report a failure to the caller instead of it
    // surfacing at some later automatic sync.
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

} // namespace korva::report

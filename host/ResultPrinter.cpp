/*
 * Writes query results to a text stream as tab-separated lines: column names, type names if asked
 * for, then one line a row. print() takes a whole query through beginResult() and row(), and row()
 * turns each value into text with formatValue(). Names and text values are escaped, so a tab or
 * line feed inside them cannot split a cell or a line. Whether a result has been begun before is
 * remembered between calls, so results that share an output need the same printer to be set apart.
 */
#include "ResultPrinter.h"
#include "db/Query.h"
#include <cmath>
#include <cstdio>

namespace korva::host {

ResultPrinter::ResultPrinter(QTextStream &out, bool withTypes) : m_out(out), m_withTypes(withTypes) {}

void ResultPrinter::beginResult(const QStringList &names, const QList<db::FieldType> &types)
{
    // The blank line goes before every result but the first, so none trails the last.
    if (!m_first) m_out << '\n';
    m_first = false;
    QStringList escaped;
    for (const QString &n : names) escaped << escape(n);
    m_out << escaped.join(QLatin1Char('\t')) << '\n';
    if (m_withTypes) {
        QStringList t;
        for (db::FieldType ft : types) t << db::fieldTypeName(ft);
        m_out << t.join(QLatin1Char('\t')) << '\n';
    }
}

void ResultPrinter::row(const QList<Variant> &values)
{
    QStringList cells;
    cells.reserve(values.size());
    for (const Variant &v : values) cells << formatValue(v);
    m_out << cells.join(QLatin1Char('\t')) << '\n';
}

void ResultPrinter::print(db::Query &query)
{
    QStringList names;
    QList<db::FieldType> types;
    for (int i = 0; i < query.fieldCount(); ++i) {
        names << query.field(i).fieldName();
        types << query.field(i).dataType();
    }
    // Headings are written before any row is fetched here, so an empty result still shows its
    // columns.
    beginResult(names, types);
    QList<Variant> values;
    for (query.first(); !query.eof(); query.next()) {
        values.clear();
        for (int i = 0; i < query.fieldCount(); ++i) values << query.field(i).asVariant();
        row(values);
    }
}

QString ResultPrinter::formatValue(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    // Written unescaped: a text that really reads \N comes out as \\N, and an empty text as an
    // empty cell, so the three stay distinct.
    case VarType::Null: return QStringLiteral("\\N");
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64: return QString::number(v.rawInt());
    // The cast brings back the upper half of the range: a raw -1 prints as 18446744073709551615.
    case VarType::UInt64: return QString::number(static_cast<quint64>(v.rawInt()));
    case VarType::Boolean: return v.rawInt() ? QStringLiteral("1") : QStringLiteral("0");
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return formatNumber(v.rawDouble());
    case VarType::Date: return formatDate(DateTime(v.rawDouble()));
    case VarType::ByteArray: return QStringLiteral("\\x") + QString::fromLatin1(v.toBytes().toHex());
    case VarType::OleStr:
    case VarType::String:
    case VarType::UString: return escape(v.rawString());
    }
    return escape(v.toString());
}

QString ResultPrinter::formatNumber(double value)
{
    // NaN and the infinities have no digits for the steps below to take apart.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0) return QStringLiteral("0"); // also -0

    // Round to 15 significant digits: d.dddddddddddddde[+-]x
    char buf[40];
    // Rounding here hides binary noise: 0.1 + 0.2 prints as 0.3.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    const bool negative = s.startsWith(QLatin1Char('-'));
    QString digits = s.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove(QLatin1Char('.'));
    const int exponent = s.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

    // Past the 15 digits kept, padding zeros would pass for exact ones, so 1e15 prints as 1e+15.
    if (exponent >= 15) return QString::number(value, 'g', 15);

    QString out;
    if (exponent < 0) {
        // 0.00125 has digits 125 and exponent -3: two zeros go in after the point.
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        // 1200 has digits 12 and exponent 3, so two zeros are put back.
        out = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        // 1234.5 has digits 12345 and exponent 3: the point goes after the fourth digit.
        out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return negative ? QLatin1Char('-') + out : out;
}

QString ResultPrinter::formatDate(DateTime value)
{
    return value.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ResultPrinter::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Doubling the backslash keeps a typed \t apart from an escaped tab.
        if (c == u'\\') out += QLatin1String("\\\\");
        else if (c == u'\t') out += QLatin1String("\\t");
        else if (c == u'\n') out += QLatin1String("\\n");
        else out += c;
    }
    return out;
}

} // namespace korva::host

/*
 * Converts the tagged value to numbers, text, dates and bytes, and compares two of them. The
 * conversions branch on m_type to find the member that holds the payload: m_num.i for integer
 * kinds and booleans, m_num.d for floats and dates, m_str for text, m_bytes for blobs. Text is
 * parsed, and floats and dates are printed, with the caller's FormatSettings or else the global
 * ones. A kind with no numeric reading raises EVariantError.
 */
#include "core/Variant.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include <cmath>

namespace korva {

Variant Variant::null()
{
    return Variant(VarType::Null);
}

bool Variant::isIntegral() const
{
    switch (m_type) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
    case VarType::UInt64: return true;
    default: return false;
    }
}

bool Variant::isNumeric() const
{
    return isIntegral() || m_type == VarType::Single || m_type == VarType::Double || m_type == VarType::Currency;
}

static const FormatSettings &settingsOr(const FormatSettings *fs)
{
    return fs ? *fs : FormatSettings::global();
}

double Variant::toDouble(const FormatSettings *fs) const
{
    // A UInt64 lies in the signed m_num.i as the same 64 bits, so it is cast back first:
    // 18446744073709551615 is stored as -1 and would otherwise read as -1.0.
    if (isIntegral())
        return m_type == VarType::UInt64 ? static_cast<double>(static_cast<std::uint64_t>(m_num.i))
                                         : static_cast<double>(m_num.i);
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null: return 0.0;
    // True is stored as 1 but converts to -1, so operator== finds it equal to Integer -1 and not
    // to Integer 1.
    case VarType::Boolean: return m_num.i ? -1.0 : 0.0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return m_num.d;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: return strToFloat(m_str, settingsOr(fs));
    default:
        throw EVariantError(
            QStringLiteral("Could not convert variant of type (%1) into type (Double)").arg(typeCode()));
    }
}

std::int64_t Variant::toInt64(const FormatSettings *fs) const
{
    if (isIntegral()) return m_num.i;
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null: return 0;
    case VarType::Boolean: return m_num.i ? -1 : 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
        // Banker's rounding, as the run time rounds a float into an integer.
        return static_cast<std::int64_t>(std::nearbyint(m_num.d));
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        if (auto i = tryStrToInt(m_str)) return *i;
        // With a point as the decimal separator, "2.5" fails as an integer, is read as a float and
        // rounds to the even neighbour, 2; "3.5" gives 4.
        return static_cast<std::int64_t>(std::nearbyint(strToFloat(m_str, settingsOr(fs))));
    }
    default:
        throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (Int64)").arg(typeCode()));
    }
}

bool Variant::toBool() const
{
    if (isString()) {
        // Just these two words are matched, in any case and with outer spaces ignored; other text
        // must parse as a number, so "0" is false and "abc" raises.
        const QString s = m_str.trimmed().toLower();
        if (s == QLatin1String("true")) return true;
        if (s == QLatin1String("false")) return false;
    }
    return toDouble() != 0.0;
}

DateTime Variant::toDateTime(const FormatSettings *fs) const
{
    if (isString()) return strToDateTime(m_str, settingsOr(fs));
    return DateTime(toDouble(fs));
}

QString Variant::toString(const FormatSettings *fs) const
{
    const FormatSettings &s = settingsOr(fs);
    if (isIntegral())
        return m_type == VarType::UInt64 ? QString::number(static_cast<std::uint64_t>(m_num.i))
                                         : QString::number(m_num.i);
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null: return QString();
    case VarType::Boolean: return m_num.i ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return floatToStr(m_num.d, s);
    case VarType::Date: return dateTimeToStr(DateTime(m_num.d), s);
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: return m_str;
    case VarType::ByteArray: return QString::fromLatin1(m_bytes);
    default: break; // the integer kinds, handled above
    }
    return QString();
}

QByteArray Variant::toBytes() const
{
    // Blob bytes are returned before toString can widen them: 0xE9 would become a Latin-1
    // character and leave toUtf8 as two bytes.
    if (m_type == VarType::ByteArray) return m_bytes;
    return toString().toUtf8();
}

QString Variant::debugString() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Date:
        return QStringLiteral("Date(%1)").arg(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), DateTime(m_num.d)));
    case VarType::ByteArray: return QStringLiteral("Bytes(%1)").arg(m_bytes.size());
    default: break;
    }
    if (isString()) return QStringLiteral("String('%1')").arg(m_str);
    // Booleans end here too: true prints as Number[11](True).
    return QStringLiteral("Number[%1](%2)").arg(typeCode()).arg(toString());
}

bool operator==(const Variant &a, const Variant &b)
{
    // Null equals only Null and Empty only Empty, although both convert to 0.
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return a.m_type == b.m_type;
    if (a.isString() && b.isString()) return a.m_str == b.m_str;
    if (a.isBytes() || b.isBytes()) return a.isBytes() && b.isBytes() && a.m_bytes == b.m_bytes;
    if (a.isString() != b.isString()) return false;
    if (a.isDate() != b.isDate()) return false;
    return a.toDouble() == b.toDouble();
}

} // namespace korva

#pragma once
#include "core/DateTime.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace korva {

// Kind codes of the tagged value; the numbers are the COM variant type codes,
// 256 and 258 the run time's narrow and wide strings.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    SmallInt = 2, // 16-bit integer
    Integer = 3,  // 32-bit integer
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    OleStr = 8,
    Boolean = 11,
    ShortInt = 16, // signed byte
    Byte = 17,     // unsigned byte
    Word = 18,     // unsigned 16-bit
    LongWord = 19, // unsigned 32-bit
    Int64 = 20,
    UInt64 = 21,
    String = 256,       // narrow string
    UString = 258,      // wide string
    ByteArray = 0x2011, // array of bytes (blob contents)
};

class FormatSettings;

// The tagged value that carries key values, field values and lookup results.
class Variant {
public:
    Variant() = default; // Empty
    static Variant null();
    static Variant fromDouble(double v)
    {
        Variant r(VarType::Double);
        r.m_num.d = v;
        return r;
    }
    static Variant fromSingle(float v)
    {
        Variant r(VarType::Single);
        r.m_num.d = v;
        return r;
    }
    static Variant fromCurrency(double v)
    {
        Variant r(VarType::Currency);
        r.m_num.d = v;
        return r;
    }
    static Variant fromInt(std::int32_t v)
    {
        Variant r(VarType::Integer);
        r.m_num.i = v;
        return r;
    }
    static Variant fromSmallInt(std::int16_t v)
    {
        Variant r(VarType::SmallInt);
        r.m_num.i = v;
        return r;
    }
    static Variant fromShortInt(std::int8_t v)
    {
        Variant r(VarType::ShortInt);
        r.m_num.i = v;
        return r;
    }
    static Variant fromByte(std::uint8_t v)
    {
        Variant r(VarType::Byte);
        r.m_num.i = v;
        return r;
    }
    static Variant fromWord(std::uint16_t v)
    {
        Variant r(VarType::Word);
        r.m_num.i = v;
        return r;
    }
    static Variant fromLongWord(std::uint32_t v)
    {
        Variant r(VarType::LongWord);
        r.m_num.i = v;
        return r;
    }
    static Variant fromInt64(std::int64_t v)
    {
        Variant r(VarType::Int64);
        r.m_num.i = v;
        return r;
    }
    static Variant fromUInt64(std::uint64_t v)
    {
        Variant r(VarType::UInt64);
        r.m_num.i = static_cast<std::int64_t>(v);
        return r;
    }
    static Variant fromBool(bool v)
    {
        Variant r(VarType::Boolean);
        r.m_num.i = v ? 1 : 0;
        return r;
    }
    static Variant fromDateTime(DateTime v)
    {
        Variant r(VarType::Date);
        r.m_num.d = v.days();
        return r;
    }
    static Variant fromString(const QString &s)
    {
        Variant r(VarType::UString);
        r.m_str = s;
        return r;
    }
    static Variant fromAnsiString(const QString &s)
    {
        Variant r(VarType::String);
        r.m_str = s;
        return r;
    }
    static Variant fromOleStr(const QString &s)
    {
        Variant r(VarType::OleStr);
        r.m_str = s;
        return r;
    }
    static Variant fromBytes(const QByteArray &b)
    {
        Variant r(VarType::ByteArray);
        r.m_bytes = b;
        return r;
    }

    VarType type() const { return m_type; }
    int typeCode() const { return static_cast<int>(m_type); }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isNullOrEmpty() const { return isNull() || isEmpty(); }
    bool isNumeric() const; // any integer, float or currency kind (not boolean)
    bool isIntegral() const;
    bool isString() const
    {
        return m_type == VarType::String || m_type == VarType::UString || m_type == VarType::OleStr;
    }
    bool isDate() const { return m_type == VarType::Date; }
    bool isBytes() const { return m_type == VarType::ByteArray; }

    // Conversions; text conversions use the given (or the global) format settings.
    // Null and Empty read as 0, "" and the epoch. A text that is no number raises EConvertError.
    double toDouble(const FormatSettings *fs = nullptr) const;
    std::int64_t toInt64(const FormatSettings *fs = nullptr) const;
    std::int32_t toInt(const FormatSettings *fs = nullptr) const { return static_cast<std::int32_t>(toInt64(fs)); }
    bool toBool() const;
    DateTime toDateTime(const FormatSettings *fs = nullptr) const;
    QString toString(const FormatSettings *fs = nullptr) const;
    QByteArray toBytes() const;

    // Raw access without conversion.
    double rawDouble() const { return m_num.d; }
    std::int64_t rawInt() const { return m_num.i; }
    const QString &rawString() const { return m_str; }

    QString debugString() const; // "Double(1.5)", "Null", ...

    // Same kind family and value: numbers compare by value, texts exactly.
    friend bool operator==(const Variant &a, const Variant &b);

private:
    explicit Variant(VarType t) : m_type(t) {}
    VarType m_type = VarType::Empty;
    union {
        double d;
        std::int64_t i;
    } m_num{0.0};
    QString m_str;
    QByteArray m_bytes;
};

} // namespace korva

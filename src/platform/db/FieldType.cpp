/*
 * Maps each field type to its printed name; Unknown, and a value outside the enumeration, both
 * come out as "ftUnknown".
 */
#include "db/FieldType.h"

namespace korva::db {

QString fieldTypeName(FieldType t)
{
    // With no default label, a compiler that checks enum switches can point out a newly added
    // type.
    switch (t) {
    case FieldType::String: return QStringLiteral("ftString");
    case FieldType::Float: return QStringLiteral("ftFloat");
    case FieldType::Integer: return QStringLiteral("ftInteger");
    case FieldType::Date: return QStringLiteral("ftDate");
    case FieldType::DateTime: return QStringLiteral("ftDateTime");
    case FieldType::Memo: return QStringLiteral("ftMemo");
    case FieldType::Blob: return QStringLiteral("ftBlob");
    case FieldType::Boolean: return QStringLiteral("ftBoolean");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("ftUnknown");
}

} // namespace korva::db

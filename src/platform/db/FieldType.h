#pragma once
#include <QString>

namespace korva::db {

// Field types of the access layer, as the Oracle driver maps the server's types:
// NUMBER -> Float, DATE -> DateTime, VARCHAR2/CHAR -> String, CLOB -> Memo, BLOB -> Blob.
enum class FieldType { Unknown, String, Float, Integer, Date, DateTime, Memo, Blob, Boolean };

// "ftFloat", "ftString", ... as the tools print them.
QString fieldTypeName(FieldType t);

} // namespace korva::db

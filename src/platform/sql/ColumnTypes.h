#pragma once
#include "db/RowSet.h"
#include "sql/SqlAst.h"
#include <algorithm>

namespace korva::oracle {

// A result column as the access layer types it from its Oracle type: text
// `width` characters wide (at least 1), the other types without a size.
inline void setColumnType(db::ColumnInfo &c, sql::OraType type, int width)
{
    switch (type) {
    case sql::OraType::Number: c.type = db::FieldType::Float; break;
    case sql::OraType::Date: c.type = db::FieldType::DateTime; break;
    case sql::OraType::Clob: c.type = db::FieldType::Memo; break;
    case sql::OraType::Blob: c.type = db::FieldType::Blob; break;
    case sql::OraType::Text:
    case sql::OraType::Unknown: c.type = db::FieldType::String; break;
    }
    c.size = c.type == db::FieldType::String ? std::max(1, width) : 0;
}

} // namespace korva::oracle

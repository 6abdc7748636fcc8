#pragma once
#include "sql/SqlAst.h"
#include "sql/SqlLexer.h"

namespace korva::oracle::sql {

// Parses one Oracle statement (a trailing ";" is allowed, and required after
// "END" of a block). Raises EDatabaseError with Oracle's texts on syntax errors.
Statement parseStatement(const QString &sql);

} // namespace korva::oracle::sql

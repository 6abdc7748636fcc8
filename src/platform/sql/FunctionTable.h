#pragma once
#include "sql/TranslationScope.h"
#include <QStringList>

// The function table: Oracle's built-in functions, aggregates and windows, and
// the server packages' functions, as SQLite expressions or calls of the
// functions the server registers (ora_...).
namespace korva::oracle::sql {

class ExpressionTranslator;

// Translates a function call; its arguments go through the expression translator.
// Raises ORA-00904 for an unknown function and ORA-00938/00939 for a wrong
// number of arguments.
Expr translateFunction(const Node &call, const Scope &scope, ExpressionTranslator &expressions);

// True for a call of an aggregate (SUM, COUNT, MIN, MAX, AVG of one argument).
bool isAggregateCall(const Node &n);

// True for a server package function ("KORVA.PKG_KORVA.GET_EMPRESA"), which may
// also be called without parentheses.
bool isPackageFunction(const QString &dottedName);

// The packages the server provides (dotted, upper case), on every backend.
const QStringList &serverPackages();

} // namespace korva::oracle::sql

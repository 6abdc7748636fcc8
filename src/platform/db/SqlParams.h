#pragma once
#include <QString>
#include <QStringList>

namespace korva::db {

// One parameter as written in a statement: its spelling and its key (upper case
// for ":name", the digits as they are for ":1").
struct SqlParamName {
    QString spelling;
    QString key;
};

// The parameters of a statement text in order of first appearance, each once:
// ":name" and ":1". String literals '...', quoted identifiers "...", /* */ and
// -- comments, "::" and ":=" are skipped. Names are matched without regard to case.
QList<SqlParamName> sqlParamNames(const QString &sql);

// The key under which a parameter name is bound (db::ParamValues).
QString sqlParamKey(const QString &name);

} // namespace korva::db

/*
 * Supplies the SQLite spelling of SQL fragments that differ between engines, through one shared
 * stateless instance.
 */
#include "sqlite/SqliteDialect.h"
#include "sql/TranslationScope.h"

namespace korva::oracle {

// The expression c appears four times in the result. An integer of up to 15 digits is cast; longer
// ones, fractions and NULL go to ora_to_char.
QString SqliteDialect::numberColumnText(const QString &c) const
{
    // Whole numbers take SQLite's own conversion, which writes them as Oracle does.
    return QStringLiteral("(CASE WHEN typeof(%1) = 'integer' AND %1 BETWEEN -999999999999999 AND 999999999999999 "
                          "THEN CAST(%1 AS TEXT) ELSE ora_to_char(%1) END)")
        .arg(c);
}

QString SqliteDialect::createTable(const QString &catalogName, bool temporary) const
{
    return (temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE "))
           + sql::quotedName(catalogName);
}

const SqliteDialect &SqliteDialect::instance()
{
    static const SqliteDialect dialect;
    return dialect;
}

} // namespace korva::oracle

/*
 * Turns the translator's Oracle names, types and conditions into PostgreSQL text. The methods
 * build strings and never touch a connection; what they share is the set of dropped packages,
 * which packageFunction() reads at each call. Bound values get their cast from typeName(), while
 * declared columns go through columnType(), so a change to how a type is held usually concerns
 * both. Tables and routines are named by separate rules, with "__" marking the join in either.
 */
#include "pg/PgDialect.h"
#include "sql/OraError.h"
#include "sql/TranslationScope.h"
#include <QRegularExpression>

namespace korva::pg {

using oracle::sql::OraType;
using oracle::sql::quotedName;

QString PgDialect::typeName(OraType type)
{
    switch (type) {
    case OraType::Number: return QStringLiteral("numeric");
    case OraType::Date: return QStringLiteral("timestamp(0)");
    case OraType::Blob: return QStringLiteral("bytea");
    case OraType::Text:
    case OraType::Clob:
    case OraType::Unknown: break;
    }
    return QStringLiteral("text");
}

// The cast fixes the type on the client's side instead of leaving the server to infer it: position
// 2 bound as a Number gives $2::numeric, and an unknown type gives $2::text.
QString PgDialect::parameter(int position, OraType bound) const
{
    return QStringLiteral("$%1::").arg(position) + typeName(bound);
}

QString PgDialect::numberColumnText(const QString &column) const
{
    return QStringLiteral("ora_to_char(") + column + QLatin1Char(')');
}

QString PgDialect::rowid(const QString &tableAlias) const
{
    return QStringLiteral("(") + tableAlias + QStringLiteral(".ctid)::text");
}

// A plain = yields null when either side is null; this form is true for two nulls and false for
// one.
QString PgDialect::nullSafeEquals(const QString &a, const QString &b) const
{
    return a + QStringLiteral(" IS NOT DISTINCT FROM ") + b;
}

QString PgDialect::likeWithoutEscape() const
{
    // PostgreSQL takes the backslash as an escape unless told otherwise.
    return QStringLiteral(" ESCAPE ''");
}

QString PgDialect::routineName(const QString &oracleName)
{
    // Only the first dot stays a dot; later ones become "__", since PostgreSQL has schemas but no
    // packages. A name without a dot comes out quoted and without a schema.
    const QStringList parts = oracleName.toLower().split(QLatin1Char('.'));
    if (parts.size() < 2) return quotedName(parts.value(0));
    return parts[0] + QLatin1Char('.') + parts.mid(1).join(QStringLiteral("__"));
}

QString PgDialect::packageFunction(const QString &oracleName, const QString &) const
{
    // Cutting the last part leaves the package: KORVA.PKG_KORVA.SET_EMPRESA is looked up as
    // KORVA.PKG_KORVA. The lookup is case-sensitive, so the name must come in upper case like the
    // set's entries.
    if (m_dropped && !m_dropped->isEmpty() && m_dropped->contains(oracleName.section(QLatin1Char('.'), 0, -2)))
        oracle::raiseInvalidIdentifier(oracleName.split(QLatin1Char('.')).join(QStringLiteral("\".\"")));
    return routineName(oracleName);
}

QString PgDialect::tableName(const QString &catalogName)
{
    // The first "__" splits, so A__B__C is table B__C of schema A. A name that starts with "__"
    // has no schema part and goes whole into korva.
    const qsizetype sep = catalogName.indexOf(QStringLiteral("__"));
    if (sep <= 0) return QStringLiteral("korva.") + quotedName(catalogName);
    return quotedName(catalogName.left(sep)) + QLatin1Char('.') + quotedName(catalogName.mid(sep + 2));
}

QString PgDialect::createTable(const QString &catalogName, bool temporary) const
{
    // A temporary table lives in the session's own schema, under its catalog name.
    return temporary ? QStringLiteral("CREATE TEMP TABLE ") + quotedName(catalogName)
                     : QStringLiteral("CREATE TABLE ") + tableName(catalogName);
}

QString PgDialect::columnType(const QString &oracleType) const
{
    static const QRegularExpression typed(QStringLiteral("^\\s*([A-Za-z0-9_]+)\\s*(\\([^)]*\\))?\\s*(.*)$"));
    const auto m = typed.match(oracleType);
    if (!m.hasMatch()) return oracleType;
    const QString name = m.captured(1).toUpper();
    QString size = m.captured(2);
    // Takes the closing parenthesis along with the unit: (10 CHAR) becomes (10, and the next line
    // closes it again as (10).
    size.remove(QRegularExpression(QStringLiteral("\\s*(BYTE|CHAR)\\s*\\)"))); // VARCHAR2(10 CHAR)
    if (!m.captured(2).isEmpty() && !size.endsWith(QLatin1Char(')'))) size += QLatin1Char(')');
    QString type;
    if (name == u"NUMBER" || name == u"NUMERIC" || name == u"DECIMAL") type = QStringLiteral("numeric") + size;
    else if (name == u"INTEGER" || name == u"INT" || name == u"SMALLINT") type = QStringLiteral("numeric(38)");
    else if (name == u"FLOAT" || name == u"REAL" || name == u"DOUBLE") type = QStringLiteral("numeric");
    else if (name.contains(u"CHAR")) type = size.isEmpty() ? QStringLiteral("text") : QStringLiteral("varchar") + size;
    else if (name == u"DATE") type = QStringLiteral("timestamp(0)");
    else if (name == u"TIMESTAMP") type = QStringLiteral("timestamp");
    else if (name == u"CLOB" || name == u"NCLOB" || name == u"LONG") type = QStringLiteral("korva_server.clob");
    else if (name == u"BLOB" || name == u"RAW") type = QStringLiteral("bytea");
    else return oracleType;
    // What follows the type is carried over, so NUMBER(5) NOT NULL becomes numeric(5) NOT NULL. A
    // type name not listed above returns the whole text untouched.
    return m.captured(3).isEmpty() ? type : type + QLatin1Char(' ') + m.captured(3);
}

} // namespace korva::pg

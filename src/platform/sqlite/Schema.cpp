/*
 * Turns the table specifications into SQLite DDL and runs it on a connection. createTable writes
 * the text for one table and its indexes, ddl joins these texts, and the two Schema methods
 * execute the result, for the shared tables and for the connection's temporary ones. Each of the
 * two texts is built once per process, on first use, and then reused for later connections.
 */
#include "sqlite/Schema.h"
#include "sql/ServerTables.h"
#include "sqlite/ServerSettings.h"
#include "sqlite/SqliteUtil.h"
#include <QStringList>

namespace korva::oracle {

namespace {

// A table's DDL for SQLite: "schema__table", the Oracle type names kept so the
// server knows each column's type.
QString createTable(const TableSpec &t, bool temporary)
{
    QStringList defs;
    for (const ColumnSpec &c : t.columns) {
        QString d = QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.type);
        if (c.defaultValue) d += QStringLiteral(" DEFAULT ") + QString::fromLatin1(c.defaultValue);
        if (c.notNull) d += QStringLiteral(" NOT NULL");
        // A one-column key is marked on its column, a longer one becomes a table constraint below.
        // The two cases exclude each other because SQLite rejects a second PRIMARY KEY in a table.
        if (t.primaryKey.size() == 1 && qstrcmp(t.primaryKey[0], c.name) == 0) d += QStringLiteral(" PRIMARY KEY");
        defs << d;
    }
    if (t.primaryKey.size() > 1) {
        QStringList key;
        for (const char *k : t.primaryKey) key << QString::fromLatin1(k);
        defs << QStringLiteral("PRIMARY KEY (") + key.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString table = t.catalogName();
    QString sql =
        (temporary ? QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE IF NOT EXISTS "))
        + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    for (const IndexSpec &i : t.indexes) {
        QStringList cols;
        for (const char *c : i.columns) cols << QString::fromLatin1(c);
        // The temp prefix stands on the index name since SQLite's grammar takes no schema after
        // ON: table a__b with suffix x gives temp.a__b_x ON a__b.
        sql += (i.unique ? QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ")
                         : QStringLiteral("CREATE INDEX IF NOT EXISTS "))
               + (temporary ? QStringLiteral("temp.") : QString()) + table + QLatin1Char('_')
               + QString::fromLatin1(i.suffix) + QStringLiteral(" ON ") + table + QStringLiteral(" (")
               + cols.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
    return sql;
}

QByteArray ddl(const std::vector<TableSpec> &tables, bool temporary)
{
    QString sql;
    for (const TableSpec &t : tables) sql += createTable(t, temporary);
    return sql.toUtf8();
}

} // namespace

void Schema::create(sqlite3 *db)
{
    // SQLite's DDL is transactional, so a failure undoes the tables made so far. A savepoint,
    // unlike BEGIN, also works inside a caller's open transaction.
    sqliteutil::exec(db, "SAVEPOINT korva_schema");
    try {
        sqliteutil::exec(db, "CREATE TABLE IF NOT EXISTS dual (dummy VARCHAR2(1));"
                             "INSERT INTO dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual);");
        static const QByteArray tables = ddl(serverTables(), false);
        sqliteutil::exec(db, tables.constData());
        ServerSettings::createTable(db);
        sqliteutil::exec(db, "RELEASE korva_schema");
    } catch (...) {
        // ROLLBACK TO leaves the savepoint open, hence the RELEASE. The plain call ignores errors,
        // so the original exception is the one rethrown.
        sqlite3_exec(db, "ROLLBACK TO korva_schema; RELEASE korva_schema", nullptr, nullptr, nullptr);
        throw;
    }
}

void Schema::createSessionTables(sqlite3 *db)
{
    static const QByteArray tables = ddl(sessionTables(), true);
    sqliteutil::exec(db, tables.constData());
}

} // namespace korva::oracle

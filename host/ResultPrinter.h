#pragma once
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/FieldType.h"
#include <QList>
#include <QStringList>
#include <QTextStream>

namespace korva::db {
class Query;
}

namespace korva::host {

// Writes query results as tab-separated text, the format other tools read:
// a line of column names, with types on a line of field types (ftFloat, ...),
// then one line per row; an empty line between two results.
// Values: NULL as \N; numbers with "." and at most 15 significant digits, no
// trailing zeros and no exponent below 1e15; dates as YYYY-MM-DD HH:MM:SS; text
// as it is with backslash, tab and line feed written \\, \t and \n; blobs as \x
// and their bytes in hex.
class ResultPrinter {
public:
    ResultPrinter(QTextStream &out, bool withTypes);

    void beginResult(const QStringList &names, const QList<db::FieldType> &types);
    void row(const QList<Variant> &values);
    // Prints an open query from its first record; leaves it at the end.
    void print(db::Query &query);

    static QString formatValue(const Variant &value);
    static QString formatNumber(double value);
    static QString formatDate(DateTime value);
    static QString escape(const QString &text);

private:
    QTextStream &m_out;
    bool m_withTypes;
    bool m_first = true;
};

} // namespace korva::host

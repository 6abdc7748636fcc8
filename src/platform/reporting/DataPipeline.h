#pragma once
// The link between a report and its data: a Query, reached directly or through
// a DataSource. The pipeline never opens the query; a closed query reads as
// having no records. Fields are looked up by name without regard to case.
#include "core/Variant.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include <QHash>
#include <QPointer>
#include <QString>

namespace korva::reporting {

class DataPipeline {
public:
    DataPipeline() = default;
    explicit DataPipeline(db::Query *query) : m_query(query) {}
    explicit DataPipeline(db::DataSource *source) : m_source(source) {}

    QString name;

    void setQuery(db::Query *query);
    void setDataSource(db::DataSource *source);
    db::Query *query() const; // the query read, nullptr when none

    bool isActive() const;
    int recordCount() const; // 0 when closed
    // Moves the query's own cursor; other code reading the query sees the
    // record being printed.
    void first();
    void next();
    // Places the cursor on the record (0-based); outside the records nothing moves.
    void moveTo(int index);
    int currentIndex() const; // 0-based, -1 when there is no current record

    // Index of the field in the query; raises EDatabaseError "Field 'X' not found".
    int fieldIndex(const QString &fieldName);
    Variant value(const QString &fieldName);              // at the current record
    Variant valueAt(int index, const QString &fieldName); // at any record
    Variant valueAt(int index, int column) const;

    // What a field shows when the query has no records (a page header over an
    // empty result): the value of the same field in `values`' current record,
    // null when it has none.
    void setValuesWhenEmpty(db::Query *values) { m_whenEmpty = values; }
    Variant valueWhenEmpty(const QString &fieldName) const;

private:
    void checkQuery();
    QPointer<db::Query> m_query;
    QPointer<db::DataSource> m_source;
    QPointer<db::Query> m_whenEmpty;
    db::Query *m_indexedQuery = nullptr;
    QHash<QString, int> m_index; // upper-cased name -> column
};

} // namespace korva::reporting

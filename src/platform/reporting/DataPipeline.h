#pragma once
// The link between a report and its data: a Query, reached directly or through
// a DataSource. The pipeline never opens a closed query, which reads as having
// no records; streaming, it runs an open forward-only query again to read it
// from the start. Fields are looked up by name without regard to case.
#include "core/Variant.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include <QHash>
#include <QPointer>
#include <QString>
#include <deque>
#include <vector>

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
    // 0 when closed; while streaming, the records read so far.
    int recordCount() const;

    // Streaming: the pipeline reads its query forward, once, and holds only the
    // records from the earliest one still asked for (releaseBefore) to the
    // furthest one asked for, so that a report holds what a page needs
    // whatever its length. For a query in its uni-directional mode, and
    // equally over a query that holds its rows. Handlers read the record
    // being printed through value(): the query's own cursor runs ahead.
    // Set before the report starts; opening the query again starts over.
    void setStreaming(bool on);
    bool isStreaming() const { return m_streaming; }
    // Whether the record exists; while streaming, reads up to it.
    bool hasRecord(int index);
    // The records before index will not be asked for again (while streaming).
    void releaseBefore(int index);
    // Streaming starts over from the query's first record (a report starts); a
    // forward-only query past it is opened again.
    void startReading();
    // The records the pipeline holds itself: while streaming, those read and not released.
    int heldRecords() const { return m_streaming ? int(m_rows.size()) : 0; }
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
    // Streaming: the rows read, from m_first on.
    bool readUpTo(int index);

    bool m_streaming = false;
    db::Query *m_streamQuery = nullptr; // what the rows below were read from
    std::deque<std::vector<Variant>> m_rows;
    int m_first = 0; // index of m_rows.front()
    int m_current = -1;
    bool m_ended = false; // the query has no more rows
    QPointer<db::Query> m_query;
    QPointer<db::DataSource> m_source;
    QPointer<db::Query> m_whenEmpty;
    // The lookup below belongs to one opening of one query: a query that gets
    // another statement keeps its address but not its columns.
    quint64 m_indexedSerial = 0;
    QHash<QString, int> m_index; // upper-cased name -> column
};

} // namespace korva::reporting

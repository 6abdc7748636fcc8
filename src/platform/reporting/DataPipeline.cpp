#include "reporting/DataPipeline.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"

namespace korva::reporting {

void DataPipeline::setQuery(db::Query *query)
{
    m_query = query;
    m_source = nullptr;
}

void DataPipeline::setDataSource(db::DataSource *source)
{
    m_source = source;
    m_query = nullptr;
}

db::Query *DataPipeline::query() const
{
    if (m_source) return m_source->dataSet();
    return m_query;
}

bool DataPipeline::isActive() const
{
    const db::Query *q = query();
    return q && q->isActive();
}

int DataPipeline::recordCount() const
{
    if (!isActive()) return 0;
    if (m_streaming) return m_first + int(m_rows.size());
    return query()->recordCount();
}

void DataPipeline::first()
{
    if (m_streaming) moveTo(0);
    else if (isActive()) query()->first();
}

void DataPipeline::next()
{
    if (m_streaming) moveTo(m_current + 1);
    else if (isActive()) query()->next();
}

void DataPipeline::moveTo(int index)
{
    if (!isActive() || index < 0 || !hasRecord(index)) return;
    if (m_streaming) m_current = index;
    else if (index == 0) query()->first();
    else query()->setRecNo(index + 1);
}

int DataPipeline::currentIndex() const
{
    if (!isActive()) return -1;
    return m_streaming ? m_current : query()->recNo() - 1;
}

void DataPipeline::setStreaming(bool on)
{
    m_streaming = on;
    startReading();
}

void DataPipeline::startReading()
{
    m_streamQuery = query();
    m_rows.clear();
    m_first = 0;
    m_current = -1;
    m_ended = !m_streamQuery || !m_streamQuery->isActive() || m_streamQuery->isEmpty();
    if (m_ended) return;
    // A report made again reads its rows from the first: a forward-only query
    // already past it runs its statement again.
    if (m_streamQuery->isUniDirectional() && m_streamQuery->recNo() > 1) {
        m_streamQuery->close();
        m_streamQuery->open();
        m_ended = m_streamQuery->isEmpty();
    } else {
        m_streamQuery->first();
    }
}

bool DataPipeline::hasRecord(int index)
{
    if (index < 0 || !isActive()) return false;
    if (!m_streaming) return index < query()->recordCount();
    return readUpTo(index);
}

// The query's cursor stands on the next record to read until the result ends.
bool DataPipeline::readUpTo(int index)
{
    if (m_streamQuery != query()) startReading();
    db::Query *q = m_streamQuery;
    while (!m_ended && m_first + int(m_rows.size()) <= index) {
        std::vector<Variant> row;
        row.reserve(std::size_t(q->fieldCount()));
        for (int c = 0; c < q->fieldCount(); ++c) row.push_back(q->field(c).asVariant());
        m_rows.push_back(std::move(row));
        q->next();
        m_ended = q->eof();
    }
    if (index < m_first)
        throw EDatabaseError(QStringLiteral("Record %1 of the report has been released").arg(index + 1));
    return index < m_first + int(m_rows.size());
}

void DataPipeline::releaseBefore(int index)
{
    if (!m_streaming) return;
    while (!m_rows.empty() && m_first < index && m_first < m_current) {
        m_rows.pop_front();
        ++m_first;
    }
}

void DataPipeline::checkQuery()
{
    const db::Query *q = query();
    const quint64 serial = q && q->isActive() ? q->fieldsSerial() : 0;
    if (serial != m_indexedSerial) {
        m_index.clear();
        m_indexedSerial = serial;
    }
}

int DataPipeline::fieldIndex(const QString &fieldName)
{
    checkQuery();
    const QString key = fieldName.toUpper();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) return it.value();
    db::Query *q = query();
    if (!q || !q->isActive()) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const int index = q->fieldByName(fieldName).index(); // raises for an unknown name
    m_index.insert(key, index);
    return index;
}

Variant DataPipeline::value(const QString &fieldName)
{
    return valueAt(currentIndex(), fieldName);
}

Variant DataPipeline::valueAt(int index, const QString &fieldName)
{
    return valueAt(index, fieldIndex(fieldName));
}

Variant DataPipeline::valueWhenEmpty(const QString &fieldName) const
{
    if (!m_whenEmpty || !m_whenEmpty->isActive() || m_whenEmpty->recordCount() == 0) return Variant::null();
    const db::Field *f = m_whenEmpty->findField(fieldName);
    return f ? m_whenEmpty->valueAt(m_whenEmpty->recNo() - 1, f->index()) : Variant::null();
}

Variant DataPipeline::valueAt(int index, int column) const
{
    const db::Query *q = query();
    if (!q || !q->isActive()) return Variant::null();
    if (!m_streaming) return q->valueAt(index, column);
    const int at = index - m_first;
    if (at < 0 || at >= int(m_rows.size()) || column < 0 || column >= int(m_rows[std::size_t(at)].size()))
        return Variant::null();
    return m_rows[std::size_t(at)][std::size_t(column)];
}

} // namespace korva::reporting

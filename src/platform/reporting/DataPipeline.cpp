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
    return isActive() ? query()->recordCount() : 0;
}

void DataPipeline::first()
{
    if (isActive()) query()->first();
}

void DataPipeline::next()
{
    if (isActive()) query()->next();
}

void DataPipeline::moveTo(int index)
{
    if (!isActive() || index < 0 || index >= recordCount()) return;
    if (index == 0) query()->first();
    else query()->setRecNo(index + 1);
}

int DataPipeline::currentIndex() const
{
    return isActive() ? query()->recNo() - 1 : -1;
}

void DataPipeline::checkQuery()
{
    db::Query *q = query();
    if (q != m_indexedQuery) {
        m_index.clear();
        m_indexedQuery = q;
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
    return q->valueAt(index, column);
}

} // namespace korva::reporting

/*
 * Changes the linked Query or the enabled flag and signals afterwards, but just when the value
 * really differs.
 */
#include "db/DataSource.h"
#include "db/Query.h"

namespace korva::db {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

void DataSource::setDataSet(Query *q)
{
    if (m_dataSet == q) return;
    m_dataSet = q;
    emit dataSetChanged();
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on) return;
    m_enabled = on;
    emit enabledChanged(on);
}

} // namespace korva::db

/*
 * Fills a combo box from a query's rows, keeping a list of keys parallel to the items so that an
 * item's index also finds its key. A new source or data set rewires the open and close signals,
 * then rebuilds the list. A user's pick stores its key, while m_loading shuts out index changes
 * made by the code itself.
 */
#include "ui/DBLookupComboBox.h"
#include "db/Query.h"

namespace korva::ui {

DBLookupComboBox::DBLookupComboBox(const QString &name, QWidget *parent) : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || index < 0 || index >= static_cast<int>(m_keys.size())) return;
        m_keyValue = m_keys[static_cast<size_t>(index)];
    });
}

void DBLookupComboBox::setListSource(db::DataSource *source)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) connect(m_source, &db::DataSource::dataSetChanged, this, [this] { connectQuery(); });
    connectQuery();
}

void DBLookupComboBox::connectQuery()
{
    // Without this, a query that was swapped out would go on triggering reloads.
    disconnect(m_opened);
    disconnect(m_closed);
    if (db::Query *q = m_source ? m_source->dataSet() : nullptr) {
        m_opened = connect(q, &db::Query::opened, this, &DBLookupComboBox::reload);
        m_closed = connect(q, &db::Query::closed, this, &DBLookupComboBox::reload);
    }
    reload();
}

void DBLookupComboBox::reload()
{
    // Clearing and adding items move the current index; unguarded, the first row added would
    // overwrite the remembered key.
    m_loading = true;
    clear();
    m_keys.clear();
    db::Query *q = m_source ? m_source->dataSet() : nullptr;
    if (q && q->isActive() && !keyField.isEmpty() && !listField.isEmpty()) {
        const int key = q->fieldByName(keyField).index();
        const int list = q->fieldByName(listField).index();
        const int rows = q->recordCount();
        m_keys.reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            m_keys.push_back(q->valueAt(r, key));
            addItem(q->valueAt(r, list).toString());
        }
    }
    setCurrentIndex(indexOfKey(m_keyValue));
    m_loading = false;
}

int DBLookupComboBox::indexOfKey(const Variant &key) const
{
    if (key.isNullOrEmpty()) return -1;
    // Numeric keys also match by value, so 5 finds 5.0. With duplicate keys the first row wins.
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key || (m_keys[i].isNumeric() && key.isNumeric() && m_keys[i].toDouble() == key.toDouble()))
            return static_cast<int>(i);
    return -1;
}

void DBLookupComboBox::setKeyValue(const Variant &key)
{
    m_keyValue = key;
    m_loading = true;
    setCurrentIndex(indexOfKey(key));
    m_loading = false;
}

} // namespace korva::ui

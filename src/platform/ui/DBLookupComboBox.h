#pragma once
#include "core/Variant.h"
#include "db/DataSource.h"
#include <QComboBox>
#include <QPointer>
#include <vector>

namespace korva::ui {

// A drop-down list fed by the rows of a query (through a data source): each
// row shows its list field and stands for its key field. The selected key is
// KeyValue; a key that no row holds leaves the list without a selection but is
// kept, and selects its row once the query holds it. The list follows the
// query's opening and closing.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(const QString &name, QWidget *parent = nullptr);

    void setListSource(db::DataSource *source);
    db::DataSource *listSource() const { return m_source; }
    QString keyField;
    QString listField;

    Variant keyValue() const { return m_keyValue; }
    void setKeyValue(const Variant &key);
    bool containsKey(const Variant &key) const { return indexOfKey(key) >= 0; }

    // Rebuilds the list from the query's rows (done on every open and close).
    void reload();

private:
    void connectQuery();
    int indexOfKey(const Variant &key) const;

    QPointer<db::DataSource> m_source;
    QMetaObject::Connection m_opened, m_closed;
    std::vector<Variant> m_keys;
    Variant m_keyValue = Variant::null();
    bool m_loading = false;
};

} // namespace korva::ui

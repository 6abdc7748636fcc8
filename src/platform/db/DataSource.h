/*
 * Holds a view's link to a Query without owning it: the QPointer turns null when the Query is
 * destroyed, and dataSetChanged is not emitted then.
 */
#pragma once
#include <QObject>
#include <QPointer>

namespace korva::db {

class Query;

// Links a view to a Query.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    Query *dataSet() const { return m_dataSet; }
    void setDataSet(Query *q);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

signals:
    void dataSetChanged();
    void enabledChanged(bool enabled);

private:
    QPointer<Query> m_dataSet;
    bool m_enabled = true;
};

} // namespace korva::db

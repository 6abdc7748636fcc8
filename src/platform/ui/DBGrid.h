#pragma once
#include "db/DataSource.h"
#include "db/Query.h"
#include "ui/Focus.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

namespace korva::ui {

// The rows of an open Query as a table: one column per field, captioned with
// the field's label, cells as the field shows them. Follows the query's
// opening, closing and posted edits. Editable only when not read-only (the
// query must use cached updates).
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Check-box fields: shown as a check box, checked when the value reads
    // checkedValue. Toggling one writes checkedValue or uncheckedValue into
    // the query's cache (cached updates), also while the grid is read-only.
    struct CheckBoxField {
        QString checkedValue = QStringLiteral("1");
        QString uncheckedValue = QStringLiteral("0");
        QString title; // the column's title, instead of the field's label
    };
    void setCheckBoxField(const QString &fieldName, const CheckBoxField &format);
    void removeCheckBoxField(const QString &fieldName);
    // The format of the field at a column, or nullptr when it is no check box.
    const CheckBoxField *checkBoxField(int column) const;

    // The rows as shown may be sorted by a column without touching the query:
    // its rows keep their order (and what walks them, their meaning). Each
    // opening of the query shows its own order again.
    void sortRows(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; } // -1 while in the query's order
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    int queryRow(int shownRow) const; // 0-based both
    int shownRow(int queryRow) const;

private:
    void reload();
    void currentRowChanged();
    QVariant checkState(const QModelIndex &index) const;
    bool setCheckState(const QModelIndex &index, const QVariant &state);

    QPointer<db::Query> m_query;
    int m_rows = 0;
    int m_columns = 0;
    bool m_readOnly = true;
    QHash<QString, CheckBoxField> m_checkBoxes; // by upper-cased field name
    std::vector<int> m_order;                   // query row of each shown row; empty: the query's order
    std::vector<int> m_position;                // shown row of each query row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// A grid column as events see it: its index among the visible columns and its field.
struct GridColumn {
    int index = -1;
    QString fieldName;
    db::Field *field = nullptr;
};

// A column of a grid's fixed layout: the field it shows, its title (empty:
// the field's label) and its width in pixels (0: the width the others leave).
struct GridColumnSetup {
    QString fieldName;
    QString caption;
    int width = 0;
};

class GridFooter;

// The data grid: a table over a Query (directly or through a DataSource).
// Columns are the visible fields, sized by their display widths. The grid's
// current row is the query's current record, both ways.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(const QString &name, QWidget *parent = nullptr);

    db::DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(db::DataSource *source);
    db::Query *query() const { return m_model->query(); }
    void setQuery(db::Query *query);
    QueryModel *queryModel() const { return m_model; }

    bool isReadOnly() const { return m_model->isReadOnly(); }
    void setReadOnly(bool on);

    // Column indexes count the visible columns only.
    int fieldCount() const;
    int selectedIndex() const;
    void setSelectedIndex(int index);
    GridColumn column(int index) const;

    // Shows or hides the column of a field (the field's Visible).
    void setFieldVisible(const QString &fieldName, bool visible);
    // Applies the fields' visibility and display widths to the columns. Runs
    // by itself when the query opens (and once more after its after-open handler).
    void refreshColumns();

    std::function<void(const GridColumn &column)> OnTitleClick;
    // Without an OnTitleClick handler, a click on a column's title sorts the
    // rows shown by it, a second click the other way round.
    void setSortableByTitle(bool on) { m_sortableByTitle = on; }
    NotifyEvent OnDblClick;

    // Fixed columns: only these fields are shown, with these titles and widths,
    // in the query's field order; applied again each time the query opens.
    // An empty layout shows every visible field.
    void setColumnLayout(std::vector<GridColumnSetup> columns);
    const std::vector<GridColumnSetup> &columnLayout() const { return m_columnLayout; }
    void setTitleAlignment(Qt::Alignment alignment);

    // The footer row under the rows (hidden until shown). While it shows, the
    // rows scroll by pixels.
    void setFooterVisible(bool on);
    bool isFooterVisible() const;
    GridFooter *footer(); // created on first use

    // Shows a field as a check box column (checked "1", unchecked "0" unless
    // given): a click in the cell or Space toggles it. The query needs cached
    // updates. The setting holds for every opening of a field of that name.
    void setCheckBoxField(const QString &fieldName, const QString &checkedValue = QStringLiteral("1"),
                          const QString &uncheckedValue = QStringLiteral("0"), const QString &title = QString());
    void removeCheckBoxField(const QString &fieldName);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    void modelWasReset();
    void followQuery();
    void sortByTitle(int logical);
    int logicalColumn(int visibleIndex) const;
    int visibleIndex(int logicalColumn) const;
    void applyCheckBoxColumns();

    void applyColumnLayout();
    int footerHeight() const;
    void placeFooter();

    QueryModel *m_model;
    QPointer<db::DataSource> m_dataSource;
    std::vector<GridColumnSetup> m_columnLayout;
    GridFooter *m_footer = nullptr;
    QMetaObject::Connection m_scrolled;
    int m_selectedIndex = 0;
    bool m_syncing = false;
    bool m_sortableByTitle = false;
    QAbstractItemDelegate *m_checkBoxDelegate = nullptr;
};

} // namespace korva::ui

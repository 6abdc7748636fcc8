/*
 * Shows a query's records in a table view and keeps the view's current cell and the query's
 * current record in step. The model caches row and column counts at each reset and reads cell
 * values from the query on demand; edits go back through setRecNo, edit, set and post under
 * guarded(). Sorting rearranges only a mapping between shown rows and query rows, so code that
 * crosses between the two must translate with queryRow() or shownRow(), and record numbers are
 * 1-based while rows are 0-based. A model reset drops the sort, then the grid reapplies column
 * widths, layout, check-box delegates and current record.
 */
#include "ui/DBGrid.h"
#include "core/Convert.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "ui/GridFooter.h"
#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace korva::ui {

namespace {

// Decides both the right alignment of cells and, together with the date types, whether sorting
// compares values instead of texts.
bool isNumeric(db::FieldType t)
{
    return t == db::FieldType::Float || t == db::FieldType::Integer;
}

// A value as its field shows it (the field's display format, if any).
QString cellText(const db::Field &f, const Variant &v)
{
    // Tested before the type, so that a null number, date or blob shows a blank cell and not a
    // zero, a zero date or "(BLOB)".
    if (v.isNullOrEmpty()) return QString();
    const QString &format = f.displayFormat();
    switch (f.dataType()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
        if (!format.isEmpty()) return formatFloat(format, v.toDouble());
        break;
    case db::FieldType::Date:
        return format.isEmpty() ? dateToStr(DateTime(v.rawDouble())) : formatDateTime(format, DateTime(v.rawDouble()));
    case db::FieldType::DateTime:
        if (!format.isEmpty()) return formatDateTime(format, DateTime(v.rawDouble()));
        break;
    case db::FieldType::Blob: return QStringLiteral("(BLOB)");
    default: break;
    }
    // Reached by types without a case of their own, and by numbers and date-times whose field has
    // no display format.
    return v.toString();
}

} // namespace

// ---------------------------------------------------------------- QueryModel

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(db::Query *query)
{
    if (query == m_query) return;
    if (m_query) disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &db::Query::opened, this, &QueryModel::reload);
        connect(query, &db::Query::closed, this, &QueryModel::reload);
        connect(query, &db::Query::dataChanged, this, &QueryModel::currentRowChanged);
        // When destroyed is emitted, the Query part of the object is already gone. The pointer is
        // cleared first so that reload() resets to an empty table without calling into it.
        connect(query, &QObject::destroyed, this, [this] {
            m_query = nullptr;
            reload();
        });
    }
    reload();
}

void QueryModel::setReadOnly(bool on)
{
    if (on == m_readOnly) return;
    m_readOnly = on;
    // Editability is reported by flags(), which views don't watch, so the whole table is announced
    // as changed. An empty table has no valid corner indexes to announce.
    if (m_rows > 0 && m_columns > 0) emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

// Takes the counts afresh between beginResetModel and endResetModel, as views may not see them
// change outside a reset. The sort mapping is cleared with them, because its row numbers belong to
// the previous set of records. An absent or closed query gives a table of 0 by 0.
void QueryModel::reload()
{
    beginResetModel();
    const bool active = m_query && m_query->isActive();
    m_rows = active ? m_query->recordCount() : 0;
    m_columns = active ? m_query->fieldCount() : 0;
    m_order.clear();
    m_position.clear();
    m_sortColumn = -1;
    endResetModel();
}

// Announces the current record's cells after the query reports a data change. recNo() counts from
// 1: record 3 is query row 2, which shownRow() then turns into the row where the sorted view has
// it.
void QueryModel::currentRowChanged()
{
    if (!m_query || !m_query->isActive() || m_columns == 0) return;
    const int row = m_query->recNo() - 1;
    if (row >= 0 && row < m_rows) emit dataChanged(index(shownRow(row), 0), index(shownRow(row), m_columns - 1));
}

// Without a sort the mapping is empty and a row maps to itself. A row outside the mapping is also
// passed through unchanged, so -1 stays -1 and callers can still test for it.
int QueryModel::queryRow(int shownRow) const
{
    return m_order.empty() || shownRow < 0 || shownRow >= int(m_order.size()) ? shownRow
                                                                              : m_order[std::size_t(shownRow)];
}

int QueryModel::shownRow(int queryRow) const
{
    return m_position.empty() || queryRow < 0 || queryRow >= int(m_position.size()) ? queryRow
                                                                                    : m_position[std::size_t(queryRow)];
}

// Sorts a list of query row numbers and leaves the query alone. Persistent indexes, which carry
// the view's current cell and selection, are moved along so that they stay on the same records.
void QueryModel::sortRows(int column, Qt::SortOrder order)
{
    if (!m_query || !m_query->isActive() || column < 0 || column >= m_columns) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The query rows behind the persistent indexes must be noted now, while m_order still
    // describes the old arrangement.
    std::vector<int> oldQueryRows;
    oldQueryRows.reserve(std::size_t(before.size()));
    for (const QModelIndex &i : before) oldQueryRows.push_back(queryRow(i.row()));

    // Numbers and dates by value, texts as a reader orders them (accents
    // beside their letters, case ignored); empty values last either way.
    const bool numeric = isNumeric(m_query->field(column).dataType())
                         || m_query->field(column).dataType() == db::FieldType::Date
                         || m_query->field(column).dataType() == db::FieldType::DateTime;
    // Numeric mode compares runs of digits as numbers, which puts "Item 9" before "Item 10".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<Variant> values(static_cast<std::size_t>(m_rows));
    // Values are fetched once per row up front, so that the many comparisons of the sort don't go
    // back to the query.
    for (int r = 0; r < m_rows; ++r) values[std::size_t(r)] = m_query->valueAt(r, column);
    m_order.resize(std::size_t(m_rows));
    for (int r = 0; r < m_rows; ++r) m_order[std::size_t(r)] = r;
    const bool ascending = order == Qt::AscendingOrder;
    // Being stable, the sort leaves rows with equal values in the query's order, in both
    // directions.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const Variant &x = values[std::size_t(a)], &y = values[std::size_t(b)];
        // This test stands before the direction is applied, which is what keeps empty values last
        // in a descending sort too. Two empty values compare as equal, as the strict ordering
        // std::stable_sort requires.
        if (x.isNullOrEmpty() || y.isNullOrEmpty()) return !x.isNullOrEmpty() && y.isNullOrEmpty();
        const int c = numeric ? (x.toDouble() < y.toDouble()   ? -1
                                 : x.toDouble() > y.toDouble() ? 1
                                                               : 0)
                              : collator.compare(x.toString(), y.toString());
        return ascending ? c < 0 : c > 0;
    });
    // Builds the inverse of m_order. Values 30, 10, 20 sorted ascending give m_order {1, 2, 0} and
    // m_position {2, 0, 1}: query row 0, holding 30, is shown in row 2.
    m_position.assign(std::size_t(m_rows), 0);
    for (int r = 0; r < m_rows; ++r) m_position[std::size_t(m_order[std::size_t(r)])] = r;
    m_sortColumn = column;
    m_sortOrder = order;

    // The two lists must match entry by entry. Columns stay as they were, since only rows move,
    // and the change has to be made before layoutChanged is emitted.
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(shownRow(oldQueryRows[std::size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent, which is a cell, reports none.
    return parent.isValid() ? 0 : m_rows;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns) return {};
    // The cached counts may outlive the state they were taken from, so the query itself is asked
    // again before a field is touched.
    if (!m_query || !m_query->isActive() || index.column() >= m_query->fieldCount()) return {};
    if (role == Qt::CheckStateRole) return checkState(index);
    db::Field &field = m_query->field(index.column());
    const int row = queryRow(index.row());
    switch (role) {
    case Qt::DisplayRole: return cellText(field, m_query->valueAt(row, index.column()));
    // The text an editor starts from. It leaves out the field's display format, and a null value
    // gives an empty string so that the editor opens blank.
    case Qt::EditRole: {
        const Variant v = m_query->valueAt(row, index.column());
        if (v.isNullOrEmpty()) return QString();
        return field.dataType() == db::FieldType::Date ? dateToStr(DateTime(v.rawDouble())) : v.toString();
    }
    case Qt::TextAlignmentRole:
        return int(isNumeric(field.dataType()) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= m_columns || !m_query || !m_query->isActive() || section >= m_query->fieldCount())
        return {};
    // A check-box field's title replaces the field's label even when it is empty, which leaves the
    // caption blank.
    if (const CheckBoxField *checkBox = checkBoxField(section)) return checkBox->title;
    return m_query->field(section).displayLabel();
}

// Check-box columns are checkable whether or not the model is read-only, and they don't get the
// editable flag, so no text editor opens over the box.
Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (checkBoxField(index.column())) return f | Qt::ItemIsUserCheckable;
    if (!m_readOnly) f |= Qt::ItemIsEditable;
    return f;
}

// Writes one cell by making its record current, then editing and posting it. With m_order {1, 2,
// 0}, an edit in shown row 0 goes to query row 1, so record 2. An exception from any step is
// reported by guarded() and turns the result into false. No dataChanged is emitted here: the
// repaint comes from the query's own signal through currentRowChanged().
bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) return setCheckState(index, value);
    if (role != Qt::EditRole || m_readOnly || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return false;
    if (!m_query || !m_query->isActive()) return false;
    db::Query *q = m_query;
    const int row = queryRow(index.row());
    return guarded([&] {
        q->setRecNo(row + 1);
        q->edit();
        q->field(index.column()).setAsString(value.toString());
        q->post();
    });
}

// ---------------------------------------------------------------- QueryModel: check-box fields

void QueryModel::setCheckBoxField(const QString &fieldName, const CheckBoxField &format)
{
    // The upper-cased key makes the lookup independent of case. Entries are kept by name, not
    // column, so they hold across openings. The full reset is what makes the grid assign its
    // column delegates again.
    m_checkBoxes.insert(fieldName.toUpper(), format);
    reload();
}

void QueryModel::removeCheckBoxField(const QString &fieldName)
{
    // Removing a name that isn't registered causes no reset, which would otherwise throw away the
    // user's sort.
    if (m_checkBoxes.remove(fieldName.toUpper()) > 0) reload();
}

// The result points into m_checkBoxes, so don't keep it across a call that adds or removes a
// check-box field. A non-null result also tells the caller that the query is present and active.
const QueryModel::CheckBoxField *QueryModel::checkBoxField(int column) const
{
    if (m_checkBoxes.isEmpty() || !m_query || !m_query->isActive() || column < 0 || column >= m_query->fieldCount())
        return nullptr;
    const auto it = m_checkBoxes.constFind(m_query->field(column).fieldName().toUpper());
    return it == m_checkBoxes.cend() ? nullptr : &*it;
}

// Compares the value's text exactly, case included. With the default values "1" is checked, while
// "0", "2" and null are unchecked. For other columns the invalid result tells the view that there
// is no check box.
QVariant QueryModel::checkState(const QModelIndex &index) const
{
    const CheckBoxField *checkBox = checkBoxField(index.column());
    if (!checkBox) return {};
    const Variant v = m_query->valueAt(queryRow(index.row()), index.column());
    const QString text = v.isNullOrEmpty() ? QString() : v.toString();
    return text == checkBox->checkedValue ? Qt::Checked : Qt::Unchecked;
}

// Deliberately independent of m_readOnly, unlike setData() for text. Any state other than Checked
// writes uncheckedValue. The write takes the same path as a text edit, including the 1-based
// record number.
bool QueryModel::setCheckState(const QModelIndex &index, const QVariant &state)
{
    const CheckBoxField *checkBox = index.isValid() && index.row() < m_rows ? checkBoxField(index.column()) : nullptr;
    if (!checkBox) return false;
    const QString value = state.toInt() == Qt::Checked ? checkBox->checkedValue : checkBox->uncheckedValue;
    db::Query *q = m_query;
    const int row = queryRow(index.row());
    return guarded([&] {
        q->setRecNo(row + 1);
        q->edit();
        q->field(index.column()).setAsString(value);
        q->post();
    });
}

namespace {

// A check-box field's cell: a check box in the middle of the cell's
// background. A click anywhere in the cell toggles it as the button goes
// down; a double click (a press, then the double click) toggles it once.
// Space toggles the current cell.
class CheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The state is read before the indicator feature and text are removed from the option. The
        // style then draws just the cell's background, selection and focus, and the box is added
        // in the middle afterwards.
        const bool checked = opt.checkState == Qt::Checked;
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionViewItem box = opt;
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, opt.widget));
        box.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, size, opt.rect);
        // The focus state was already drawn for the whole cell and isn't to be repeated on the
        // small box.
        box.state &= ~QStyle::State_HasFocus;
        box.state |= checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton || !option.rect.contains(e->position().toPoint())) return false;
            toggle(model, index);
            return false; // the view still makes the cell current
        }
        case QEvent::MouseButtonDblClick:
        // Answered here without the base class, whose own toggle on release could undo the one
        // made on the press.
        case QEvent::MouseButtonRelease: return false;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
            toggle(model, index);
            // Reporting the key as handled keeps the view from also using Space for selection.
            return true;
        }
        default: return false;
        }
    }

private:
    // Goes through the model's CheckStateRole, so the delegate doesn't need to know the field's
    // checked and unchecked values.
    static void toggle(QAbstractItemModel *model, const QModelIndex &index)
    {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

// ---------------------------------------------------------------- DBGrid

DBGrid::DBGrid(const QString &name, QWidget *parent) : QTableView(parent), m_model(new QueryModel(this))
{
    FocusManager::instance();
    setObjectName(name);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Matches the model, which starts out read-only; setReadOnly() changes both together.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(4); // the fields' widths decide
    // Connected after setModel(), so the view and its header handle a reset first and the columns
    // exist when these slots set widths and delegates.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::modelWasReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyCheckBoxColumns);
    // A title handler takes precedence over sorting. It receives the visible index, not the
    // logical one, and runs from a copy so that it may replace OnTitleClick while it is running.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!OnTitleClick) {
            if (m_sortableByTitle) sortByTitle(logical);
            return;
        }
        const GridColumn c = column(visibleIndex(logical));
        const auto handler = OnTitleClick;
        guarded([&] { handler(c); });
    });
    // As tall as the font needs, so that a dialog shows as many rows as it can.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DBGrid::setDataSource(db::DataSource *source)
{
    // There is no early return for the same source; cutting the old connections first keeps a
    // repeated call from connecting twice.
    if (m_dataSource) disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (!source) {
        setQuery(nullptr);
        return;
    }
    // A disabled source counts as having no query, which empties the grid until it is enabled
    // again.
    auto follow = [this] {
        if (m_dataSource) setQuery(m_dataSource->isEnabled() ? m_dataSource->dataSet() : nullptr);
    };
    connect(source, &db::DataSource::dataSetChanged, this, follow);
    connect(source, &db::DataSource::enabledChanged, this, follow);
    follow();
}

// The model makes its own connections to the query, so the grid keeps a handle to its one scrolled
// connection and replaces that alone. The model comes last because its reset already leads to
// followQuery().
void DBGrid::setQuery(db::Query *query)
{
    if (query == m_model->query()) return;
    disconnect(m_scrolled);
    if (query) m_scrolled = connect(query, &db::Query::scrolled, this, &DBGrid::followQuery);
    m_model->setQuery(query);
}

void DBGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    // The model's flag decides whether a cell can be edited, the triggers which actions start an
    // editor. Check-box cells toggle through the delegate's editorEvent and don't depend on these
    // triggers.
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
}

int DBGrid::fieldCount() const
{
    int n = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c)) ++n;
    return n;
}

int DBGrid::selectedIndex() const
{
    // Clamped on reading, not on storing: a stored 5 with three visible columns reads as 2, and as
    // 5 again once enough columns are shown. Without columns the result is 0.
    return std::clamp(m_selectedIndex, 0, std::max(0, fieldCount() - 1));
}

// The index is stored even when there are no rows or no such column yet, and followQuery() applies
// it once the query has records. Without a current cell, the row is taken from the query's current
// record.
void DBGrid::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    const int logical = logicalColumn(index);
    if (logical < 0 || m_model->rowCount() == 0) return;
    int row = currentIndex().row();
    if (row < 0) row = query() && query()->isActive() ? m_model->shownRow(std::max(0, query()->recNo() - 1)) : 0;
    setCurrentIndex(m_model->index(row, logical));
}

GridColumn DBGrid::column(int index) const
{
    GridColumn c;
    const int logical = logicalColumn(index);
    // An index out of range or a closed query gives a GridColumn with index -1 and a null field,
    // so handlers should test for that. Otherwise the field pointer refers to the query's own
    // field.
    if (logical < 0 || !query() || !query()->isActive()) return c;
    c.index = index;
    c.field = &query()->field(logical);
    c.fieldName = c.field->fieldName();
    return c;
}

// The setting is stored in the query's field. While a column layout is set, it has the last word,
// since refreshColumns() ends by applying it.
void DBGrid::setFieldVisible(const QString &fieldName, bool visible)
{
    if (!query() || !query()->isActive()) return;
    if (db::Field *f = query()->findField(fieldName)) {
        f->setVisible(visible);
        refreshColumns();
    }
}

void DBGrid::refreshColumns()
{
    db::Query *q = query();
    if (!q || !q->isActive()) return;
    const QFontMetrics fm(font());
    const QFontMetrics titleFm(horizontalHeader()->font());
    for (int c = 0; c < m_model->columnCount() && c < q->fieldCount(); ++c) {
        const db::Field &f = q->field(c);
        setColumnHidden(c, !f.isVisible());
        // A width of 10 characters at 7 pixels gives 74; a title 90 pixels wide needs 98, so the
        // column becomes 98 pixels wide.
        const int dataWidth = f.displayWidth() * fm.averageCharWidth() + 4;
        const int titleWidth = titleFm.horizontalAdvance(f.displayLabel()) + 8;
        setColumnWidth(c, std::max(dataWidth, titleWidth));
    }
    // Must come last, because the layout overrides the visibility and widths just set.
    applyColumnLayout();
}

// Carries a move of the current cell over to the query. The column is remembered even while
// m_syncing is set, but then the row isn't written back, as the move came from the query. If the
// query refuses the new record, followQuery() returns the grid to the record that is still
// current.
void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    m_selectedIndex = visibleIndex(current.column());
    if (m_syncing) return;
    db::Query *q = query();
    const int row = m_model->queryRow(current.row());
    if (!q || !q->isActive() || row == q->recNo() - 1) return;
    if (!guarded([&] { q->setRecNo(row + 1); })) followQuery();
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (OnDblClick) {
        // Run from a copy, so that the handler may replace OnDblClick during the call.
        const NotifyEvent handler = OnDblClick;
        guarded([&] { handler(this); });
    }
}

void DBGrid::modelWasReset()
{
    horizontalHeader()->setSortIndicatorShown(false); // the query's own order again
    refreshColumns();
    followQuery();
    // The query's after-open handler runs after the grid hears of the opening
    // (it may hide fields or set widths): apply the columns once more.
    QTimer::singleShot(0, this, [this] {
        refreshColumns();
        followQuery();
    });
}

void DBGrid::sortByTitle(int logical)
{
    // The first click on a title sorts ascending, the next one on the same title descending, and
    // another column starts ascending again. A reset sets the sort column to -1, so the cycle
    // restarts.
    const Qt::SortOrder order = m_model->sortColumn() == logical && m_model->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    m_model->sortRows(logical, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(logical, order);
    followQuery();
}

// Moves the current cell to the query's current record, keeping the selected column. A recNo() of
// 0 gives row -1, which shownRow() passes through and the check below rejects.
void DBGrid::followQuery()
{
    db::Query *q = query();
    if (!q || !q->isActive() || m_model->rowCount() == 0) return;
    const int row = m_model->shownRow(q->recNo() - 1);
    const int logical = logicalColumn(selectedIndex());
    if (row < 0 || logical < 0) return;
    const QModelIndex target = m_model->index(row, logical);
    if (currentIndex() == target) return;
    // Tells currentChanged() that this move came from the query and must not be sent back to it.
    m_syncing = true;
    setCurrentIndex(target);
    m_syncing = false;
}

// With columns A, B and C and B hidden, visible index 1 is logical column 2, and visible index 2
// gives -1.
int DBGrid::logicalColumn(int visibleIndex) const
{
    if (visibleIndex < 0) return -1;
    int n = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        if (n == visibleIndex) return c;
        ++n;
    }
    return -1;
}

// The inverse of logicalColumn(): it counts the visible columns to the left. A hidden column
// therefore gets the index of the next visible one.
int DBGrid::visibleIndex(int logicalColumn) const
{
    int n = 0;
    for (int c = 0; c < logicalColumn && c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c)) ++n;
    return n;
}

// ---------------------------------------------------------------- column layout and footer

void DBGrid::setColumnLayout(std::vector<GridColumnSetup> columns)
{
    m_columnLayout = std::move(columns);
    refreshColumns();
}

void DBGrid::setTitleAlignment(Qt::Alignment alignment)
{
    horizontalHeader()->setDefaultAlignment(alignment);
}

void DBGrid::applyColumnLayout()
{
    db::Query *q = query();
    if (m_columnLayout.empty() || !q || !q->isActive()) return;
    QHeaderView *header = horizontalHeader();
    const int columns = std::min(m_model->columnCount(), q->fieldCount());
    for (int c = 0; c < columns; ++c) {
        db::Field &f = q->field(c);
        const auto setup = std::find_if(m_columnLayout.begin(), m_columnLayout.end(), [&](const GridColumnSetup &s) {
            return s.fieldName.compare(f.fieldName(), Qt::CaseInsensitive) == 0;
        });
        const bool shown = setup != m_columnLayout.end();
        // Visibility and caption are written into the query's fields, not just the header, so
        // fieldCount() and headerData() agree with the layout. If a field name is listed twice,
        // the first entry counts.
        f.setVisible(shown);
        setColumnHidden(c, !shown);
        if (!shown) continue;
        if (!setup->caption.isEmpty()) f.setDisplayLabel(setup->caption);
        if (setup->width > 0) {
            // A section left in Stretch mode would ignore the width, so the mode is reset first.
            // Columns of width 0 share what remains: with 400 pixels and fixed columns of 100 and
            // 120, a single one gets 180.
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            setColumnWidth(c, setup->width);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
    // The captions were changed in the fields, behind the model's back, so the header has to be
    // told to read them again.
    if (columns > 0) emit m_model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

GridFooter *DBGrid::footer()
{
    if (!m_footer) {
        m_footer = new GridFooter(this);
        m_footer->hide();
    }
    return m_footer;
}

void DBGrid::setFooterVisible(bool on)
{
    footer()->setVisible(on);
    // Scrolling by items aligns the last row with the bottom of the rows
    // area, under the footer; by pixels the range decides (updateGeometries).
    setVerticalScrollMode(on ? ScrollPerPixel : ScrollPerItem);
    updateGeometries();
}

bool DBGrid::isFooterVisible() const
{
    // Asks isHidden() instead of isVisible(), so the footer already counts before the grid itself
    // appears on screen.
    return m_footer && !m_footer->isHidden();
}

int DBGrid::footerHeight() const
{
    return isFooterVisible() ? m_footer->sizeHint().height() : 0;
}

// The footer lies over the bottom of the rows area, so the vertical range must
// let the last rows scroll into the part above it.
void DBGrid::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    const int position = bar->value(); // the table view clamps it to its own, shorter range
    QTableView::updateGeometries();
    const int h = footerHeight();
    if (h == 0) return;
    // With a viewport of 200 pixels, a footer of 20 and rows totalling 500, room is 180 and the
    // range ends at 320, not 300. At 320 the last row ends right above the footer.
    const int room = std::max(0, viewport()->height() - h);
    bar->setPageStep(room);
    bar->setRange(0, std::max(0, verticalHeader()->length() - room));
    // Gives back a position the base class cut short: in that example 315 was reduced to 300 and
    // is restored here. Without this, each recalculation would pull the last rows back under the
    // footer.
    if (position > bar->value()) bar->setValue(std::min(position, bar->maximum()));
    const QRect area = viewport()->geometry();
    // The footer is a child of the grid, not of the viewport, so it is placed in the grid's
    // coordinates. QRect::bottom() is the last row of pixels inside, hence the + 1.
    m_footer->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
    m_footer->raise();
}

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    const int h = footerHeight();
    if (h == 0 || !index.isValid()) return;
    // A row under the footer is out of sight: bring it just above.
    const int below = rowViewportPosition(index.row()) + rowHeight(index.row()) - (viewport()->height() - h);
    // The bar counts pixels while the footer shows, so the overlap can be added directly. With 180
    // pixels free, a row of height 20 at 170 reaches 190 and scrolls by 10.
    if (below > 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + below);
}

// ---------------------------------------------------------------- DBGrid: check-box columns

void DBGrid::setCheckBoxField(const QString &fieldName, const QString &checkedValue, const QString &uncheckedValue,
                              const QString &title)
{
    // The model's reset triggers refreshColumns() and applyCheckBoxColumns(), so nothing more
    // needs to be called here.
    m_model->setCheckBoxField(fieldName, {checkedValue, uncheckedValue, title});
}

void DBGrid::removeCheckBoxField(const QString &fieldName)
{
    m_model->removeCheckBoxField(fieldName);
}

// Runs at every model reset, as a field may then sit in a different column. One delegate, owned by
// the grid, serves all check-box columns; nullptr gives the others the view's default delegate
// back.
void DBGrid::applyCheckBoxColumns()
{
    if (!m_checkBoxDelegate) m_checkBoxDelegate = new CheckBoxDelegate(this);
    for (int c = 0; c < m_model->columnCount(); ++c)
        setItemDelegateForColumn(c, m_model->checkBoxField(c) ? m_checkBoxDelegate : nullptr);
}

} // namespace korva::ui

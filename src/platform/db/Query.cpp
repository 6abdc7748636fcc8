/*
 * Runs a SQL statement with bound parameters on a named database and presents its rows as typed
 * fields at a movable current record. Opening and executing both go through logged(), which checks
 * the parameters, connects and keeps the log entry. The position is m_row within the held rows
 * plus m_windowStart, the rows before them, so a whole result and a forward-only window share one
 * record numbering. Fields keep no values: they read through currentValue(), where edits waiting
 * in m_pending hide the row's own value until post() or cancel(). Closing destroys the fields, so
 * references to them end there.
 */
#include "db/Query.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "db/Database.h"
#include "db/Session.h"
#include "db/SqlParams.h"
#include "db/StatementLog.h"
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <limits>

namespace korva::db {

namespace {

// Text columns take their declared size, or 20 when none is given: size 40 gives 40, size 0 gives
// 20.
int defaultDisplayWidth(const ColumnInfo &c)
{
    switch (c.type) {
    case FieldType::String: return c.size > 0 ? c.size : 20;
    case FieldType::Integer: return 11;
    case FieldType::Date: return 10;
    case FieldType::DateTime: return 18;
    case FieldType::Boolean: return 5;
    default: return 10;
    }
}

[[noreturn]] void raiseClosed()
{
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

[[noreturn]] void raiseNotEditing()
{
    throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

[[noreturn]] void raiseReadOnly()
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

[[noreturn]] void raiseUniDirectional()
{
    throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

} // namespace

// ---------------------------------------------------------------- Field

Field::Field(Query &query, int index, ColumnInfo column)
    : m_query(query), m_index(index), m_column(std::move(column)), m_displayWidth(defaultDisplayWidth(m_column))
{}

// A value already of the column's kind passes through unchanged, and null comes out as null before
// any conversion is tried. Both reading and setting go through here, so pending values have the
// same kind as values read from the rows.
Variant Field::coerce(const Variant &v) const
{
    if (v.isNullOrEmpty()) return Variant::null();
    switch (m_column.type) {
    case FieldType::Float: return v.type() == VarType::Double ? v : Variant::fromDouble(v.toDouble());
    case FieldType::Integer: return v.type() == VarType::Integer ? v : Variant::fromInt(v.toInt());
    case FieldType::Date:
    case FieldType::DateTime: return v.isDate() ? v : Variant::fromDateTime(v.toDateTime());
    case FieldType::String:
    case FieldType::Memo: return v.type() == VarType::UString ? v : Variant::fromString(v.toString());
    case FieldType::Blob: return v.isBytes() ? v : Variant::fromBytes(v.toBytes());
    case FieldType::Boolean: return v.type() == VarType::Boolean ? v : Variant::fromBool(v.toBool());
    case FieldType::Unknown: break;
    }
    return v;
}

Variant Field::asVariant() const
{
    return coerce(m_query.currentValue(m_index));
}

// Looks at the raw value without coerce(), so a value that cannot be converted to the column's
// type does not make this raise.
bool Field::isNull() const
{
    return m_query.currentValue(m_index).isNullOrEmpty();
}

QString Field::asString() const
{
    const Variant v = asVariant();
    if (v.isNull()) return QString();
    // A Date column shows its date part only. rawDouble() can be read directly because coerce()
    // has already made the value a date.
    if (m_column.type == FieldType::Date) return dateToStr(DateTime(v.rawDouble()));
    return v.toString();
}

double Field::asFloat() const
{
    return asVariant().toDouble();
}

std::int32_t Field::asInteger() const
{
    return asVariant().toInt();
}

DateTime Field::asDateTime() const
{
    return asVariant().toDateTime();
}

QByteArray Field::asBytes() const
{
    // Takes the raw value instead of the coerced one, so a column that is not a Blob gives the
    // bytes of its value as stored, not of a converted one.
    const Variant v = m_query.currentValue(m_index);
    if (v.isNullOrEmpty()) return QByteArray();
    return v.toBytes();
}

// The display format applies to number and date columns only; without one, and for the other types
// except Blob, the text is that of asString().
QString Field::displayText() const
{
    const Variant v = asVariant();
    if (v.isNull()) return QString();
    switch (m_column.type) {
    case FieldType::Float:
    case FieldType::Integer:
        if (!m_displayFormat.isEmpty()) return formatFloat(m_displayFormat, v.toDouble());
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (!m_displayFormat.isEmpty()) return formatDateTime(m_displayFormat, DateTime(v.rawDouble()));
        break;
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: break;
    }
    return asString();
}

// Conversion comes before the store, so a value that cannot be converted raises and leaves the
// pending edits as they were.
void Field::setAsVariant(const Variant &v)
{
    m_query.setCurrentValue(m_index, coerce(v));
}

void Field::setAsString(const QString &v)
{
    // An empty text clears a field that does not hold text.
    if (v.isEmpty() && m_column.type != FieldType::String && m_column.type != FieldType::Memo) clear();
    else setAsVariant(Variant::fromString(v));
}

void Field::setAsFloat(double v)
{
    setAsVariant(Variant::fromDouble(v));
}
void Field::setAsInteger(std::int32_t v)
{
    setAsVariant(Variant::fromInt(v));
}
void Field::setAsDateTime(DateTime v)
{
    setAsVariant(Variant::fromDateTime(v));
}
void Field::clear()
{
    m_query.setCurrentValue(m_index, Variant::null());
}

// ---------------------------------------------------------------- Query

Query::Query(QObject *parent) : QObject(parent) {}

Query::~Query()
{
    // Passes false so that no closed() signal goes out while the object is being destroyed.
    closeInternal(false);
}

void Query::setDatabaseName(const QString &name)
{
    // Setting the same name again is accepted even while the query is open, because this test
    // comes before the one that raises.
    if (name == m_databaseName) return;
    if (isActive()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_databaseName = name;
}

void Query::setUniDirectional(bool on)
{
    if (on == m_uniDirectional) return;
    if (isActive()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_uniDirectional = on;
}

void Query::setFetchWindow(int rows)
{
    // Can be changed while the query is open; the new size counts from the next window fetched.
    m_fetchWindow = std::max(1, rows);
}

void Query::setSql(const QStringList &lines)
{
    m_sql = lines;
    sqlChanged();
}

void Query::setSqlText(const QString &text)
{
    // The two-character break stands first in the pattern so that it is matched whole: "a\r\nb"
    // gives two lines, not three with an empty one between.
    setSql(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
}

void Query::addSql(const QString &line)
{
    m_sql.append(line);
    sqlChanged();
}

void Query::clearSql()
{
    m_sql.clear();
    sqlChanged();
}

// Closes before the parameters are rebuilt, so rows of the old statement never stand beside
// parameters of the new one. Adding a statement line by line repeats this for each line.
void Query::sqlChanged()
{
    closeInternal(true);
    m_params.rebuild(sqlParamNames(text()));
}

// Runs call(connection, text, values) on the query's database, logged as the
// statement it is; the database is remembered once the statement has run.
template <typename Call>
auto Query::logged(bool forOpen, Call &&call)
{
    const QString sql = text();
    if (sql.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("No SQL statement available"));
    Database &db = Session::defaultSession().databaseByName(m_databaseName);
    // Checked before connecting, so a forgotten parameter is reported without opening the database
    // or leaving a log entry.
    if (!m_params.unboundNames().isEmpty())
        throw EDatabaseError(QStringLiteral("ORA-01008: not all variables bound"), 1008);
    if (!db.isConnected()) db.open();
    Connection &conn = db.connection();
    // Recorded before the call, so a statement that fails is in the log too; the ticket ties the
    // error message to its entry.
    const qint64 ticket = StatementLog::record(forOpen ? LoggedStatement::Kind::Open : LoggedStatement::Kind::Exec,
                                               m_databaseName, sql, m_params);
    try {
        auto r = call(conn, sql, m_params.values());
        // Reached only when the call succeeded; after a failure m_database keeps the null that
        // open() gave it.
        m_database = &db;
        return r;
    } catch (const Exception &e) {
        StatementLog::recordError(ticket, e.message());
        throw;
    } catch (const std::exception &e) {
        StatementLog::recordError(ticket, QString::fromUtf8(e.what()));
        throw;
    }
}

db::StatementResult Query::run(bool forOpen)
{
    return logged(forOpen, [](Connection &conn, const QString &sql, const ParamValues &values) {
        return conn.execute(sql, values);
    });
}

void Query::open()
{
    if (isActive()) return;
    m_database = nullptr;
    if (m_uniDirectional) {
        m_cursor = logged(true, [](Connection &conn, const QString &sql, const ParamValues &values) {
            return conn.openCursor(sql, values);
        });
        if (m_cursor) {
            // The statement has run but its first rows are still to be read. If that fails, the
            // cursor and the database are let go, so the query stays closed and a later open()
            // starts afresh.
            try {
                m_rows = readWindow();
            } catch (...) {
                m_cursor.reset();
                m_database = nullptr;
                throw;
            }
        }
    } else {
        m_rows = std::move(run(true).rows);
    }
    if (!m_rows) {
        m_database = nullptr;
        throw EDatabaseError(QStringLiteral("Error creating cursor handle: the statement returns no rows"));
    }
    m_windowStart = 0;
    m_rowsAffected = 0;
    buildFields();
    m_state = State::Browse;
    // The first record is current at once, with bof set as well; an empty result has no current
    // record, and both bof and eof are true.
    m_row = m_rows->rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows->rowCount() == 0;
    if (m_database) m_database->attachDataSet(this);
    // State, fields and position are complete by now, so slots and the handler can read the first
    // record. The signal comes before the handler.
    emit opened();
    if (m_afterOpen) m_afterOpen(*this);
}

void Query::execSQL()
{
    if (isActive()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    db::StatementResult r = run(false);
    m_database = nullptr; // nothing stays open on it
    m_rowsAffected = r.rowsAffected;
}

void Query::close()
{
    closeInternal(true);
}

// Also runs on a query that is not open, where it only resets the members; closed() is emitted
// only if the query was active. The signal comes last, so its slots find the query fully closed.
void Query::closeInternal(bool notify)
{
    const bool wasActive = isActive();
    if (m_database) m_database->detachDataSet(this);
    m_database = nullptr;
    m_pending.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_cursor.reset();
    m_rows.reset();
    m_windowStart = 0;
    m_state = State::Inactive;
    m_row = -1;
    m_bof = m_eof = true;
    if (wasActive && notify) emit closed();
}

void Query::buildFields()
{
    static std::atomic<quint64> serials{0};
    // The counter is shared by all queries and atomic, so queries opened on different threads get
    // different serials. The first one given is 1, which leaves 0 for a query that was never
    // opened.
    m_fieldsSerial = ++serials;
    m_fields.clear();
    m_fieldIndex.clear();
    const auto &cols = m_rows->columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        ColumnInfo c = cols[static_cast<std::size_t>(i)];
        // A repeated column name gets a suffix, so that every field has its own name.
        if (m_fieldIndex.contains(c.name.toUpper())) {
            const QString base = c.name;
            // Tries _1, _2 and so on until the name is free, ignoring case: three columns named ID
            // become ID, ID_1 and ID_2.
            for (int n = 1; m_fieldIndex.contains(c.name.toUpper()); ++n)
                c.name = base + QLatin1Char('_') + QString::number(n);
        }
        m_fieldIndex.insert(c.name.toUpper(), i);
        m_fields.push_back(std::make_unique<Field>(*this, i, std::move(c)));
    }
}

void Query::checkActive() const
{
    if (!isActive()) raiseClosed();
}

// Called before each move. An edit in progress is posted here, while m_row still points at the
// edited record; after the move its values would land in another row.
void Query::checkBrowseMode()
{
    checkActive();
    if (m_state == State::Edit) post();
}

void Query::moveTo(int row)
{
    if (row != m_row) {
        m_row = row;
        emit scrolled(recNo());
    }
}

void Query::checkBackward(int toRecNo) const
{
    if (m_uniDirectional && toRecNo < recNo()) raiseUniDirectional();
}

// The cursor's next window; a window shorter than asked for is the last one,
// and the cursor goes with it.
std::unique_ptr<RowSet> Query::readWindow()
{
    std::unique_ptr<RowSet> window = m_cursor->fetch(m_fetchWindow);
    // With 2500 rows and a window of 1000, the third window has 500 rows and ends the cursor. With
    // exactly 2000 rows the second window is full, so the end shows only when a third fetch brings
    // none.
    if (window->rowCount() < m_fetchWindow) m_cursor.reset();
    return window;
}

// Fetches the window after the current one; false (and the current one kept)
// when the result has ended.
bool Query::fetchNextWindow()
{
    if (!m_cursor) return false;
    std::unique_ptr<RowSet> window = readWindow();
    // Returning before anything is replaced keeps the last record current when the result ends
    // exactly at a window's edge.
    if (window->rowCount() == 0) return false;
    m_windowStart += m_rows->rowCount();
    m_rows = std::move(window);
    m_row = -1; // before the window's first row, which is the next record
    return true;
}

// Steps through the current window, then loads the next one and goes on. With windows of 1000,
// moving 3 from record 999 takes one step to m_row 999, loads a window (m_windowStart 1000, m_row
// -1) and takes two more to m_row 1, which is record 1002. A result that ends early leaves the
// last record current and sets eof. However many windows are crossed, scrolled() is emitted once.
int Query::moveForward(int distance)
{
    const int from = recNo();
    int moved = 0;
    while (moved < distance) {
        const int step = std::min(m_rows->rowCount() - 1 - m_row, distance - moved);
        if (step > 0) {
            m_row += step;
            moved += step;
        } else if (!fetchNextWindow()) {
            break;
        }
    }
    m_bof = false;
    m_eof = moved < distance;
    if (recNo() != from) emit scrolled(recNo());
    return moved;
}

void Query::first()
{
    checkBrowseMode();
    // Allowed while still on the first record, since nothing has to be read again.
    if (m_uniDirectional && recNo() > 1) raiseUniDirectional();
    moveTo(isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = isEmpty();
}

void Query::last()
{
    checkBrowseMode();
    if (m_uniDirectional) {
        // Forward to the end: the windows on the way are read and let go.
        if (!isEmpty()) moveForward(std::numeric_limits<int>::max());
        m_eof = true;
        m_bof = isEmpty();
        return;
    }
    moveTo(m_rows->rowCount() - 1);
    m_eof = true;
    m_bof = isEmpty();
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

int Query::moveBy(int distance)
{
    checkBrowseMode();
    if (m_uniDirectional) {
        if (distance < 0) raiseUniDirectional();
        if (isEmpty()) {
            m_bof = m_eof = true;
            return 0;
        }
        return distance > 0 ? moveForward(distance) : 0;
    }
    const int count = m_rows->rowCount();
    if (count == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    // Computed in long long so that a very large distance cannot overflow before it is clamped to
    // the rows.
    const int target = std::clamp<long long>(static_cast<long long>(m_row) + distance, 0, count - 1);
    const int moved = target - m_row;
    // Falling short of the distance is what sets eof or bof. From row 2 of 5, moving 10 stops at
    // row 4 with moved 2, so eof is set; next() on the last row moves 0 and sets it too, which
    // ends a reading loop. Distance 0 leaves both flags alone.
    if (distance > 0) {
        m_bof = false;
        m_eof = moved < distance;
    } else if (distance < 0) {
        m_eof = false;
        m_bof = moved > distance;
    }
    moveTo(target);
    return moved;
}

void Query::setRecNo(int recNo)
{
    checkBrowseMode();
    if (isEmpty()) return;
    if (m_uniDirectional) {
        // Numbers below 1 count as 1. A lower record than the current one raises before anything
        // moves; one beyond the end stops at the last record.
        checkBackward(std::max(recNo, 1));
        moveForward(std::max(recNo, 1) - this->recNo());
        m_bof = m_eof = false;
        return;
    }
    moveTo(std::clamp(recNo, 1, m_rows->rowCount()) - 1);
    m_bof = m_eof = false;
}

int Query::recordCount() const
{
    checkActive();
    return m_windowStart + m_rows->rowCount();
}

Field &Query::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range: %1").arg(index));
    return *m_fields[static_cast<std::size_t>(index)];
}

Field *Query::findField(const QString &name)
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.cend() ? nullptr : m_fields[static_cast<std::size_t>(*it)].get();
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name)) return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields) out << f->fieldName();
    return out;
}

Variant Query::valueAt(int absoluteRow, int column) const
{
    // Turns the row number of the whole result into one of the held window: with m_windowStart
    // 1000, row 1005 is held row 5, while row 999 gives -1 and so null.
    const int row = absoluteRow - m_windowStart;
    if (!m_rows || row < 0 || row >= m_rows->rowCount() || column < 0 || column >= fieldCount()) return Variant::null();
    if (m_state == State::Edit && row == m_row) {
        const auto it = m_pending.find(column);
        if (it != m_pending.end()) return it->second;
    }
    return m_fields[static_cast<std::size_t>(column)]->coerce(m_rows->value(row, column));
}

Variant Query::currentValue(int column) const
{
    // A pending edit wins over the stored value, so a field reads back what was just set. The
    // result is not coerced here; Field does that.
    if (m_state == State::Edit) {
        const auto it = m_pending.find(column);
        if (it != m_pending.end()) return it->second;
    }
    if (!m_rows || m_row < 0) return Variant::null();
    return m_rows->value(m_row, column);
}

void Query::setCurrentValue(int column, const Variant &v)
{
    if (m_state != State::Edit) raiseNotEditing();
    // Setting a column twice keeps the later value; the row itself is untouched until post().
    m_pending[column] = v;
}

void Query::edit()
{
    checkActive();
    if (m_state == State::Edit) return;
    if (!m_cachedUpdates || m_uniDirectional) raiseReadOnly();
    if (isEmpty()) throw EDatabaseError(QStringLiteral("Cannot edit an empty dataset"));
    m_pending.clear();
    m_state = State::Edit;
}

void Query::post()
{
    checkActive();
    if (m_state != State::Edit) raiseNotEditing();
    // Cached updates can be switched off after edit(). Posting then raises and the query stays in
    // Edit with its pending values, which cancel() can still drop.
    if (!m_cachedUpdates) raiseReadOnly();
    for (const auto &[col, v] : m_pending) m_rows->setValue(m_row, col, v);
    m_pending.clear();
    m_state = State::Browse;
    emit dataChanged();
}

// Does nothing outside Edit, so it can be called without checking the state first.
void Query::cancel()
{
    if (m_state != State::Edit) return;
    m_pending.clear();
    m_state = State::Browse;
    emit dataChanged();
}

} // namespace korva::db

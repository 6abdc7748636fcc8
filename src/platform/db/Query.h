#pragma once
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/Database.h"
#include "db/FieldType.h"
#include "db/Params.h"
#include "db/RowCursor.h"
#include "db/RowSet.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace korva::db {

class Query;

// One column of an open Query, read at the query's current record.
class Field {
public:
    Field(Query &query, int index, ColumnInfo column);

    const QString &fieldName() const { return m_column.name; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_column.name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    FieldType dataType() const { return m_column.type; }
    int size() const { return m_column.size; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int w) { m_displayWidth = w; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    int index() const { return m_index; }
    // Pattern for DisplayText: formatFloat for numbers, formatDateTime for dates.
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    Query &dataSet() const { return m_query; }

    // The value in the kind of the field's type: Double, Integer, UString,
    // Date or bytes; Null when the column is null.
    Variant asVariant() const;
    // Numbers through floatToStr, date-times through dateTimeToStr; null gives "".
    QString asString() const;
    double asFloat() const; // null gives 0; text that is no number raises EConvertError
    std::int32_t asInteger() const;
    DateTime asDateTime() const;
    QByteArray asBytes() const;
    bool isNull() const;
    // The value as shown: with the display format when there is one.
    QString displayText() const;

    // Setters need the query in edit state (cached updates); the value is
    // converted to the field's type.
    void setAsVariant(const Variant &v);
    void setAsString(const QString &v);
    void setAsFloat(double v);
    void setAsInteger(std::int32_t v);
    void setAsDateTime(DateTime v);
    void clear();

    // Converts a value to the kind of this field's type (EConvertError if it cannot).
    Variant coerce(const Variant &v) const;

private:
    Query &m_query;
    int m_index;
    ColumnInfo m_column;
    QString m_displayLabel;
    QString m_displayFormat;
    int m_displayWidth;
    bool m_visible = true;
};

// A statement on a database named by its alias, with named parameters; a
// statement that returns rows is opened and its rows are held in a RowSet and
// read through typed Fields at a current record.
class Query : public QObject {
    Q_OBJECT
public:
    using AfterOpenHandler = std::function<void(Query &)>;
    enum class State { Inactive, Browse, Edit };

    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    // The alias, resolved through the default Session when the query runs.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);        // raises while open
    Database *database() const { return m_database; } // the database it is open on

    // The statement as a list of lines. Changing it closes the query and
    // rebuilds the parameter list (values of names still present are kept).
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text); // split at line breaks
    void addSql(const QString &line);
    void clearSql();
    QString text() const { return m_sql.join(QLatin1Char('\n')); }

    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    Param &paramByName(const QString &name) { return m_params.paramByName(name); }
    int paramCount() const { return m_params.count(); }

    // Uni-directional (forward-only) mode, for a reader that goes through the
    // rows once: the rows come from the server a window at a time and only the
    // current window is held. Moving back (prior, first after the first record,
    // a lower recNo) raises EDatabaseError; recordCount() counts the rows read
    // so far; valueAt() sees the current window only; the rows cannot be edited.
    bool isUniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool on); // raises while open
    int fetchWindow() const { return m_fetchWindow; }
    void setFetchWindow(int rows); // rows a window holds, at least 1

    // Runs the statement and holds its rows. Raises EDatabaseError when a
    // parameter is unbound ("ORA-01008: not all variables bound"), when the
    // statement fails or returns no rows; the query then stays closed.
    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    // Runs a statement that returns no rows (the query must be closed).
    void execSQL();
    int rowsAffected() const { return m_rowsAffected; }

    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance); // returns how far it moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_row < 0 ? 0 : m_windowStart + m_row + 1; } // 1-based; 0 with no current record
    void setRecNo(int recNo);
    int recordCount() const;
    bool isEmpty() const { return !m_rows || (m_windowStart == 0 && m_rows->rowCount() == 0); }

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field &field(int index);
    // Case-insensitive; raises EDatabaseError "Field 'X' not found".
    Field &fieldByName(const QString &name);
    Field *findField(const QString &name);
    QStringList fieldNames() const;
    // Changes whenever the fields are built anew (each open), and is never the
    // same for two openings in the process: a lookup kept by field position is
    // only good while it holds the value it was made with.
    quint64 fieldsSerial() const { return m_fieldsSerial; }

    // Random access for views: the rows held (nullptr when closed) and a value
    // of any row (0-based) in the kind of its field's type.
    const RowSet *rowSet() const { return m_rows.get(); }
    Variant valueAt(int row, int column) const;

    void setAfterOpen(AfterOpenHandler handler) { m_afterOpen = std::move(handler); }

    // Cached updates: Edit, field setters and Post change only the rows held
    // here; nothing is ever written to the database.
    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }
    State state() const { return m_state; }
    void edit();
    void post();
    void cancel();

signals:
    void opened();
    void closed();
    void scrolled(int recNo);
    void dataChanged();

private:
    friend class Field;
    friend class Database;
    Variant currentValue(int column) const;
    void setCurrentValue(int column, const Variant &v);
    db::StatementResult run(bool open);
    template <typename Call>
    auto logged(bool open, Call &&call);
    int moveForward(int distance);
    std::unique_ptr<RowSet> readWindow();
    bool fetchNextWindow();
    void checkBackward(int toRecNo) const;
    void buildFields();
    void checkActive() const;
    void checkBrowseMode();
    void moveTo(int row);
    void closeInternal(bool notify);
    void sqlChanged();

    QString m_databaseName;
    QStringList m_sql;
    Params m_params;
    QPointer<Database> m_database;
    std::unique_ptr<RowSet> m_rows;      // all rows, or the current window when uni-directional
    std::unique_ptr<RowCursor> m_cursor; // uni-directional, until the result has ended
    int m_windowStart = 0;               // rows before the current window
    bool m_uniDirectional = false;
    int m_fetchWindow = 1000;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex; // upper-cased name -> index
    quint64 m_fieldsSerial = 0;
    State m_state = State::Inactive;
    int m_row = -1;
    bool m_bof = true;
    bool m_eof = true;
    int m_rowsAffected = 0;
    bool m_cachedUpdates = false;
    std::map<int, Variant> m_pending; // edits of the current record
    AfterOpenHandler m_afterOpen;
};

} // namespace korva::db

#pragma once
#include "core/Variant.h"
#include "db/RowCursor.h"
#include "db/RowSet.h"
#include <QString>
#include <map>
#include <memory>

namespace korva::db {

// Bound parameter values by name: upper-cased names for ":name", the digits for ":1".
using ParamValues = std::map<QString, Variant>;

// What one statement gave back.
struct StatementResult {
    std::unique_ptr<RowSet> rows; // set for statements that return rows (SELECT)
    int rowsAffected = 0;         // for INSERT, UPDATE, DELETE
};

// A database session of a backend. The access layer sends the system's statements
// through it exactly as written (Oracle dialect); the backend answers with rows or
// raises EDatabaseError with the server's text.
class Connection {
public:
    virtual ~Connection();
    virtual StatementResult execute(const QString &sql, const ParamValues &params) = 0;
    // A query read forward in windows (Query's uni-directional mode). This
    // default runs it whole and cuts the windows from its rows; backends that
    // can read a result in parts override it. The cursor must not outlive
    // the connection: a backend's cursors stop working when it goes.
    virtual std::unique_ptr<RowCursor> openCursor(const QString &sql, const ParamValues &params);
    virtual QString description() const = 0; // e.g. the database file
    virtual bool isOpen() const = 0;

    // Handles handed across the library boundary are raw pointers; only live
    // connections are recognised, so a foreign or stale pointer is refused.
    static bool isLiveHandle(const void *handle);
    static Connection *fromHandle(const void *handle); // nullptr when not live

protected:
    Connection();
};

} // namespace korva::db

/*
 * Keeps a registry of live connections, filled by the constructor and emptied by the destructor,
 * against which raw handles are checked, and supplies the default buffered cursor.
 */
#include "db/Connection.h"
#include <QSet>
#include <QString>

namespace korva::db {

namespace {
QSet<const void *> &liveConnections()
{
    static QSet<const void *> live;
    return live;
}
} // namespace

Connection::Connection()
{
    liveConnections().insert(this);
}
Connection::~Connection()
{
    liveConnections().remove(this);
}

std::unique_ptr<RowCursor> Connection::openCursor(const QString &sql, const ParamValues &params)
{
    StatementResult r = execute(sql, params);
    if (!r.rows) return nullptr;
    return std::make_unique<BufferedRowCursor>(std::move(r.rows));
}

bool Connection::isLiveHandle(const void *handle)
{
    // The pointer is looked up by address and not dereferenced, so a freed one can be tested.
    return handle && liveConnections().contains(handle);
}

Connection *Connection::fromHandle(const void *handle)
{
    return isLiveHandle(handle) ? static_cast<Connection *>(const_cast<void *>(handle)) : nullptr;
}

} // namespace korva::db

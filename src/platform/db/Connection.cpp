#include "db/Connection.h"
#include <QSet>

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

bool Connection::isLiveHandle(const void *handle)
{
    return handle && liveConnections().contains(handle);
}

Connection *Connection::fromHandle(const void *handle)
{
    return isLiveHandle(handle) ? static_cast<Connection *>(const_cast<void *>(handle)) : nullptr;
}

} // namespace korva::db

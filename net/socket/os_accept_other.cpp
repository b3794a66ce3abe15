#include "net/socket/os_accept.h"

namespace qv::net {

// Qt's own accepting serves here. So it does on Windows: Qt's event
// dispatcher there keeps one read notifier per socket, and a paused
// QTcpServer keeps its own registered, so the listener cannot watch the
// socket itself. Windows sets no per-process limit of sockets to run into.
AcceptResult acceptConnection(qintptr)
{
    return {AcceptResult::Kind::Failed};
}

void closeDescriptor(qintptr)
{}

bool acceptsOnItsOwn()
{
    return false;
}

qint64 descriptorLimit()
{
    return -1;
}

qint64 openDescriptorCount()
{
    return -1;
}

}  // namespace qv::net

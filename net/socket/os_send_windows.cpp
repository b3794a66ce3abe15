// Windows: Qt's sockets are non-blocking already, and Winsock raises no
// signal on a closed connection.
#include "net/socket/os_send.h"

#include <winsock2.h>

#include <algorithm>
#include <climits>

namespace qv::net {

qint64 sendDirect(qintptr descriptor, const char* data, qint64 size)
{
    const int n = ::send(SOCKET(descriptor), data, int(std::min<qint64>(size, INT_MAX)), 0);
    return n == SOCKET_ERROR ? 0 : n;
}

}  // namespace qv::net

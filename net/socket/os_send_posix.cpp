#include "net/socket/os_send.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstddef>

namespace qv::net {

qint64 sendDirect(qintptr descriptor, const char* data, qint64 size)
{
    return std::max<qint64>(0, ::send(int(descriptor), data, std::size_t(size),
                                      MSG_NOSIGNAL | MSG_DONTWAIT));
}

}  // namespace qv::net

// Systems without a direct send here: everything is queued with Qt.
#include "net/socket/os_send.h"

namespace qv::net {

qint64 sendDirect(qintptr, const char*, qint64)
{
    return 0;
}

}  // namespace qv::net

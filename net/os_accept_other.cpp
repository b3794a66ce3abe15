#include "net/os_accept.h"

namespace qv::net {

// Qt's own accepting serves here.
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

}  // namespace qv::net

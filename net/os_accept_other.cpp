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

qint64 descriptorLimit()
{
    return -1;
}

qint64 openDescriptorCount()
{
    return -1;
}

}  // namespace qv::net

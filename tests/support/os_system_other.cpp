// Portable stand-ins: the clock's processor time, and no half close or reset.
#include "tests/support/system.h"

#include <ctime>

namespace qv::test {

double processCpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

bool hasDescriptorLimit()
{
    return false;
}

qint64 setDescriptorLimit(qint64)
{
    return -1;
}

bool stopSending(QTcpSocket&)
{
    return false;
}

bool resetOnClose(QTcpSocket&)
{
    return false;
}

bool giveUpUnacknowledgedAfter(QTcpSocket&, int)
{
    return false;
}

bool makeFifo(const QString&)
{
    return false;
}

bool endOfSendingIsANotice()
{
    return false;
}

bool portsOpenForOneProgram()
{
    return true;
}

}  // namespace qv::test

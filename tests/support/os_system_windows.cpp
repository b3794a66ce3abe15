#include "tests/support/system.h"

#include <winsock2.h>

#include <windows.h>

namespace qv::test {

double processCpuMs()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& t) {
        return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return double(ticks(kernel) + ticks(user)) / 1e4;  // 100 ns ticks
}

bool hasDescriptorLimit()
{
    return false;
}

qint64 setDescriptorLimit(qint64)
{
    return -1;
}

bool stopSending(QTcpSocket& socket)
{
    return ::shutdown(SOCKET(socket.socketDescriptor()), SD_SEND) == 0;
}

namespace {

bool underWine()
{
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace

bool resetOnClose(QTcpSocket& socket)
{
    const linger none{1, 0};
    return ::setsockopt(SOCKET(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                        reinterpret_cast<const char*>(&none), sizeof none) == 0;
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
    return true;
}

bool portsOpenForOneProgram()
{
    return !underWine();
}

}  // namespace qv::test

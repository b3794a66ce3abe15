#include "tests/support/system.h"

#include <QFile>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>

namespace qv::test {

double processCpuMs()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

bool hasDescriptorLimit()
{
    return true;
}

qint64 setDescriptorLimit(qint64 limit)
{
    rlimit now{};
    if (::getrlimit(RLIMIT_NOFILE, &now) != 0)
        return -1;
    const auto wanted = rlim_t(limit);
    now.rlim_cur = now.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, now.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &now);
    ::getrlimit(RLIMIT_NOFILE, &now);
    return now.rlim_cur == RLIM_INFINITY ? -1 : qint64(now.rlim_cur);
}

bool stopSending(QTcpSocket& socket)
{
    return ::shutdown(int(socket.socketDescriptor()), SHUT_WR) == 0;
}

bool resetOnClose(QTcpSocket& socket)
{
    const linger none{1, 0};
    return ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &none,
                        sizeof none) == 0;
}

bool giveUpUnacknowledgedAfter(QTcpSocket& socket, int ms)
{
#ifdef TCP_USER_TIMEOUT
    const unsigned int limit = unsigned(ms);
    return ::setsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_USER_TIMEOUT, &limit,
                        sizeof limit) == 0;
#else
    (void)socket;
    (void)ms;
    return false;
#endif
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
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

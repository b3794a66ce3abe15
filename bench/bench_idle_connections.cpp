// The memory an idle connection costs the server: the program's socket set
// (SocketArray, each request accepted into an element of its own, as the
// server tab does) against a bare QTcpServer keeping its QTcpSockets (their
// arrivals and close heard), in the same run, at each client count.
//
//   bench_idle_connections [counts [rounds]]    1000,10000 5
//   bench_idle_connections clients PORT N       (the clients' process)
//
// The clients are a process of their own (this program, started again), so
// that only the server's memory is counted. A round per count and server:
// listen, note the heap in use (glibc's mallinfo2) and the resident set,
// let N clients connect and be accepted, let the event loop settle, note
// them again; the difference over N is the cost of one connection. The
// kernel's own socket buffers are not the process's and are not counted.
// Pin it to one core (taskset -c N), the clients to another (QV_CLIENT_CPU).
#include "bench/loopback_clients.h"
#include "bench/measure.h"
#include "net/socket/socket_array.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <poll.h>
#include <vector>

namespace {

using namespace qv;

// The clients' process: N connections that stay, silent, until stdin ends.
int runClients(int port, int count)
{
    bench::raiseFileLimit();
    std::vector<int> fds;
    fds.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const int fd = bench::startLoopbackConnect(port);
        if (fd < 0) {
            std::fprintf(stderr, "connect %d failed\n", i);
            return 1;
        }
        // One at a time, so that the listener's backlog never overflows.
        pollfd wait{fd, POLLOUT, 0};
        ::poll(&wait, 1, -1);
        fds.push_back(fd);
    }
    std::printf("connected %d\n", count);
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    for (const int fd : fds)
        ::close(fd);
    return 0;
}

struct Usage {
    double heapBytes = 0;
    double rssBytes = 0;
};

Usage usageNow()
{
    const struct mallinfo2 info = mallinfo2();
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return {double(info.uordblks), double(resident) * double(sysconf(_SC_PAGESIZE))};
}

// A server that keeps every connection it is given, ready to answer it.
class Server {
public:
    virtual ~Server() = default;
    virtual quint16 port() const = 0;
    virtual int held() const = 0;
};

class BareServer final : public Server {
public:
    BareServer()
    {
        m_server.listen(QHostAddress::Any, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // What the plainest server that answers and lets go needs: the
            // arrivals heard and echoed, the peer's close heard.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QIODevice::readyRead, socket,
                                 [socket] { socket->write(socket->readAll()); });
                QObject::connect(socket, &QAbstractSocket::disconnected, socket,
                                 &QObject::deleteLater);
                m_sockets.push_back(socket);
            }
        });
    }
    quint16 port() const override { return m_server.serverPort(); }
    int held() const override { return int(m_sockets.size()); }

private:
    QTcpServer m_server;
    std::vector<QTcpSocket*> m_sockets;  // children of m_server
};

class ProgramServer final : public Server {
public:
    ProgramServer() : m_sockets(m_context)
    {
        m_sockets(0).setLocalPort(0);
        m_sockets(0).Listen();
        QObject::connect(&m_sockets, &net::SocketArray::ConnectionRequest, &m_sockets,
                         [this](qint16, qint32 id) {
                             const qint16 element = m_sockets.lowestFree();
                             m_sockets.Load(element);
                             m_sockets(element).setLocalPort(0);
                             m_sockets(element).Accept(id);
                             ++m_held;
                         });
    }
    quint16 port() const override { return quint16(m_sockets(0).LocalPort()); }
    int held() const override { return m_held; }

private:
    net::SocketContext m_context;
    net::SocketArray m_sockets;
    int m_held = 0;
};

// The bytes one idle connection costs `server`, heap and resident.
Usage perConnection(Server& server, int count)
{
    bench::runEventsFor(50);
    const Usage before = usageNow();

    QProcess clients;
    QStringList args{QStringLiteral("clients"), QString::number(server.port()),
                     QString::number(count)};
    clients.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench::startPinned(clients, QCoreApplication::applicationFilePath(), args);
    QElapsedTimer waited;
    waited.start();
    while (server.held() < count && waited.elapsed() < 600000)
        bench::runEventsFor(20);
    bench::runEventsFor(200);
    const Usage after = usageNow();
    if (server.held() < count)
        std::fprintf(stderr, "only %d of %d connections came\n", server.held(), count);

    clients.closeWriteChannel();
    clients.waitForFinished(30000);
    return {(after.heapBytes - before.heapBytes) / count,
            (after.rssBytes - before.rssBytes) / count};
}

// One measurement in a process of its own (this program again), so that
// the resident set starts afresh: "heap rss" per connection.
Usage measured(const char* kind, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("serve"), QString::fromLatin1(kind), QString::number(count)});
    child.waitForFinished(900000);
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 2)
        return {};
    return {fields[0].toDouble(), fields[1].toDouble()};
}

double median(std::vector<double> v)
{
    return bench::percentile(std::move(v), 0.5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "clients")
        return runClients(std::atoi(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    bench::raiseFileLimit();
    if (argc == 4 && std::string(argv[1]) == "serve") {
        std::unique_ptr<Server> server;
        if (std::string(argv[2]) == "bare")
            server = std::make_unique<BareServer>();
        else
            server = std::make_unique<ProgramServer>();
        const Usage use = perConnection(*server, std::atoi(argv[3]));
        std::printf("%.1f %.1f\n", use.heapBytes, use.rssBytes);
        return 0;
    }
    QList<int> counts{1000, 10000};
    if (argc > 1) {
        counts.clear();
        for (const QString& n : QString::fromLocal8Bit(argv[1]).split(u','))
            counts.push_back(n.toInt());
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    std::printf("bytes per idle connection, median of %d rounds (heap in use; resident set)\n",
                rounds);
    for (const int count : counts) {
        std::vector<double> bareHeap, bareRss, progHeap, progRss, heapRatio, rssRatio;
        for (int round = 0; round < rounds; ++round) {
            // The two servers take turns, so that both meet the machine alike.
            const Usage b = measured("bare", count);
            const Usage p = measured("program", count);
            bareHeap.push_back(b.heapBytes);
            bareRss.push_back(b.rssBytes);
            progHeap.push_back(p.heapBytes);
            progRss.push_back(p.rssBytes);
            heapRatio.push_back(p.heapBytes / b.heapBytes);
            rssRatio.push_back(p.rssBytes / b.rssBytes);
        }
        std::printf("%6d clients  bare QTcpServer %6.0f B heap %6.0f B rss   program %6.0f B "
                    "heap %6.0f B rss   program/bare %.2f heap %.2f rss\n",
                    count, median(bareHeap), median(bareRss), median(progHeap), median(progRss),
                    median(heapRatio), median(rssRatio));
        std::fflush(stdout);
    }
    return 0;
}

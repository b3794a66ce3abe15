// Receiving a fast TCP stream in the client tab, against a bare QTcpSocket.
//
// A peer thread listens on 127.0.0.1 (a port of the system's choosing),
// takes one connection and writes pseudo-random bytes (every value, fixed
// seed) in pieces of 1 to 64 KiB as fast as the connection takes them, while
// the GUI thread runs the event loop:
//  - the program: a shown window on its client tab, connected with
//    cmdIPConectar; timed from the click until txtIPClient holds every byte,
//    then checked byte for byte (the pieces as they arrived, newest first);
//  - the baseline: a bare QTcpSocket appending readAll() on each readyRead.
// Meanwhile a 10 ms precise timer notes how late the event loop answers: a
// tick's lateness is its gap from the previous tick minus 10 ms.
// Once more with the serial tab current, so that nothing of the client tab
// paints: how much of the time painting takes.
// Then the cost of one arrival (from the socket's read notification to the
// end of Winsock1_DataArrival) while the box holds about 1e3 and about 1e5
// pieces, the peer answering each arrival with the next 64-byte piece; and the
// peak RSS growth during the program's stream.
//
// Rounds alternate program and baseline; lateness ticks are pooled over all,
// and rounds go on until the program has given at least 1000.
// Run: ./bench_tcp_client [megabytes [rounds]]   (offscreen unless QT_QPA_PLATFORM is set)

#include "app/main_window.h"
#include "bench/measure.h"
#include "bench/shown_window.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace qv;
using bench::peakRssKb;
using bench::percentile;
using bench::PieceTaken;
using bench::randomBytes;
using bench::runEventsFor;
using bench::stream;
using bench::Stream;

// The pieces the peer writes: 1 to 64 KiB each, fixed seed.
std::vector<qsizetype> pieceSizes(qsizetype total)
{
    std::vector<qsizetype> sizes;
    std::mt19937 random(777);
    std::uniform_int_distribution<qsizetype> size(1, 65536);
    for (qsizetype at = 0; at < total;) {
        const qsizetype n = std::min(size(random), total - at);
        sizes.push_back(n);
        at += n;
    }
    return sizes;
}

// The far end: a blocking socket in a thread of its own, listening on
// 127.0.0.1; once a connection comes it writes `data` piece by piece, then
// keeps the connection until the peer object goes.
class StreamingPeer {
public:
    StreamingPeer(const QByteArray& data, const std::vector<qsizetype>& pieces)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, &data, &pieces] {
            m_connection = ::accept(m_listener, nullptr, nullptr);
            qsizetype at = 0;
            for (qsizetype piece : pieces) {
                for (qsizetype done = 0; done < piece;) {
                    const ssize_t n =
                        ::send(m_connection, data.constData() + at + done, size_t(piece - done), 0);
                    if (n > 0)
                        done += n;
                    else if (n < 0 && errno != EINTR)
                        return;
                }
                at += piece;
            }
        });
    }
    ~StreamingPeer()
    {
        m_thread.join();
        for (int fd : {m_connection, m_listener})
            if (fd >= 0)
                ::close(fd);
    }
    StreamingPeer(const StreamingPeer&) = delete;
    StreamingPeer& operator=(const StreamingPeer&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_connection = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// The program in a temp folder, its window shown on the client tab.
struct Program {
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<app::RS232> window;
    std::vector<int> pieces;  // the length of each piece txtIPClient took, in order
    int lengthSeen = 0;

    Program()
    {
        window = bench::showWindow(dir, dialogs);
        window->tabControl()->setTab(1);
        // Runs after the tab's own handler: what the box gained is the piece.
        QObject::connect(window->winsock(), &net::Socket::DataArrival, [this] {
            const int length = window->clientControls().txtIPClient->textLength();
            pieces.push_back(length - lengthSeen);
            lengthSeen = length;
        });
    }

    static void press(forms::CommandButton* button)
    {
        static_cast<QAbstractButton*>(button->widget())->click();
    }

    // Empties the boxes (a fresh round) and connects to `port`.
    void connectTo(quint16 port)
    {
        press(window->clientControls().cmdIPCerrar);
        window->clientControls().txtIPClient->setText(QString());
        window->clientControls().txtIPMsg->setText(QString());
        pieces.clear();
        lengthSeen = 0;
        window->clientControls().txtRemoteHost->setText(QStringLiteral("127.0.0.1"));
        window->clientControls().txtRemotePort->setText(QString::number(port));
        press(window->clientControls().cmdIPConectar);
    }

    // Whether txtIPClient is `data` in the pieces as they came, newest first.
    bool holdsNewestFirst(const QByteArray& data) const
    {
        const QString box = window->clientControls().txtIPClient->text();
        if (box.size() != data.size())
            return false;
        qsizetype from = 0;  // where the piece starts in the stream
        qsizetype end = box.size();
        for (int length : pieces) {
            const qsizetype at = end - length;  // where it stands in the box
            for (qsizetype i = 0; i < length; ++i)
                if (box[at + i].unicode() != uchar(data[from + i]))
                    return false;
            from += length;
            end = at;
        }
        return end == 0;
    }
};

struct Throughput {
    Stream run;
    bool exact = false;
    qsizetype received = 0;
    double mbPerS() const { return double(received) / 1e6 / run.seconds; }
};

// The peak RSS is taken before the box's text is copied out for the check.
Throughput programStream(Program& p, const QByteArray& data, const std::vector<qsizetype>& pieces,
                         long* peakKbAfterStream)
{
    StreamingPeer peer(data, pieces);
    const auto received = [&] {
        return qsizetype(p.window->clientControls().txtIPClient->textLength());
    };
    Throughput t;
    QMetaObject::Connection taken;
    t.run = stream(
        [&](const PieceTaken& pieceTaken) {
            taken = QObject::connect(p.window->winsock(), &net::Socket::DataArrival, pieceTaken);
            p.connectTo(peer.port());
        },
        [&] { return received() >= data.size(); }, received);
    QObject::disconnect(taken);
    *peakKbAfterStream = peakRssKb();
    t.received = received();
    t.exact = p.holdsNewestFirst(data);
    return t;
}

Throughput baselineStream(const QByteArray& data, const std::vector<qsizetype>& pieces)
{
    StreamingPeer peer(data, pieces);
    QTcpSocket socket;
    QByteArray got;
    PieceTaken taken;
    QObject::connect(&socket, &QIODevice::readyRead, [&] {
        got.append(socket.readAll());
        taken();
    });
    const auto received = [&] { return got.size(); };
    Throughput t;
    t.run = stream(
        [&](const PieceTaken& pieceTaken) {
            taken = pieceTaken;
            socket.connectToHost(QHostAddress::LocalHost, peer.port());
        },
        [&] { return received() >= data.size(); }, received);
    t.received = got.size();
    t.exact = got == data;
    return t;
}

// Notes when each socket read notification is delivered; the arrival that
// follows runs inside that delivery.
class NotificationClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 lastNs = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::SockAct && qobject_cast<QSocketNotifier*>(watched))
            lastNs = clock.nsecsElapsed();
        return false;
    }
};

struct PieceCost {
    double medianUs = 0;
    double p90Us = 0;
};

// The cost of one arrival of a 64-byte piece while the box holds about 1e3
// and about 1e5 pieces. The pieces come one at a time: the peer (a socket in
// this thread) sends the next once the tab has taken the last. Both measured
// stretches run with the client tab shown and painting; the 98,000 pieces
// between them arrive with the serial tab current, so that filling the box
// takes seconds rather than a paint per piece.
std::pair<PieceCost, PieceCost> pieceCosts(Program& p)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket* peer = nullptr;
    QEventLoop waitForPeer;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        waitForPeer.quit();
    });
    p.connectTo(server.serverPort());
    waitForPeer.exec();
    while (p.window->winsock()->State() != net::state::kConnected)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const QByteArray piece = randomBytes(64);
    NotificationClock notified;
    notified.clock.start();
    qApp->installEventFilter(&notified);
    const auto arrivals = [&](int count) {
        std::vector<double> costsUs;
        QEventLoop loop;
        const QMetaObject::Connection arrival =
            QObject::connect(p.window->winsock(), &net::Socket::DataArrival, [&] {
                costsUs.push_back(double(notified.clock.nsecsElapsed() - notified.lastNs) / 1e3);
                if (int(costsUs.size()) >= count)
                    loop.quit();
                else
                    peer->write(piece);
            });
        peer->write(piece);
        loop.exec();
        QObject::disconnect(arrival);
        return PieceCost{percentile(costsUs, 0.5), percentile(costsUs, 0.9)};
    };
    p.window->tabControl()->setTab(1);
    const PieceCost first = arrivals(1000);
    p.window->tabControl()->setTab(0);
    arrivals(98000);
    p.window->tabControl()->setTab(1);
    const PieceCost last = arrivals(1000);
    qApp->removeEventFilter(&notified);
    return {first, last};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const qsizetype megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const QByteArray data = randomBytes(megabytes * 1000 * 1000);
    const std::vector<qsizetype> pieces = pieceSizes(data.size());

    Program program;
    const long rss0 = peakRssKb();
    long rss1 = 0;
    const Throughput ours = programStream(program, data, pieces, &rss1);
    const long rssGrowth = (rss1 - rss0) * 1024;
    const int arrivals = int(program.pieces.size());
    const Throughput base = baselineStream(data, pieces);

    // More rounds, program and baseline in turn: the ratio's spread, and
    // lateness ticks from every round.
    std::vector<double> ratios{ours.mbPerS() / base.mbPerS()};
    std::vector<double> ourLate = ours.run.lateMs;
    std::vector<double> baseLate = base.run.lateMs;
    bool allExact = ours.exact && base.exact && ours.run.complete && base.run.complete;
    // Rounds go on until the program's stream has given 1000 ticks.
    int round = 1;
    for (; round < rounds || ourLate.size() < 1000; ++round) {
        long unused = 0;
        const Throughput mine = programStream(program, data, pieces, &unused);
        const Throughput bare = baselineStream(data, pieces);
        allExact = allExact && mine.exact && bare.exact && mine.run.complete && bare.run.complete;
        ratios.push_back(mine.mbPerS() / bare.mbPerS());
        ourLate.insert(ourLate.end(), mine.run.lateMs.begin(), mine.run.lateMs.end());
        baseLate.insert(baseLate.end(), bare.run.lateMs.begin(), bare.run.lateMs.end());
    }

    // Where the time goes: the same stream with the client tab not current, so
    // that nothing of it paints.
    program.window->tabControl()->setTab(0);
    long unused = 0;
    const Throughput unpainted = programStream(program, data, pieces, &unused);
    program.window->tabControl()->setTab(1);

    const auto [at1e3, at1e5] = pieceCosts(program);

    std::printf("stream of %lld MB over loopback TCP in %zu pieces of 1-64 KiB, platform %s\n",
                qlonglong(megabytes), pieces.size(), qPrintable(QGuiApplication::platformName()));
    std::printf("  program   %7.1f MB/s  (%.2f s, %d arrivals)  %s%s\n", ours.mbPerS(),
                ours.run.seconds, arrivals,
                ours.exact ? "byte-exact, newest piece first" : "WRONG TEXT",
                ours.run.complete ? "" : "  INCOMPLETE");
    std::printf("  baseline  %7.1f MB/s  (%.2f s)  %s%s\n", base.mbPerS(), base.run.seconds,
                base.exact ? "byte-exact" : "WRONG BYTES", base.run.complete ? "" : "  INCOMPLETE");
    std::printf("  program/baseline = %.0f%%  (target >= 80%%)\n",
                100 * ours.mbPerS() / base.mbPerS());
    std::printf("  over %d rounds:", round);
    for (double r : ratios)
        std::printf(" %.0f%%", 100 * r);
    std::sort(ratios.begin(), ratios.end());
    std::printf("; median %.0f%%; every round exact: %s\n", 100 * ratios[ratios.size() / 2],
                allExact ? "yes" : "NO");
    std::printf("  program with its tab not shown (nothing of it paints): %.1f MB/s%s\n",
                unpainted.mbPerS(), unpainted.exact ? "" : "  WRONG TEXT");
    std::printf("event loop lateness, 10 ms precise timer (gap from previous tick - 10 ms), all "
                "rounds:\n");
    bench::printLatency("program", ourLate);
    bench::printLatency("baseline", baseLate);
    std::printf("  program p99 target <= 50 ms\n");
    std::printf("one arrival of 64 bytes (read notification to end of Winsock1_DataArrival):\n");
    std::printf("  box holding 0-1e3 pieces        median %7.2f us  p90 %7.2f us\n", at1e3.medianUs,
                at1e3.p90Us);
    std::printf("  box holding 0.99e5-1e5 pieces   median %7.2f us  p90 %7.2f us\n", at1e5.medianUs,
                at1e5.p90Us);
    std::printf("  ratio 1e5/1e3 = %.2f  (target <= 1.2)\n", at1e5.medianUs / at1e3.medianUs);
    std::printf(
        "peak RSS growth during the program's stream: %.1f MB, %.2f bytes per received byte "
        "(target <= 3)\n",
        double(rssGrowth) / 1e6, double(rssGrowth) / double(data.size()));
    return allExact ? 0 : 2;
}

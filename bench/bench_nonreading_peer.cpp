// A peer that sends and never reads, against the server tab in the real
// window: the program's memory meanwhile, the peer's replies once it reads,
// and how a second client that reads is answered all along.
//
// The window's server tab listens with a reply of 1,000 characters. The
// peers are a process of their own (this program again):
//  - a reading client sends a byte every 10 ms and times each whole reply:
//    first alone for a few seconds (its usual answer), then beside
//  - a peer that sends single bytes as fast as its socket takes them and
//    reads nothing, for `seconds`; then it stops sending and reads all that
//    comes, until nothing more has come for 130 s.
// The window's resident memory is sampled every 100 ms from the moment the
// peer starts; a run whose memory grows by more than 3 GB is cut short there
// (the machine is shared). At the end the replies the peer got are compared
// with the arrivals the program answered for it (1,000 characters each,
// byte for byte).
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c N ./bench_nonreading_peer [seconds [rounds]]
// (60 3); QV_CLIENT_CPU=m pins the peers' process to core m.
#include "app/main_window.h"
#include "bench/loopback_clients.h"
#include "bench/measure.h"
#include "bench/shown_window.h"
#include "net/socket/socket_array.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <poll.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qv;
using bench::percentile;

constexpr int kReplySize = 1000;
constexpr double kAloneSeconds = 5;
constexpr double kCapBytes = 3e9;
// How long the peer reads on after the last byte came: a sender that has
// faced a closed window for long probes it seldom (Linux backs off to two
// minutes between probes), and may learn that long after that it has opened.
constexpr long long kQuietUs = 130'000'000;

// The reply: 1,000 characters that the escape codes leave as they are.
QString replyText()
{
    QString text;
    for (int i = 0; i < kReplySize; ++i)
        text += QChar(u'A' + i % 26);
    return text;
}

long long nowUs(bench::Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(bench::Clock::now() - start)
        .count();
}

// Blocks until `fd` has connected; false when it did not.
bool waitConnected(int fd)
{
    pollfd wait{fd, POLLOUT, 0};
    return fd >= 0 && ::poll(&wait, 1, 5000) == 1 && !(wait.revents & (POLLERR | POLLHUP));
}

// The peers' process. Prints "slow <ms>" when the silent peer starts and
// "read <ms>" when it starts reading, then one line of results.
int runPeers(int port, double seconds)
{
    const std::string reply = replyText().toStdString();
    const auto start = bench::Clock::now();
    const int brisk = bench::startLoopbackConnect(port);
    if (!waitConnected(brisk))
        return 1;
    std::vector<double> aloneMs, besideMs;
    std::string got;
    long long askedAt = -1, nextAsk = 0;
    int slow = -1;
    bool reading = false;
    long long sent = 0, slowStart = 0, lastCame = 0;
    double silentSeconds = 0;
    std::string replies;
    for (;;) {
        const long long now = nowUs(start);
        if (slow < 0 && now >= kAloneSeconds * 1e6) {
            slow = bench::startLoopbackConnect(port);
            if (!waitConnected(slow))
                return 1;
            slowStart = nowUs(start);
            std::printf("slow %lld\n", slowStart / 1000);
            std::fflush(stdout);
        }
        pollfd fds[3] = {{brisk, POLLIN, 0}, {slow, POLLOUT, 0}, {0, POLLIN, 0}};
        if (slow >= 0 && reading)
            fds[1].events = POLLIN;
        bool stop = false;
        if (slow >= 0 && !reading && double(nowUs(start) - slowStart) / 1e6 >= seconds)
            stop = true;
        if (askedAt < 0 && now >= nextAsk) {
            const char ping = 'p';
            if (::send(brisk, &ping, 1, MSG_NOSIGNAL) == 1)
                askedAt = now;
        }
        ::poll(fds, slow >= 0 ? 3 : 1, 2);
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::recv(brisk, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return 2;
            got.append(buffer, std::size_t(n));
            if (got.size() >= reply.size()) {
                const double ms = double(nowUs(start) - askedAt) / 1e3;
                // Beside the peer: while it sends and does not read.
                if (slow < 0)
                    aloneMs.push_back(ms);
                else if (!reading)
                    besideMs.push_back(ms);
                if (got != reply)
                    std::fprintf(stderr, "wrong reply to the reading client\n");
                got.clear();
                nextAsk = askedAt + 10000;
                askedAt = -1;
            }
        }
        if (slow >= 0 && !reading && (fds[1].revents & POLLOUT)) {
            const char byte = 'x';
            for (int i = 0; i < 64 && ::send(slow, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1; ++i)
                ++sent;
        }
        if (slow >= 0 && (fds[2].revents & POLLIN)) {
            char c;
            if (::read(0, &c, 1) == 1 && c == 's')
                stop = true;
        }
        if (stop && !reading) {
            reading = true;
            lastCame = nowUs(start);
            silentSeconds = double(lastCame - slowStart) / 1e6;
            std::printf("read %lld\n", lastCame / 1000);
            std::fflush(stdout);
        }
        if (reading) {
            char buffer[1 << 16];
            ssize_t n;
            while ((n = ::recv(slow, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
                replies.append(buffer, std::size_t(n));
                lastCame = nowUs(start);
            }
            if (nowUs(start) - lastCame > kQuietUs)
                break;
        }
    }
    bool exact = replies.size() % reply.size() == 0;
    for (std::size_t at = 0; exact && at < replies.size(); at += reply.size())
        exact = replies.compare(at, reply.size(), reply) == 0;
    std::printf("alone %zu %.3f %.3f beside %zu %.3f %.3f sent %lld replies %zu exact %d rates "
                "%.1f %.1f\n",
                aloneMs.size(), percentile(aloneMs, 0.5), percentile(aloneMs, 0.99),
                besideMs.size(), percentile(besideMs, 0.5), percentile(besideMs, 0.99), sent,
                replies.size(), exact ? 1 : 0, double(aloneMs.size()) / kAloneSeconds,
                silentSeconds > 0 ? double(besideMs.size()) / silentSeconds : 0.0);
    std::fflush(stdout);
    ::close(slow);
    ::close(brisk);
    return 0;
}

double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

struct Round {
    double startMb = 0, peakMb = 0, endMb = 0, cutAtS = 0;
    long long arrivals = 0;
    QList<QByteArray> result;
};

Round runRound(double seconds)
{
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    auto window = bench::showListeningServer(dir, dialogs);
    window->serverControls().txtResponse->setText(replyText());
    const int port = window->serverControls().txtTCPLocal->text().toInt();
    // The silent peer is the second connection, element 2.
    Round round;
    QObject::connect(window->sockets(), &net::SocketArray::DataArrival, window.get(),
                     [&round](qint16 index, qint32) {
                         if (index == 2)
                             ++round.arrivals;
                     });

    QProcess peers;
    QStringList args{QStringLiteral("peers"), QString::number(port), QString::number(seconds)};
    peers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench::startPinned(peers, QCoreApplication::applicationFilePath(), args);
    bool sampling = false, done = false;
    QElapsedTimer since;
    QByteArray output;
    QObject::connect(&peers, &QProcess::readyReadStandardOutput, &peers, [&] {
        output += peers.readAllStandardOutput();
        qsizetype end;
        while ((end = output.indexOf('\n')) >= 0) {
            const QByteArray line = output.left(end);
            output.remove(0, end + 1);
            if (line.startsWith("slow ")) {
                // What the last round freed goes back to the system first,
                // so that this one does not live on it.
                malloc_trim(0);
                sampling = true;
                since.start();
                round.startMb = round.peakMb = residentBytes() / 1e6;
            } else if (line.startsWith("read ")) {
                sampling = false;
                round.endMb = residentBytes() / 1e6;
            } else if (line.startsWith("alone ")) {
                round.result = line.split(' ');
                done = true;
            }
        }
    });
    QObject::connect(&peers, &QProcess::finished, &peers, [&] { done = true; });
    while (!done) {
        bench::runEventsFor(100);
        if (!sampling)
            continue;
        const double mb = residentBytes() / 1e6;
        round.peakMb = std::max(round.peakMb, mb);
        if ((mb - round.startMb) * 1e6 > kCapBytes && round.cutAtS == 0) {
            round.cutAtS = double(since.elapsed()) / 1e3;
            peers.write("s");
        }
    }
    peers.waitForFinished(10000);
    return round;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "peers")
        return runPeers(std::atoi(argv[2]), std::atof(argv[3]));
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::printf("a peer that never reads for %.0f s, replies of %d characters; reading client: "
                "a byte every 10 ms, reply times in ms\n",
                seconds, kReplySize);
    for (int r = 0; r < rounds; ++r) {
        const Round round = runRound(seconds);
        const QList<QByteArray>& f = round.result;
        if (f.size() < 17) {
            std::printf("round %d: the peers gave no result\n", r + 1);
            continue;
        }
        const long long replies = f[11].toLongLong();
        std::printf("round %d: memory %.0f MB at the start, peak +%.0f MB, +%.0f MB when it "
                    "reads%s; peer sent %s bytes, got %lld replies of %lld answered, byte-exact "
                    "%s; reading client alone %s replies (%s/s) p50 %s p99 %s ms, beside the "
                    "silent peer %s replies (%s/s) p50 %s p99 %s ms\n",
                    r + 1, round.startMb, round.peakMb - round.startMb, round.endMb - round.startMb,
                    round.cutAtS > 0 ? qPrintable(QStringLiteral(" (cut at %1 s: over 3 GB)")
                                                      .arg(round.cutAtS, 0, 'f', 1))
                                     : "",
                    f[9].constData(), replies / kReplySize, round.arrivals,
                    f[13] == "1" && replies == round.arrivals * kReplySize ? "yes" : "NO",
                    f[1].constData(), f[15].constData(), f[2].constData(), f[3].constData(),
                    f[5].constData(), f[16].constData(), f[6].constData(), f[7].constData());
        std::fflush(stdout);
    }
    return 0;
}

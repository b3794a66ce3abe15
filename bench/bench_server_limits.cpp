// The server tab at the limits, in the real window: how long the window takes
// to answer another program's request (the clipboard, asked for by
// clipboard_probe, as a user's click would be) while clients come and go.
//
//   bench_server_limits hold  [clients [seconds [limit]]]   2000 120 1024
//       under a soft limit of `limit` descriptors, `clients` connect at once
//       and stay for `seconds`; then the served ones leave and the rest must
//       be served.
//   bench_server_limits churn [cycles [parallel [rounds]]]  10000 50 3
//   bench_server_limits mass  [clients [rounds]]            1000 5
//       `clients` connect, are served, and close all at once; the answers are
//       taken from the close until the count is back to 0.
//
// Needs an X display (QT_QPA_PLATFORM=xcb, e.g. under Xvfb -displayfd); the
// window paints at its natural rate. QV_CLIENT_CPU=n pins the clients and the
// probe to core n.
#include "app/main_window.h"
#include "bench/measure.h"
#include "bench/shown_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace qv;
using bench::percentile;

// The window's answers to the clipboard requests, gathered while `recording`.
struct Probe {
    QProcess process;
    QByteArray pending;
    bool recording = false;
    std::vector<double> answersMs;
    qint64 unowned = 0;

    Probe()
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> f = pending.left(end).split(' ');
                pending.remove(0, end + 1);
                if (f.size() != 2 || !recording)
                    continue;
                answersMs.push_back(f[0].toDouble() / 1000.0);
                unowned += f[1] == "0";
            }
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bench::startPinned(process, QStringLiteral(QV_CLIPBOARD_PROBE), {});
    }
    ~Probe()
    {
        process.kill();
        process.waitForFinished();
    }
    std::vector<double> take()
    {
        std::vector<double> v;
        v.swap(answersMs);
        return v;
    }
};

struct Program {
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<app::RS232> window;
    int mostConnections = 0;
    QTimer sampler;  // notes the most connections shown, every 10 ms

    Program()
    {
        window = bench::showListeningServer(dir, dialogs);
        QObject::connect(&sampler, &QTimer::timeout, [this] { connections(); });
        sampler.start(10);
        bench::runEventsFor(100);
    }
    quint16 port() const { return quint16((*window->sockets())(0).LocalPort()); }
    int connections()
    {
        const int n = window->serverControls().txtConnections->text().toInt();
        mostConnections = std::max(mostConnections, n);
        return n;
    }
    // Runs the event loop until the count is 0; the time it took, -1 when it did not.
    qint64 untilNoConnections(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (connections() != 0 && t.elapsed() < timeoutMs)
            bench::runEventsFor(10);
        return connections() == 0 ? t.elapsed() : -1;
    }
};

// Runs client_churn with `args` to its end; each stdout line goes to `onLine`.
void runClients(const QStringList& args, const std::function<void(const QByteArray&)>& onLine)
{
    QProcess clients;
    QByteArray pending;
    QObject::connect(&clients, &QProcess::readyReadStandardOutput, [&] {
        pending += clients.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            onLine(line);
        }
    });
    QEventLoop loop;
    QObject::connect(&clients, &QProcess::finished, &loop, &QEventLoop::quit);
    clients.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench::startPinned(clients, QStringLiteral(QV_CLIENT_CHURN), args);
    loop.exec();
}

void printAnswers(const char* what, const std::vector<double>& ms)
{
    std::printf("  %s: window answer p50 %.2f p99 %.2f max %.1f ms over %zu answers\n", what,
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), ms.size());
    std::fflush(stdout);
}

int hold(int clients, double seconds, int limit)
{
    rlimit soft{};
    getrlimit(RLIMIT_NOFILE, &soft);
    soft.rlim_cur = rlim_t(limit);
    if (setrlimit(RLIMIT_NOFILE, &soft) != 0)
        std::printf("could not lower the limit to %d\n", limit);
    Program p;
    Probe probe;
    probe.recording = true;
    std::printf("hold: %d clients for %.0f s under a limit of %d descriptors\n", clients, seconds,
                limit);
    runClients({QStringLiteral("hold"), QString::number(p.port()), QStringLiteral("OK\\r"),
                QString::number(clients), QString::number(seconds)},
               [&](const QByteArray& line) {
                   p.connections();
                   if (line.startsWith("served")) {
                       const QList<QByteArray> f = line.split(' ');
                       if (f.value(3).toLongLong() % 10000 < 1000)
                           std::printf("  %s s: served %s, waiting %s; the window shows %d\n",
                                       f.value(3).left(f.value(3).size() - 3).constData(),
                                       f.value(1).constData(), f.value(2).constData(),
                                       p.connections());
                   } else {
                       std::printf("  %s\n", line.constData());
                   }
                   std::fflush(stdout);
               });
    const qint64 toZero = p.untilNoConnections(60000);
    probe.recording = false;
    std::printf("  the window showed at most %d connections; back to 0 in %lld ms after the "
                "clients ended; %lld error boxes\n",
                p.mostConnections, toZero, qint64(p.dialogs.msgCalls.size()));
    printAnswers("whole run", probe.take());
    return 0;
}

int churn(long long cycles, int parallel, int rounds)
{
    std::vector<double> p99s, all;
    for (int r = 0; r < rounds; ++r) {
        Program p;
        Probe probe;
        probe.recording = true;
        QElapsedTimer t;
        t.start();
        runClients({QStringLiteral("churn"), QString::number(p.port()), QStringLiteral("OK\\r"),
                    QString::number(cycles), QString::number(parallel)},
                   [&](const QByteArray& line) { std::printf("  %s\n", line.constData()); });
        const qint64 toZero = p.untilNoConnections(60000);
        probe.recording = false;
        const std::vector<double> ms = probe.take();
        std::printf("  round %d: %lld cycles in %lld ms, back to 0 after %lld ms, at most %d at "
                    "once, %lld boxes\n",
                    r + 1, cycles, t.elapsed(), toZero, p.mostConnections,
                    qint64(p.dialogs.msgCalls.size()));
        printAnswers("churn", ms);
        p99s.push_back(percentile(ms, 0.99));
        all.insert(all.end(), ms.begin(), ms.end());
    }
    std::printf("churn of %lld cycles, %d at a time: median of %d rounds' p99 %.2f ms\n", cycles,
                parallel, rounds, percentile(p99s, 0.5));
    printAnswers("all rounds", all);
    return 0;
}

int mass(int clients, int rounds)
{
    std::vector<double> p99s, all, zeroMs;
    for (int r = 0; r < rounds; ++r) {
        Program p;
        Probe probe;
        qint64 toZero = -1;
        runClients({QStringLiteral("mass"), QString::number(p.port()), QStringLiteral("OK\\r"),
                    QString::number(clients)},
                   [&](const QByteArray& line) {
                       if (line.startsWith("done")) {
                           // Every client has closed: answers from here to a count of 0.
                           probe.recording = true;
                           toZero = p.untilNoConnections(60000);
                           bench::runEventsFor(20);
                           probe.recording = false;
                       }
                       std::printf("  %s\n", line.constData());
                   });
        const std::vector<double> ms = probe.take();
        std::printf("  round %d: %d clients closed, the count back to 0 in %lld ms, %lld boxes\n",
                    r + 1, clients, toZero, qint64(p.dialogs.msgCalls.size()));
        printAnswers("close", ms);
        p99s.push_back(percentile(ms, 0.99));
        zeroMs.push_back(double(toZero));
        all.insert(all.end(), ms.begin(), ms.end());
    }
    std::printf("close of %d clients at once: median of %d rounds' p99 %.2f ms, back to 0 in a "
                "median %.0f ms\n",
                clients, rounds, percentile(p99s, 0.5), percentile(zeroMs, 0.5));
    printAnswers("all rounds", all);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("warning: platform %s; the window answers are measured under X only\n",
                    qPrintable(QGuiApplication::platformName()));
    // The clipboard that the probe asks for.
    QGuiApplication::clipboard()->setText(QStringLiteral("quorvane"));
    const QString mode = args.value(0);
    if (mode == QStringLiteral("hold"))
        return hold(args.value(1, QStringLiteral("2000")).toInt(),
                    args.value(2, QStringLiteral("120")).toDouble(),
                    args.value(3, QStringLiteral("1024")).toInt());
    if (mode == QStringLiteral("churn"))
        return churn(args.value(1, QStringLiteral("10000")).toLongLong(),
                     args.value(2, QStringLiteral("50")).toInt(),
                     args.value(3, QStringLiteral("3")).toInt());
    if (mode == QStringLiteral("mass"))
        return mass(args.value(1, QStringLiteral("1000")).toInt(),
                    args.value(2, QStringLiteral("5")).toInt());
    std::fprintf(stderr, "usage: bench_server_limits hold|churn|mass ...\n");
    return 2;
}

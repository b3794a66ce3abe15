// The server tab under load, against a bare QTcpServer, in the same run.
//
// A load generator in a process of its own (epoll, loopback) keeps N clients
// in request/response: each sends a line, waits for the whole reply, checks
// it and sends the next. It runs in turn against
//  - the program: its window shown on the server tab, listening, the
//    response "OK/013" (the reply is O K CR), every arrival logged twice;
//  - a bare single-threaded QTcpServer in this process that answers each
//    readyRead with the same reply;
//  - a plain Qt program's server in this process: a shown window whose log,
//    a QPlainTextEdit of the program's log box's size and font, gets the same
//    two lines per arrival, newest first, and paints as Qt paints it; each
//    readyRead is answered with the same reply;
//  - a minimal epoll server in a process of its own on the same cores, the
//    one-core limit (bench/epoll_echo.cpp).
// All are measured over the same time with the same clients: the CPU each
// server's process uses per round trip (in all and in the kernel) and how
// often its main thread sleeps and wakes. Pinned (the server's process on one
// core, the load generator on another), each round's ratios of one server to
// another are steadier than the servers' figures across rounds. Meanwhile a
// 10 ms precise timer notes how late the event loop answers (a tick's gap
// from the previous tick minus 10 ms). For the program, the growth of the
// resident memory is divided by the log lines and characters added (freed
// memory is handed back to the system before each phase, so that one phase
// does not live on the last one's).
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_tcp_server [clients,clients,... [seconds [rounds]]]
//      ./bench_tcp_server --big       4 KiB messages, memory per logged byte
//      ./bench_tcp_server --million   the rate at the start and at 1M log lines
//      ./bench_tcp_server --long [seconds]  10 clients for long (600 s): the
//                     resident memory sampled every second, the spill file,
//                     and the log's oldest line read back at the end
// QV_LOADGEN_CPU=n pins the load generator to core n (with taskset).
// QV_QUIET_CLIENTS=n connects n more clients to each server first, which stay
// connected and silent while the N busy ones run (raise the open-file limit for
// thousands: ulimit -n 20000).
// QV_ROUND_TRIPS=n ends every phase after n round trips instead of after the
// seconds (n1,n2,...: round k after the k-th count, in turn). Under callgrind
// (bench/tcp_server_instructions.sh) each measured span of the bare server, the
// plain window and the program is dumped on its own, named by the phase and
// its round trips. QV_ONLY=bare,plain,program,epoll runs only those named.

#include "app/main_window.h"
#include "app/open_files.h"
#include "bench/measure.h"
#include "bench/paint_counter.h"
#include "bench/shown_window.h"
#include "common/pages.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#define RUNNING_ON_VALGRIND 0
#endif

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qv;
using bench::percentile;
using bench::runEventsFor;

constexpr int kTickMs = 10;
const QByteArray kReply = "OK\r";

// Where the GUI thread's time goes, by the kind of the outermost event
// (QV_EVENT_TIMES=1), printed after each phase per round trip.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    std::map<int, qint64> nsByType;
    std::map<QString, qint64> paintNs;
    const bool m_timed = qEnvironmentVariableIsSet("QV_EVENT_TIMES");
    int depth = 0;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_timed)
            return QApplication::notify(receiver, event);
        if (depth++ > 0) {
            if (event->type() != QEvent::Paint) {
                const bool r = QApplication::notify(receiver, event);
                --depth;
                return r;
            }
            QElapsedTimer t;
            t.start();
            const QString who = QString::fromLatin1(receiver->metaObject()->className()) + u'/' +
                                (receiver->parent() ? receiver->parent()->objectName() : QString());
            const bool r = QApplication::notify(receiver, event);
            paintNs[who] += t.nsecsElapsed();
            --depth;
            return r;
        }
        QElapsedTimer t;
        t.start();
        const int type = event->type();
        const bool r = QApplication::notify(receiver, event);
        nsByType[type] += t.nsecsElapsed();
        --depth;
        return r;
    }
    void report(qint64 roundTrips)
    {
        if (!m_timed || roundTrips <= 0)
            return;
        std::printf("    per round trip:");
        for (const auto& [type, ns] : nsByType)
            if (ns > 10'000'000)
                std::printf(" event %d %.1f us,", type, double(ns) / 1e3 / double(roundTrips));
        for (const auto& [who, ns] : paintNs)
            if (ns > 10'000'000)
                std::printf(" paint %s %.1f us,", qPrintable(who),
                            double(ns) / 1e3 / double(roundTrips));
        std::printf("\n");
        nsByType.clear();
        paintNs.clear();
    }
};

long rssBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// CPU time a process has used, in microseconds: in the program itself and
// in the kernel on its behalf.
struct CpuTimes {
    double user = 0, system = 0;
};

// This process's.
CpuTimes cpuTimes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return {us(usage.ru_utime), us(usage.ru_stime)};
}

// Process `pid`'s (from /proc).
CpuTimes cpuTimes(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The fields after the command name, which stands in parentheses.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double usPerTick = 1e6 / double(sysconf(_SC_CLK_TCK));
    return {f.value(11).toDouble() * usPerTick, f.value(12).toDouble() * usPerTick};
}

// How often the main thread of process `pid` (0: this process) has gone to
// sleep and been woken: its voluntary context switches.
qint64 wakeUps(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid)
                     : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return 0;
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 0.5);
}

// The CPU a server uses over a measured span: its process's time, in the
// program and in the kernel, and its wake-ups.
struct CpuMeter {
    qint64 pid = 0;  // 0: this process
    CpuTimes times0;
    qint64 wakeUps0 = 0;

    CpuTimes times() const { return pid ? cpuTimes(pid) : cpuTimes(); }
    void start()
    {
        times0 = times();
        wakeUps0 = wakeUps(pid);
    }
    // Per round trip: CPU in all, CPU in the kernel, wake-ups.
    void stop(qint64 roundTrips, double& cpu, double& kernel, double& wakes) const
    {
        const double n = double(std::max<qint64>(1, roundTrips));
        const CpuTimes t = times();
        kernel = (t.system - times0.system) / n;
        cpu = (t.user - times0.user) / n + kernel;
        wakes = double(wakeUps(pid) - wakeUps0) / n;
    }
};

// The round trips a phase ends after (QV_ROUND_TRIPS), 0 when it ends on time.
// A list (3000,9000) gives each round the next count in turn.
int currentRound = 0;

qint64 fixedRoundTrips()
{
    const QList<QByteArray> counts = qgetenv("QV_ROUND_TRIPS").split(',');
    return counts.at(currentRound % counts.size()).toLongLong();
}

// Under callgrind: the instructions counted so far are dropped, and those of
// the span just measured are written out under `who` and its round trips.
void startCounting()
{
    CALLGRIND_ZERO_STATS;
}

void dumpCounted(const char* who, qint64 roundTrips)
{
    const QByteArray name = QByteArray(who) + " rt=" + QByteArray::number(roundTrips);
    CALLGRIND_DUMP_STATS_AT(name.constData());
    Q_UNUSED(name);
}

// How late the event loop answers a 10 ms timer while it runs.
struct Lateness {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1;
    std::vector<double> lateMs;
    bool recording = false;

    Lateness()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kTickMs);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (recording && last >= 0)
                lateMs.push_back(std::max(0.0, double(now - last) / 1e6 - kTickMs));
            last = now;
        });
        clock.start();
        timer.start();
    }
};

// One run of the load generator and what it reported.
struct Load {
    qint64 roundTrips = 0;
    qint64 wrong = -1;
    qint64 lost = -1;
    qint64 closed = -1;
    qint64 ms = 0;
    std::vector<std::pair<qint64, qint64>> ticks;  // (ms, round trips so far)
    double rate() const { return ms > 0 ? double(roundTrips) * 1000.0 / double(ms) : 0; }
};

// Runs the generator against `port` and the event loop until it ends.
// `onConnected` runs once every client is connected, before the measuring.
Load runLoad(quint16 port, int clients, int messageBytes, double seconds, qint64 maxRoundTrips,
             Lateness& lateness, const std::function<void()>& onConnected)
{
    QProcess generator;
    QStringList args{QString::number(port),
                     QString::number(clients),
                     QString::number(messageBytes),
                     QStringLiteral("OK\\r"),
                     QString::number(seconds),
                     QString::number(maxRoundTrips),
                     QString::number(qEnvironmentVariableIntValue("QV_QUIET_CLIENTS"))};
    QString program = QStringLiteral(QV_LOAD_GENERATOR);
    const QByteArray cpu = qgetenv("QV_LOADGEN_CPU");
    if (!cpu.isEmpty()) {
        args.prepend(program);
        args.prepend(QString::fromLatin1(cpu));
        args.prepend(QStringLiteral("-c"));
        program = QStringLiteral("taskset");
    }
    Load load;
    QByteArray pending;
    QObject::connect(&generator, &QProcess::readyReadStandardOutput, [&] {
        pending += generator.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString record = QString::fromLatin1(pending.left(end));
            pending.remove(0, end + 1);
            const QStringList f = record.split(u' ');
            if (f.first() == QStringLiteral("connected")) {
                onConnected();
                lateness.recording = true;
            } else if (f.first() == QStringLiteral("tick") && f.size() == 3) {
                load.ticks.emplace_back(f[1].toLongLong(), f[2].toLongLong());
            } else if (f.first() == QStringLiteral("done")) {
                lateness.recording = false;
                for (const QString& kv : f.mid(1)) {
                    const QStringList p = kv.split(u'=');
                    const qint64 v = p.value(1).toLongLong();
                    if (p[0] == QStringLiteral("rt"))
                        load.roundTrips = v;
                    else if (p[0] == QStringLiteral("wrong"))
                        load.wrong = v;
                    else if (p[0] == QStringLiteral("lost"))
                        load.lost = v;
                    else if (p[0] == QStringLiteral("closed"))
                        load.closed = v;
                    else if (p[0] == QStringLiteral("ms"))
                        load.ms = v;
                }
            }
        }
    });
    QEventLoop loop;
    QObject::connect(&generator, &QProcess::finished, &loop, &QEventLoop::quit);
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(program, args);
    loop.exec();
    lateness.recording = false;
    return load;
}

// A plain Qt server: every readyRead answered with the reply; `onArrival`
// (if any) gets what came and the peer's address before the reply goes.
struct BareServer {
    using Arrival = std::function<void(const QByteArray& data, const QString& peer)>;
    QTcpServer server;
    explicit BareServer(Arrival onArrival = {})
    {
        server.setListenBacklogSize(1024);
        server.listen(QHostAddress::Any, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this, onArrival] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                const QString peer = socket->peerAddress().toString();
                QObject::connect(socket, &QIODevice::readyRead, socket, [socket, onArrival, peer] {
                    const QByteArray data = socket->readAll();
                    if (onArrival)
                        onArrival(data, peer);
                    socket->write(kReply);
                });
                QObject::connect(socket, &QAbstractSocket::disconnected, socket,
                                 &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
};

// What a plain Qt program would show: a window with a read-only
// QPlainTextEdit (no undo, which would keep every line twice) where the
// program has its log box, of the same size and font; each arrival puts the
// program's two lines in front, with the time of day, newest first.
struct PlainWindowServer {
    QWidget window;
    QPlainTextEdit* log = new QPlainTextEdit(&window);
    BareServer server{[this](const QByteArray& data, const QString& peer) {
        const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        QTextCursor front(log->document());
        front.insertText(time + QStringLiteral(" Automatic reply: OK/013 a ") + peer + u'\n' +
                         time + QStringLiteral(" Received: ") + QString::fromLatin1(data) +
                         QStringLiteral(" from ") + peer + u'\n');
    }};
    bench::PaintCounter logPaints;

    PlainWindowServer()
    {
        window.setWindowTitle(QStringLiteral("Plain server"));
        window.resize(690, 525);
        log->setGeometry(28, 172, 631, 312);
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSizeF(6.75);
        log->setFont(font);
        log->setReadOnly(true);
        log->setUndoRedoEnabled(false);
        log->viewport()->installEventFilter(&logPaints);
        window.show();
        runEventsFor(200);
    }
    quint16 port() const { return server.port(); }
};

// The program in a temp folder, shown on the server tab, listening.
struct Program {
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<app::RS232> window;
    qint64 arrivals = 0;
    bench::PaintCounter logPaints, barPaints;

    Program()
    {
        window = bench::showListeningServer(dir, dialogs);
        auto* area =
            qobject_cast<QAbstractScrollArea*>(window->serverControls().txtServerMsg->widget());
        if (area) {
            area->viewport()->installEventFilter(&logPaints);
            area->verticalScrollBar()->installEventFilter(&barPaints);
        }
        QObject::connect(window->sockets(), &net::SocketArray::DataArrival,
                         [this](qint16, qint32) { ++arrivals; });
        // The pacer's budget is time: under valgrind, some fifty times slower,
        // it grows alike, so that events take the way they take at full speed.
        if (RUNNING_ON_VALGRIND)
            window->socketContext().pacer.setBudget(50 * net::EventPacer::kDefaultBudgetNs);
        runEventsFor(100);
    }
    quint16 port() const { return quint16((*window->sockets())(0).LocalPort()); }
    qint64 logLength() const { return window->serverControls().txtServerMsg->textLength(); }
};

struct Phase {
    Load load;
    double lateP50 = 0, lateP99 = 0, lateMax = 0;
    std::size_t ticks = 0;
    double bytesPerLine = 0, bytesPerChar = 0;
    qint64 lines = 0;
    int boxes = 0;
    double cpuPerRoundTrip = 0;     // microseconds of this process's CPU
    double kernelPerRoundTrip = 0;  // of which in the kernel
    double wakeUpsPerRoundTrip = 0;
    std::vector<double> lateMs;
    double logPaintsPerSecond = 0, barPaintsPerSecond = 0;
};

// The one-core limit: a minimal epoll server in a process of its own (on
// this process's cores), answering each read with the reply.
Phase epollEcho(int clients, int messageBytes, double seconds)
{
    QProcess server;
    server.start(QStringLiteral(QV_EPOLL_ECHO), {QStringLiteral("OK\\r")});
    Phase phase;
    if (!server.waitForReadyRead(5000))
        return phase;
    const quint16 port = quint16(server.readLine().split(' ').value(1).trimmed().toUInt());
    Lateness lateness;
    CpuMeter meter{server.processId(), {}, 0};
    phase.load = runLoad(port, clients, messageBytes, seconds, fixedRoundTrips(), lateness,
                         [&] { meter.start(); });
    meter.stop(phase.load.roundTrips, phase.cpuPerRoundTrip, phase.kernelPerRoundTrip,
               phase.wakeUpsPerRoundTrip);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return phase;
}

// A server of this process (`Server`: BareServer or PlainWindowServer) under
// the load, its span named `who`.
template <typename Server>
Phase inProcess(const char* who, int clients, int messageBytes, double seconds)
{
    malloc_trim(0);
    Server server;
    Lateness lateness;
    Phase phase;
    CpuMeter meter;
    // The log's paints, where the server shows one.
    const auto paints = [&server] {
        if constexpr (requires { server.logPaints; })
            return server.logPaints.paints;
        return 0;
    };
    int paints0 = 0;
    phase.load =
        runLoad(server.port(), clients, messageBytes, seconds, fixedRoundTrips(), lateness, [&] {
            paints0 = paints();
            meter.start();
            startCounting();
        });
    dumpCounted(who, phase.load.roundTrips);
    meter.stop(phase.load.roundTrips, phase.cpuPerRoundTrip, phase.kernelPerRoundTrip,
               phase.wakeUpsPerRoundTrip);
    phase.logPaintsPerSecond =
        (paints() - paints0) * 1000.0 / double(std::max<qint64>(1, phase.load.ms));
    phase.lateMs = lateness.lateMs;
    phase.lateP50 = percentile(lateness.lateMs, 0.5);
    phase.lateP99 = percentile(lateness.lateMs, 0.99);
    phase.lateMax = percentile(lateness.lateMs, 1.0);
    phase.ticks = lateness.lateMs.size();
    return phase;
}

Phase bare(int clients, int messageBytes, double seconds)
{
    return inProcess<BareServer>("bare", clients, messageBytes, seconds);
}

Phase plainWindow(int clients, int messageBytes, double seconds)
{
    return inProcess<PlainWindowServer>("plain", clients, messageBytes, seconds);
}

Phase program(int clients, int messageBytes, double seconds,
              qint64 maxRoundTrips = fixedRoundTrips(),
              const std::function<void(Program&)>& atEnd = {})
{
    malloc_trim(0);
    auto p = std::make_unique<Program>();
    Lateness lateness;
    Phase phase;
    long rss0 = 0;
    CpuMeter meter;
    qint64 arrivals0 = 0, chars0 = 0;
    int logPaints0 = 0, barPaints0 = 0;
    phase.load = runLoad(p->port(), clients, messageBytes, seconds, maxRoundTrips, lateness, [&] {
        rss0 = rssBytes();
        meter.start();
        arrivals0 = p->arrivals;
        chars0 = p->logLength();
        logPaints0 = p->logPaints.paints;
        barPaints0 = p->barPaints.paints;
        startCounting();
    });
    dumpCounted("program", phase.load.roundTrips);
    const double secondsRun = double(std::max<qint64>(1, phase.load.ms)) / 1000.0;
    phase.logPaintsPerSecond = (p->logPaints.paints - logPaints0) / secondsRun;
    phase.barPaintsPerSecond = (p->barPaints.paints - barPaints0) / secondsRun;
    meter.stop(phase.load.roundTrips, phase.cpuPerRoundTrip, phase.kernelPerRoundTrip,
               phase.wakeUpsPerRoundTrip);
    phase.lateMs = lateness.lateMs;
    const long rss1 = rssBytes();
    phase.lines = 2 * (p->arrivals - arrivals0);
    const qint64 chars = p->logLength() - chars0;
    phase.bytesPerLine = phase.lines ? double(rss1 - rss0) / double(phase.lines) : 0;
    phase.bytesPerChar = chars ? double(rss1 - rss0) / double(chars) : 0;
    phase.lateP50 = percentile(lateness.lateMs, 0.5);
    phase.lateP99 = percentile(lateness.lateMs, 0.99);
    phase.lateMax = percentile(lateness.lateMs, 1.0);
    phase.ticks = lateness.lateMs.size();
    phase.boxes = int(p->dialogs.msgCalls.size());
    if (atEnd)
        atEnd(*p);
    return phase;
}

void printPhase(const char* who, const Phase& ph)
{
    static_cast<TimedApplication*>(QCoreApplication::instance())->report(ph.load.roundTrips);
    std::printf("  %-8s %9.0f rt/s  %5.1f us CPU/rt (kernel %4.1f)  %.3f wake-ups/rt  wrong "
                "%lld lost %lld closed %lld  lateness p50 %.2f p99 %.2f max %.1f ms (%zu ticks)",
                who, ph.load.rate(), ph.cpuPerRoundTrip, ph.kernelPerRoundTrip,
                ph.wakeUpsPerRoundTrip, ph.load.wrong, ph.load.lost, ph.load.closed, ph.lateP50,
                ph.lateP99, ph.lateMax, ph.ticks);
    if (ph.lines)
        std::printf("  %lld lines, %.0f B/line, %.2f B/char, %d boxes; paints/s log %.0f, scroll "
                    "bar %.0f",
                    ph.lines, ph.bytesPerLine, ph.bytesPerChar, ph.boxes, ph.logPaintsPerSecond,
                    ph.barPaintsPerSecond);
    else if (ph.logPaintsPerSecond > 0)
        std::printf("  paints/s log %.0f", ph.logPaintsPerSecond);
    std::printf("\n");
    std::fflush(stdout);
}

// One measure of the four servers, round by round.
struct Series {
    std::vector<double> bare, plain, program, epoll;

    void add(double b, double w, double p, double e)
    {
        bare.push_back(b);
        plain.push_back(w);
        program.push_back(p);
        epoll.push_back(e);
    }
    // Medians and ranges over the rounds, then the ratios taken within each
    // round (its phases ran one after the other, under much the same load),
    // with every round's.
    void print(const char* title, const char* unit, bool withRatios) const
    {
        const auto spread = [](const char* who, const std::vector<double>& v, const char* u) {
            std::printf("  %s median %.3g%s [%.3g..%.3g]", who, median(v), u, percentile(v, 0.0),
                        percentile(v, 1.0));
        };
        std::printf("  %s:", title);
        spread("bare", bare, unit);
        spread("plain", plain, unit);
        spread("program", program, unit);
        spread("epoll", epoll, unit);
        std::printf("\n");
        if (!withRatios)
            return;
        const auto ratios = [this](const char* name, const std::vector<double>& to) {
            std::vector<double> r;
            for (std::size_t k = 0; k < program.size(); ++k)
                r.push_back(k < to.size() && to[k] > 0 ? program[k] / to[k] : 0);
            std::printf("    each round's program/%s median %.2f [%.2f..%.2f]:", name, median(r),
                        percentile(r, 0.0), percentile(r, 1.0));
            for (double x : r)
                std::printf(" %.2f", x);
            std::printf("\n");
        };
        ratios("bare", bare);
        ratios("plain", plain);
        ratios("epoll", epoll);
    }
};

// The rate over the first and the last `spanMs` of a run, from its ticks.
std::pair<double, double> startAndEndRates(const Load& load, qint64 spanMs)
{
    const auto& t = load.ticks;
    if (t.size() < 2)
        return {0, 0};
    auto at = [&](qint64 ms) {
        for (const auto& [when, rt] : t)
            if (when >= ms)
                return std::pair{when, rt};
        return t.back();
    };
    const auto s0 = t.front();
    const auto s1 = at(s0.first + spanMs);
    const auto e1 = t.back();
    const auto e0 = at(e1.first - spanMs);
    return {double(s1.second - s0.second) * 1000.0 /
                double(std::max<qint64>(1, s1.first - s0.first)),
            double(e1.second - e0.second) * 1000.0 /
                double(std::max<qint64>(1, e1.first - e0.first))};
}

}  // namespace

int main(int argc, char* argv[])
{
    app::raiseOpenFileLimit();
    TimedApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);

    if (args.value(0) == QStringLiteral("--million")) {
        // 1M log lines: 500,000 round trips with 100 clients.
        const Phase ph = program(100, 16, 600, 500000);
        printPhase("program", ph);
        const auto [start, end] = startAndEndRates(ph.load, 2000);
        std::printf("rate over the first 2 s %.0f rt/s, over the last 2 s (log at ~1M lines) %.0f "
                    "rt/s: end/start %.2f\n",
                    start, end, start > 0 ? end / start : 0);
        return 0;
    }
    if (args.value(0) == QStringLiteral("--long")) {
        const double seconds = args.value(1, QStringLiteral("600")).toDouble();
        long peak = 0, first = 0;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const long now = rssBytes();
            peak = std::max(peak, now);
            if (first == 0)
                first = now;
        });
        sampler.start(1000);
        const Phase ph = program(10, 16, seconds, fixedRoundTrips(), [&](Program& p) {
            forms::TextBox& log = *p.window->serverControls().txtServerMsg;
            QElapsedTimer read;
            read.start();
            const qsizetype length = log.textLength();
            const QString end = log.textMid(length - 200, 200);
            const qint64 readUs = read.nsecsElapsed() / 1000;
            const qsizetype at = end.lastIndexOf(QStringLiteral("Listening on port"));
            std::printf("log: %lld characters, its end read back in %lld us: \"%s\"\n",
                        qlonglong(length), qlonglong(readUs),
                        at < 0 ? "(no Listening line)" : qPrintable(end.mid(at).trimmed()));
            const PageBudget& budget = PageBudget::instance();
            std::printf("pages in memory %.1f MB, spilled %.1f MB (%.3f bytes of disk per "
                        "character of log), spill file %.1f MB\n",
                        double(budget.resident()) / 1e6, double(budget.spilled()) / 1e6,
                        double(budget.spilled()) / double(std::max<qsizetype>(1, length)),
                        double(budget.fileSize()) / 1e6);
        });
        sampler.stop();
        printPhase("program", ph);
        std::printf("resident memory: %.1f MB after the first second, at most %.1f MB, %.1f MB "
                    "at the end\n",
                    double(first) / 1e6, double(peak) / 1e6, double(rssBytes()) / 1e6);
        return 0;
    }
    if (args.value(0) == QStringLiteral("--big")) {
        const int rounds = args.value(1, QStringLiteral("3")).toInt();
        std::vector<double> perChar;
        for (int r = 0; r < rounds; ++r) {
            const Phase b = bare(100, 4096, 10);
            printPhase("bare", b);
            const Phase ph = program(100, 4096, 10);
            printPhase("program", ph);
            perChar.push_back(ph.bytesPerChar);
        }
        std::printf("4 KiB messages, 100 clients: median %.2f bytes of RSS per logged byte\n",
                    median(perChar));
        return 0;
    }

    QList<int> counts{10, 100, 1000};
    if (!args.isEmpty()) {
        counts.clear();
        for (const QString& n : args.value(0).split(u','))
            counts << n.toInt();
    }
    const double seconds = args.value(1, QStringLiteral("10")).toDouble();
    const int rounds = args.value(2, QStringLiteral("3")).toInt();
    std::printf("%d rounds of %.0f s each side; reply O K CR to every line of 16 bytes\n", rounds,
                seconds);
    for (int n : counts) {
        std::printf("N = %d clients, with %d quiet ones\n", n,
                    qEnvironmentVariableIntValue("QV_QUIET_CLIENTS"));
        std::vector<double> ratios, bareRates, plainRates, ourRates, perLine, bareLate, ourLate;
        Series cpu, kernel, wakeUps;
        qint64 bad = 0;
        const auto runs = [only = qgetenv("QV_ONLY").split(',')](const char* who) {
            return only == QList<QByteArray>{QByteArray()} || only.contains(who);
        };
        for (int r = 0; r < rounds; ++r) {
            currentRound = r;
            const Phase b = runs("bare") ? bare(n, 16, seconds) : Phase{};
            printPhase("bare", b);
            const Phase w = runs("plain") ? plainWindow(n, 16, seconds) : Phase{};
            printPhase("plain", w);
            const Phase p = runs("program") ? program(n, 16, seconds) : Phase{};
            printPhase("program", p);
            const Phase e = runs("epoll") ? epollEcho(n, 16, seconds) : Phase{};
            printPhase("epoll", e);
            cpu.add(b.cpuPerRoundTrip, w.cpuPerRoundTrip, p.cpuPerRoundTrip, e.cpuPerRoundTrip);
            kernel.add(b.kernelPerRoundTrip, w.kernelPerRoundTrip, p.kernelPerRoundTrip,
                       e.kernelPerRoundTrip);
            wakeUps.add(b.wakeUpsPerRoundTrip, w.wakeUpsPerRoundTrip, p.wakeUpsPerRoundTrip,
                        e.wakeUpsPerRoundTrip);
            bareRates.push_back(b.load.rate());
            plainRates.push_back(w.load.rate());
            ourRates.push_back(p.load.rate());
            ratios.push_back(b.load.rate() > 0 ? p.load.rate() / b.load.rate() : 0);
            perLine.push_back(p.bytesPerLine);
            bareLate.insert(bareLate.end(), b.lateMs.begin(), b.lateMs.end());
            ourLate.insert(ourLate.end(), p.lateMs.begin(), p.lateMs.end());
            for (const Phase* ph : {&b, &w, &p})
                bad += std::max<qint64>(0, ph->load.wrong) + std::max<qint64>(0, ph->load.lost);
        }
        std::printf("N = %d, medians of %d rounds: bare %.0f rt/s, plain window %.0f rt/s, "
                    "program %.0f rt/s, ratio of each round's rates program/bare %.2f; CPU per "
                    "round trip bare %.1f us, plain window %.1f us, program %.1f us (bare/program "
                    "%.2f); lateness p99 over all ticks bare %.2f ms (%zu), program %.2f ms "
                    "(%zu); %.0f bytes of RSS per log line; %lld lost or wrong replies\n",
                    n, rounds, median(bareRates), median(plainRates), median(ourRates),
                    median(ratios), median(cpu.bare), median(cpu.plain), median(cpu.program),
                    median(cpu.program) > 0 ? median(cpu.bare) / median(cpu.program) : 0,
                    percentile(bareLate, 0.99), bareLate.size(), percentile(ourLate, 0.99),
                    ourLate.size(), median(perLine), bad);
        std::printf("N = %d: CPU per round trip of a minimal epoll server %.1f us, the one-core "
                    "limit: program/epoll %.2f, plain/epoll %.2f, bare/epoll %.2f\n",
                    n, median(cpu.epoll),
                    median(cpu.epoll) > 0 ? median(cpu.program) / median(cpu.epoll) : 0,
                    median(cpu.epoll) > 0 ? median(cpu.plain) / median(cpu.epoll) : 0,
                    median(cpu.epoll) > 0 ? median(cpu.bare) / median(cpu.epoll) : 0);
        std::printf("N = %d over %d rounds, per round trip:\n", n, rounds);
        cpu.print("CPU of the server's process", " us", true);
        kernel.print("of which in the kernel", " us", true);
        wakeUps.print("wake-ups of its main thread", "", false);
        std::fflush(stdout);
    }
    return 0;
}

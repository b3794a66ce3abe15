// Small measuring helpers that the benchmarks share.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <sys/resource.h>

namespace bench {

// A helper program of bench/, pinned to QV_CLIENT_CPU when it is set.
inline void startPinned(QProcess& process, const QString& program, QStringList args)
{
    const QByteArray cpu = qgetenv("QV_CLIENT_CPU");
    if (cpu.isEmpty()) {
        process.start(program, args);
        return;
    }
    args.prepend(program);
    args.prepend(QString::fromLatin1(cpu));
    args.prepend(QStringLiteral("-c"));
    process.start(QStringLiteral("taskset"), args);
}

// The value below which a share p (0..1) of the samples lies; 0 for none.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// One line of tick lateness: median, p99, worst and the number of ticks.
inline void printLatency(const char* who, const std::vector<double>& lateMs)
{
    std::printf("  %-9s p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  (%zu ticks)\n", who,
                percentile(lateMs, 0.50), percentile(lateMs, 0.99), percentile(lateMs, 1.0),
                lateMs.size());
}

// Pseudo-random bytes of every value, the same for every run.
inline QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    std::mt19937 random(20250101);
    for (char& c : data)
        c = char(random() >> 24);
    return data;
}

// The process's peak resident set so far, in KiB.
inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lets the event loop run for a while (start-up, settling between rounds).
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline constexpr int kTickMs = 10;
inline constexpr qint64 kStallMs = 10000;  // no progress for this long ends a stream as failed

// One stream under a 10 ms timer: how long it took and how late each tick came.
struct Stream {
    double seconds = 0;
    bool complete = false;
    std::vector<double> lateMs;  // one per timer tick
};

// Calls `start`, then runs the event loop until `done()` holds on a tick.
// `start` gets a function for the receiver to call after each piece it takes:
// the time runs to the piece that completes the stream, not to the tick after
// it (ticks come late, the bare reader's most).
using PieceTaken = std::function<void()>;
Stream stream(const std::function<void(const PieceTaken&)>& start,
              const std::function<bool()>& done, const std::function<qsizetype()>& received)
{
    Stream result;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 lastProgress = 0;
    qsizetype lastReceived = -1;
    qint64 completeNs = -1;
    const PieceTaken pieceTaken = [&] {
        if (completeNs < 0 && done())
            completeNs = clock.nsecsElapsed();
    };
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.lateMs.push_back(std::max(0.0, double(now - lastTick) / 1e6 - kTickMs));
        lastTick = now;
        if (const qsizetype n = received(); n != lastReceived) {
            lastReceived = n;
            lastProgress = now;
        }
        result.complete = done();
        if (result.complete || now - lastProgress > kStallMs * 1000000)
            loop.quit();
    });
    clock.start();
    start(pieceTaken);
    tick.start();
    loop.exec();
    result.seconds = double(completeNs >= 0 ? completeNs : clock.nsecsElapsed()) / 1e9;
    return result;
}

}  // namespace bench

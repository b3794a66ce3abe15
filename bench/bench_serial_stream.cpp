// Receiving a fast stream through the serial tab, against a bare QSerialPort.
//
// A writer thread plays the instrument on a pty's master side, writing
// pseudo-random bytes (every value, fixed seed) as fast as the pty takes
// them, while the GUI thread runs the event loop:
//  - the program: a shown window, COM1 linked to the pty's slave, receive
//    level 1; timed from the first write until ComMemory holds every byte,
//    then checked byte for byte;
//  - the baseline: a bare QSerialPort on a fresh pty, appending readAll() on
//    each readyRead.
// Meanwhile a 10 ms precise timer notes how late the event loop answers: a
// tick's lateness is its gap from the previous tick minus 10 ms. Both ends
// are seen on those ticks, so each time is up to 10 ms late alike.
// Then the cost of one Read (CmdLeer) with 1,000 and 10,000 replies of 10
// bytes waiting, and the peak RSS growth during the program's stream.
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_serial_stream [megabytes [rounds]]

#include "serial_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qv;
using bench::peakRssKb;
using bench::percentile;
using bench::Program;
using bench::Pty;

using bench::Stream;

// Writes `data` into `fd` from a writer thread (blocking writes) while this
// thread runs the event loop, until `done()` holds on a tick.
Stream stream(int fd, const QByteArray& data, const std::function<bool()>& done,
              const std::function<qsizetype()>& received)
{
    std::thread writer;
    Stream result = bench::stream(
        [&](const bench::PieceTaken&) {
            writer = std::thread([fd, &data] { bench::writeAll(fd, data); });
        },
        done, received);
    writer.join();
    return result;
}

struct Throughput {
    Stream run;
    qsizetype lost = 0;     // bytes missing at the end
    qsizetype changed = 0;  // bytes differing where both have one
    double mbPerS(qsizetype bytes) const { return double(bytes) / 1e6 / run.seconds; }
};

Throughput compare(Stream run, const QByteArray& sent, QByteArrayView got)
{
    Throughput t{std::move(run)};
    t.lost = std::max<qsizetype>(0, sent.size() - got.size());
    for (qsizetype i = 0, n = std::min(sent.size(), got.size()); i < n; ++i)
        t.changed += sent[i] != got[i];
    return t;
}

// The peak RSS is taken before the received bytes are copied out for the check.
Throughput programStream(Program& p, const QByteArray& data, long* peakKbAfterStream)
{
    const serial::SerialTab& tab = p.tab();
    const auto received = [&] { return tab.comMemorySize(); };
    Stream run = stream(
        p.pty.master, data, [&] { return received() >= data.size(); }, received);
    *peakKbAfterStream = peakRssKb();
    return compare(std::move(run), data, tab.ComMemory());
}

Throughput baselineStream(const QByteArray& data)
{
    Pty pty;
    QSerialPort port(pty.slaveName);
    port.setReadBufferSize(0);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "baseline: cannot open %s\n", qPrintable(pty.slaveName));
        return {};
    }
    QByteArray got;
    QObject::connect(&port, &QSerialPort::readyRead, [&] { got.append(port.readAll()); });
    const auto received = [&] { return got.size(); };
    Stream run = stream(
        pty.master, data, [&] { return received() >= data.size(); }, received);
    return compare(std::move(run), data, got);
}

struct ReadCost {
    double usPerRead = 0;
    bool ok = false;
};

// N replies "dddddddddd\n"-style (nine digits and LF) wait in ComBuffer; N clicks on Read take
// them.
ReadCost readCost(Program& p, int replies)
{
    if (!p.open())
        return {};
    QByteArray data;
    data.reserve(qsizetype(replies) * 10);
    for (int i = 0; i < replies; ++i)
        data += QByteArray::number(100000000 + (qint64(i) * 7919) % 900000000) + '\n';
    serial::SerialTab& tab = p.tab();
    const auto received = [&] { return tab.comMemorySize(); };
    stream(
        p.pty.master, data, [&] { return received() == data.size() && !tab.capturing(); },
        received);
    if (tab.ComBuffer() != data)
        return {};

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < replies; ++i)
        Program::press(p.window->serialControls().CmdLeer);
    const double us = double(clock.nsecsElapsed()) / 1e3 / replies;
    QCoreApplication::processEvents();
    return {us, p.window->serialControls().Text2->textLength() == replies * (10 + 5) &&
                    tab.comBufferSize() == 0};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const qsizetype megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QByteArray data = bench::randomBytes(megabytes * 1000 * 1000);

    Program program;
    if (!program.pty.isValid() || !program.open()) {
        std::fprintf(stderr, "cannot open COM1 on %s\n", qPrintable(program.pty.slaveName));
        return 1;
    }

    const long rss0 = peakRssKb();
    long rss1 = 0;
    const Throughput ours = programStream(program, data, &rss1);
    const long rssGrowth = (rss1 - rss0) * 1024;
    const Throughput base = baselineStream(data);

    // More rounds, program and baseline in turn, for the spread of the ratio:
    // the pty's own speed varies with what else the machine runs.
    std::vector<double> ratios{ours.mbPerS(data.size()) / base.mbPerS(data.size())};
    for (int round = 1; round < rounds; ++round) {
        long unused = 0;
        program.open();  // closing and opening again empties the capture memory
        const double mine = programStream(program, data, &unused).mbPerS(data.size());
        ratios.push_back(mine / baselineStream(data).mbPerS(data.size()));
    }

    const ReadCost read1k = readCost(program, 1000);
    const ReadCost read10k = readCost(program, 10000);

    const qsizetype n = data.size();
    std::printf("stream of %lld MB through a pty, platform %s\n", qlonglong(megabytes),
                qPrintable(QGuiApplication::platformName()));
    std::printf("  program   %7.1f MB/s  (%.2f s)  lost %lld, changed %lld%s\n", ours.mbPerS(n),
                ours.run.seconds, qlonglong(ours.lost), qlonglong(ours.changed),
                ours.run.complete ? "" : "  INCOMPLETE");
    std::printf("  baseline  %7.1f MB/s  (%.2f s)  lost %lld, changed %lld%s\n", base.mbPerS(n),
                base.run.seconds, qlonglong(base.lost), qlonglong(base.changed),
                base.run.complete ? "" : "  INCOMPLETE");
    std::printf("  program/baseline = %.0f%%  (target >= 80%%)\n",
                100 * ours.mbPerS(n) / base.mbPerS(n));
    std::printf("  over %d rounds:", rounds);
    for (double r : ratios)
        std::printf(" %.0f%%", 100 * r);
    std::sort(ratios.begin(), ratios.end());
    std::printf("; median %.0f%%\n", 100 * ratios[ratios.size() / 2]);
    std::printf("event loop lateness, 10 ms precise timer (gap from previous tick - 10 ms):\n");
    bench::printLatency("program", ours.run.lateMs);
    bench::printLatency("baseline", base.run.lateMs);
    std::printf("  program p99 target <= 50 ms\n");
    std::printf("Read (CmdLeer click), 10-byte replies waiting in ComBuffer:\n");
    std::printf("  1,000 replies   %7.2f us/Read%s\n", read1k.usPerRead,
                read1k.ok ? "" : "  WRONG TEXT");
    std::printf("  10,000 replies  %7.2f us/Read%s\n", read10k.usPerRead,
                read10k.ok ? "" : "  WRONG TEXT");
    std::printf("  ratio 10,000/1,000 = %.2f  (flat: ~1)\n", read10k.usPerRead / read1k.usPerRead);
    std::printf(
        "peak RSS growth during the program's stream: %.1f MB, %.2f bytes per received byte\n",
        double(rssGrowth) / 1e6, double(rssGrowth) / double(n));
    return ours.lost || ours.changed || !ours.run.complete ? 2 : 0;
}

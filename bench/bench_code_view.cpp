// The serial tab's receive box at size: bytes of every value (pseudo-random,
// fixed seed) are received on a pty into the real, shown window; then Read
// (with a terminator that matches no byte, so the whole buffer is taken), to
// the code form (CmdHexa) and back. Each step is timed from the click until
// the box has painted once more, and the RSS is noted before and after. The
// text after the round trip is checked against what Read showed. The box's
// horizontal scroll range in code form is reported, to show that the end of
// the one long row can be reached.
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_code_view [megabytes...] [--rounds N] [--shot PREFIX]
// (default sizes 1 and 10, three rounds each; the figure is the median)

#include "forms/text_view.h"
#include "paint_counter.h"
#include "serial_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace qv;

double rssMb()
{
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The peak RSS since the last resetPeakRss() (Linux: VmHWM, reset through clear_refs).
double peakRssMb()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            f >> kb;
            return kb * 1024 / 1e6;
        }
        f.ignore(1 << 20, '\n');
    }
    return 0;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the event loop until `done()` holds, checking every 5 ms.
void runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    tick.start();
    if (!done())
        loop.exec();
}

// The serial program with what this benchmark does to its receive box.
struct CodeViewProgram : bench::Program {
    forms::TextView* view()
    {
        return static_cast<forms::TextView*>(window->serialControls().Text2->widget());
    }

    // A terminator that matches no byte: Read takes the whole buffer.
    bool open() { return Program::open(QStringLiteral("256")); }

    // Writes the bytes on the pty and waits until the capture has taken them all.
    bool receive(const QByteArray& data)
    {
        std::thread writer([fd = pty.master, &data] { bench::writeAll(fd, data); });
        const serial::SerialTab& t = tab();
        QElapsedTimer clock;
        clock.start();
        runUntil([&] {
            return (t.comMemorySize() >= data.size() && !t.capturing()) || clock.elapsed() > 60000;
        });
        writer.join();
        return t.comMemorySize() == data.size();
    }

    // Clicks the button and waits for the box's next paint; milliseconds.
    double timedClick(forms::CommandButton* button)
    {
        bench::PaintCounter counter;
        view()->viewport()->installEventFilter(&counter);
        QElapsedTimer clock;
        clock.start();
        press(button);
        runUntil([&] { return counter.paints > 0 || clock.elapsed() > 120000; });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        view()->viewport()->removeEventFilter(&counter);
        return ms;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Round {
    double readMs = 0, codeMs = 0, backMs = 0;
    double rssBefore = 0, rssAfter = 0, peak = 0;
    qsizetype plainChars = 0, codeChars = 0;
    int hMax = 0, hPage = 0;
    bool same = false;
};

QString g_shots;  // --shot PREFIX: the window after each step, as PREFIX-step.png

void shot(CodeViewProgram& p, const char* step)
{
    if (!g_shots.isEmpty())
        p.window->grab().save(g_shots + u'-' + QLatin1String(step) + QStringLiteral(".png"));
}

Round runRound(CodeViewProgram& p, const QByteArray& data)
{
    Round r;
    if (!p.open() || !p.receive(data))
        return r;
    r.rssBefore = rssMb();
    resetPeakRss();
    r.readMs = p.timedClick(p.window->serialControls().CmdLeer);
    shot(p, "read");
    const QString shown = p.window->serialControls().Text2->text();
    r.plainChars = shown.size();
    r.codeMs = p.timedClick(p.window->serialControls().CmdHexa);
    r.codeChars = p.window->serialControls().Text2->textLength();
    r.hMax = p.view()->horizontalScrollBar()->maximum();
    r.hPage = p.view()->horizontalScrollBar()->pageStep();
    shot(p, "code");
    p.view()->horizontalScrollBar()->setValue(r.hMax);
    p.view()->viewport()->repaint();
    shot(p, "code-end");
    r.backMs = p.timedClick(p.window->serialControls().CmdHexa);
    shot(p, "back");
    r.rssAfter = rssMb();
    r.peak = peakRssMb();
    r.same = p.window->serialControls().Text2->text() == shown;
    return r;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<int> sizes;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--shot" && i + 1 < argc)
            g_shots = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty())
        sizes = {1, 10};

    CodeViewProgram program;
    if (!program.pty.isValid() || !program.open()) {
        std::fprintf(stderr, "cannot open COM1 on %s\n", qPrintable(program.pty.slaveName));
        return 1;
    }
    std::printf("receive box Text2, %dx%d px, platform %s\n", program.view()->width(),
                program.view()->height(), qPrintable(QGuiApplication::platformName()));
    bool allSame = true;
    for (int mb : sizes) {
        const QByteArray data = bench::randomBytes(qsizetype(mb) * 1000 * 1000);
        std::vector<double> read, code, back;
        Round last;
        for (int i = 0; i < rounds; ++i) {
            last = runRound(program, data);
            read.push_back(last.readMs);
            code.push_back(last.codeMs);
            back.push_back(last.backMs);
            allSame = allSame && last.same;
            std::printf(
                "  %d MB round %d: Read %.0f ms, to code %.0f ms, back %.0f ms; RSS %.0f -> "
                "%.0f MB, peak during them %.0f MB%s\n",
                mb, i + 1, last.readMs, last.codeMs, last.backMs, last.rssBefore, last.rssAfter,
                last.peak, last.same ? "" : "  TEXT CHANGED");
        }
        std::printf(
            "%d MB: Read / to the code form / back = %.0f / %.0f / %.0f ms (median of %d)\n", mb,
            median(read), median(code), median(back), rounds);
        std::printf("  text %lld chars, code form %lld chars; horizontal scroll max %d, page %d\n",
                    qlonglong(last.plainChars), qlonglong(last.codeChars), last.hMax, last.hPage);
        std::printf(
            "  RSS before Read %.0f MB, after the round trip %.0f MB, peak during the three "
            "steps %.0f MB (%.0f MB over the start; text %.0f MB as bytes, %.0f MB coded)\n",
            last.rssBefore, last.rssAfter, last.peak, last.peak - last.rssBefore,
            double(last.plainChars) / 1e6, double(last.codeChars) / 1e6);
    }
    return allSame ? 0 : 2;
}

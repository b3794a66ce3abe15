// Cost of a log box that grows at the front: lines of about 75 characters
// ("h:mm:ss " + text + CR LF) are put in front of a shown TextView, with an
// event loop turn every 100 lines (--every 1: after every line, as a log fed
// by events sees it). Reports the cost per line around 1e3, 1e5 and 1e6
// lines, the memory per line, the paints, and the same for a plain
// QPlainTextEdit that inserts each line at its start (up to 1e5 lines), with
// its undo stack off (a log is never undone) and on, and for one with its undo
// stack off that is given the lines of an event loop turn as one insert (the
// fairest baseline: a plain Qt program would gather them so).
//
// The cost at a mark is the median of the means of 1000-line windows: the ten
// windows ending at the mark, or for the first 1000 lines, five fresh boxes.
// Medians keep a busy machine's hiccups out of the figures.
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_log_box [lines] [--every N] [--size WxH]
//      [--baseline-lines N] [--no-baseline]

#include "common/pages.h"
#include "forms/text_view.h"
#include "paint_counter.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindow = 1000;  // lines per timing window
int g_paintEvery = 100;        // lines between event loop turns
constexpr int kWindowsPerMark = 10;
constexpr int kFreshRuns = 5;

long rssBytes()
{
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Log line i: a clock that ticks every 20 lines, then a body of varying words.
QString logLine(int i, const char* eol)
{
    static const char* words[] = {"Port",   "opened",     "received", "bytes", "from",
                                  "client", "connection", "closed",   "error", "timeout",
                                  "sent",   "request",    "socket",   "ready"};
    const int t = 8 * 3600 + i / 20;
    QString s = QString::asprintf("%d:%02d:%02d ", t / 3600 % 24, t / 60 % 60, t % 60);
    unsigned h = unsigned(i) * 2654435761u;
    while (s.size() < 75) {
        s += QLatin1String(words[h % 14]);
        s += QLatin1Char(' ');
        h = h * 1103515245u + 12345u;
    }
    s += QString::number(i);
    s += QLatin1String(eol);
    return s;
}

double ns(Clock::duration d)
{
    return std::chrono::duration<double, std::nano>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Run {
    std::vector<double> windowNs;  // mean ns per line of each 1000-line window
    double totalNs = 0;
    double putNs = 0;  // of which in the call that adds the line
    int paints = 0;

    double at(int mark) const
    {
        const int end = mark / kWindow;
        const int begin = std::max(0, end - kWindowsPerMark);
        return median(std::vector<double>(windowNs.begin() + begin, windowNs.begin() + end));
    }
};

// A shown box under test: `put` adds one line in front.
struct Box {
    std::unique_ptr<QWidget> widget;
    QWidget* viewport = nullptr;
    std::function<void(const QString&)> put;
    const char* eol = "\r\n";
    // Called before each event loop turn, where put gathers lines.
    std::function<void()> flush = {};
};

Box makeTextView(const QFont& font, QSize size)
{
    auto* v = new qv::forms::TextView;
    v->setFont(font);
    v->resize(size);
    v->show();
    QCoreApplication::processEvents();
    return {std::unique_ptr<QWidget>(v), v->viewport(),
            [v](const QString& l) { v->prependText(l); }, "\r\n"};
}

// One block per line: the baseline gets LF only, since CR LF would make two blocks.
// `gathered`: the lines of an event loop turn go in as one insert, newest first.
Box makePlainTextEdit(const QFont& font, QSize size, bool undo, bool gathered = false)
{
    auto* e = new QPlainTextEdit;
    e->setUndoRedoEnabled(undo);
    e->setFont(font);
    e->resize(size);
    e->show();
    QCoreApplication::processEvents();
    const auto insertAtStart = [e](const QString& text) {
        QTextCursor c(e->document());
        c.movePosition(QTextCursor::Start);
        c.insertText(text);
    };
    if (!gathered)
        return {std::unique_ptr<QWidget>(e), e->viewport(), insertAtStart, "\n"};
    auto pending = std::make_shared<QString>();
    return {std::unique_ptr<QWidget>(e), e->viewport(),
            [pending](const QString& l) { pending->prepend(l); }, "\n",
            [pending, insertAtStart] {
                insertAtStart(*pending);
                pending->clear();
            }};
}

// Puts `lines` lines in front, timing only the call that adds a line and the event loop turns.
Run measure(Box& box, int lines)
{
    bench::PaintCounter counter;
    box.viewport->installEventFilter(&counter);
    Run run;
    Clock::duration window{};
    Clock::duration total{};
    Clock::duration putTime{};
    for (int i = 0; i < lines; ++i) {
        const QString line = logLine(i, box.eol);
        const auto t0 = Clock::now();
        box.put(line);
        const auto t1 = Clock::now();
        if ((i + 1) % g_paintEvery == 0) {
            if (box.flush)
                box.flush();
            QCoreApplication::processEvents();
        }
        const auto dt = Clock::now() - t0;
        total += dt;
        putTime += t1 - t0;
        window += dt;
        if ((i + 1) % kWindow == 0) {
            run.windowNs.push_back(ns(window) / kWindow);
            window = {};
        }
    }
    run.totalNs = ns(total);
    run.putNs = ns(putTime);
    box.viewport->removeEventFilter(&counter);
    run.paints = counter.paints;
    return run;
}

struct PaintCost {
    double p50Us = 0, p99Us = 0;
};

// One paint after a line was put in front, forced at once (repaint()), over
// 1000 lines on a box that already holds `lines` lines.
PaintCost paintCost(Box& box, int lines)
{
    std::vector<double> us;
    for (int i = 0; i < kWindow; ++i) {
        box.put(logLine(lines + i, box.eol));
        const auto t0 = Clock::now();
        box.viewport->repaint();
        us.push_back(ns(Clock::now() - t0) / 1e3);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// Cost of the first 1000 lines: the median over fresh boxes (the main run's first window is one).
double firstWindow(const Run& main, const std::function<Box()>& make)
{
    std::vector<double> v{main.windowNs.front()};
    for (int r = 1; r < kFreshRuns; ++r) {
        Box b = make();
        v.push_back(measure(b, kWindow).windowNs.front());
    }
    return median(v);
}

QFont logFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(6.75);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int lines = 1000000;
    int baselineLines = 100000;
    bool withBaseline = true;
    QSize boxSize(543, 52);
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--no-baseline")
            withBaseline = false;
        else if (a == "--every" && i + 1 < argc)
            g_paintEvery = std::max(1, atoi(argv[++i]));
        else if (a == "--baseline-lines" && i + 1 < argc)
            baselineLines = std::max(kWindow, atoi(argv[++i]) / kWindow * kWindow);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &boxSize.rwidth(), &boxSize.rheight());
        else
            lines = std::max(10 * kWindow, atoi(argv[i]) / kWindow * kWindow);
    }
    baselineLines = std::min(lines, baselineLines);
    const QFont font = logFont();
    std::printf("font: asked Tahoma 6.75 pt, got %s %.2f pt; box %dx%d px; platform %s\n",
                qPrintable(QFontInfo(font).family()), QFontInfo(font).pointSizeF(), boxSize.width(),
                boxSize.height(), qPrintable(QGuiApplication::platformName()));
    const auto makeOurs = [&] { return makeTextView(font, boxSize); };
    const auto makeBase = [&] { return makePlainTextEdit(font, boxSize, false); };
    const auto makeUndo = [&] { return makePlainTextEdit(font, boxSize, true); };
    const auto makeGathered = [&] { return makePlainTextEdit(font, boxSize, false, true); };

    // Warm up fonts and the paint path so the first window measures the box, not start-up.
    {
        Box warm = makeOurs();
        measure(warm, 2 * kWindow);
        Box warmBase = makeBase();
        measure(warmBase, kWindow);
    }
    QCoreApplication::processEvents();

    std::vector<int> marks{100000, 1000000};
    marks.erase(std::remove_if(marks.begin(), marks.end(), [&](int m) { return m > lines; }),
                marks.end());
    if (marks.empty() || marks.back() != lines)
        marks.push_back(lines);

    Run ours;
    PaintCost oursPaint, basePaint;
    double rssPerLine = 0;
    double storePerLine = 0;
    double diskPerLine = 0, fileMb = 0, endMs = 0;
    {
        Box box = makeOurs();
        const long rss0 = rssBytes();
        ours = measure(box, lines);
        rssPerLine = double(rssBytes() - rss0) / lines;
        auto* view = static_cast<qv::forms::TextView*>(box.widget.get());
        storePerLine = double(view->storeBytes()) / lines;
        diskPerLine = double(qv::PageBudget::instance().spilled()) / lines;
        fileMb = double(qv::PageBudget::instance().fileSize()) / 1e6;
        // The oldest line, at the end: Ctrl+End and the paint of what it shows.
        const auto start = Clock::now();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(view, &end);
        view->viewport()->repaint();
        endMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        oursPaint = paintCost(box, lines);
        std::printf("TextView: %d lines, %lld chars, %d paints\n", int(view->lineCount() - 1),
                    qlonglong(view->length()), ours.paints);
    }
    const double ours1k = firstWindow(ours, makeOurs);

    Run base, undo, gathered;
    double base1k = 0, undo1k = 0, gathered1k = 0;
    if (withBaseline) {
        for (auto [run, first, make, name] :
             {std::tuple<Run*, double*, std::function<Box()>, const char*>{&base, &base1k, makeBase,
                                                                           "undo off"},
              std::tuple<Run*, double*, std::function<Box()>, const char*>{&undo, &undo1k, makeUndo,
                                                                           "undo on"},
              std::tuple<Run*, double*, std::function<Box()>, const char*>{
                  &gathered, &gathered1k, makeGathered, "a turn's lines an insert"}}) {
            Box box = make();
            *run = measure(box, baselineLines);
            if (run == &base)
                basePaint = paintCost(box, baselineLines);
            std::printf("QPlainTextEdit (%s): %d lines, %d paints\n", name, baselineLines,
                        run->paints);
            box.widget.reset();
            *first = firstWindow(*run, make);
        }
    }

    std::printf("\n%10s %18s %38s\n", "lines", "TextView ns/line",
                "QPlainTextEdit ns/line off/on/gathered");
    const auto row = [&](int m, double o, bool b, double x, double y, double z) {
        if (b)
            std::printf("%10d %18.0f %18.0f / %7.0f / %7.0f\n", m, o, x, y, z);
        else
            std::printf("%10d %18.0f %38s\n", m, o, "-");
    };
    row(kWindow, ours1k, withBaseline, base1k, undo1k, gathered1k);
    for (int m : marks) {
        const bool b = withBaseline && m <= baselineLines;
        row(m, ours.at(m), b, b ? base.at(m) : 0, b ? undo.at(m) : 0, b ? gathered.at(m) : 0);
    }
    std::printf("(median of %d-line window means; one event loop turn every %d lines)\n", kWindow,
                g_paintEvery);
    std::printf("TextView mean over all %d lines: %.0f ns/line (adding %.0f, event loop and "
                "painting %.0f)\n",
                lines, ours.totalNs / lines, ours.putNs / lines,
                (ours.totalNs - ours.putNs) / lines);
    if (withBaseline)
        for (auto [run, name] : {std::pair{&base, "undo off"}, std::pair{&undo, "undo on"},
                                 std::pair{&gathered, "a turn's lines an insert"}})
            std::printf("QPlainTextEdit (%s) mean over all %d lines: %.0f ns/line (adding %.0f, "
                        "event loop and painting %.0f)\n",
                        name, baselineLines, run->totalNs / baselineLines,
                        run->putNs / baselineLines, (run->totalNs - run->putNs) / baselineLines);

    std::printf("\ncost(%d)/cost(%d)    = %.2f   (target <= 1.2)\n", lines, kWindow,
                ours.at(lines) / ours1k);
    if (withBaseline)
        std::printf("baseline/ours at %d  = %.1f (undo off), %.1f (undo on), %.1f (a turn's "
                    "lines an insert, the fairest)\n",
                    baselineLines, base.at(baselineLines) / ours.at(baselineLines),
                    undo.at(baselineLines) / ours.at(baselineLines),
                    gathered.at(baselineLines) / ours.at(baselineLines));
    std::printf("one forced paint after a line: TextView p50 %.0f us, p99 %.0f us", oursPaint.p50Us,
                oursPaint.p99Us);
    if (withBaseline)
        std::printf("; QPlainTextEdit (undo off) p50 %.0f us, p99 %.0f us", basePaint.p50Us,
                    basePaint.p99Us);
    std::printf("\nRSS growth per line       = %.0f bytes (target <= 300)\n", rssPerLine);
    std::printf("store bytes per line      = %.0f bytes (memory)\n", storePerLine);
    std::printf("spill file                = %.1f bytes of disk per line, %.0f MB\n", diskPerLine,
                fileMb);
    std::printf("Ctrl+End and its paint    = %.1f ms\n", endMs);
    return 0;
}

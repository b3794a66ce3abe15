// Cost of a log box that grows at the front: lines of about 75 characters
// ("h:mm:ss " + text + CR LF) are put in front of a shown TextView, with the
// event loop painting every 100 lines. Reports the cost per line around
// 1e3, 1e5 and 1e6 lines, the memory per line, and the same for a plain
// QPlainTextEdit that inserts each line at its start (up to 1e5 lines).
//
// The cost at a mark is the median of the means of 1000-line windows: the ten
// windows ending at the mark, or for the first 1000 lines, five fresh boxes.
// Medians keep a busy machine's hiccups out of the figures.
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_log_box [lines [--no-baseline]]

#include "forms/text_view.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindow = 1000;     // lines per timing window
constexpr int kPaintEvery = 100;  // lines between event loop turns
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

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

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
Box makePlainTextEdit(const QFont& font, QSize size)
{
    auto* e = new QPlainTextEdit;
    e->setFont(font);
    e->resize(size);
    e->show();
    QCoreApplication::processEvents();
    return {std::unique_ptr<QWidget>(e), e->viewport(),
            [e](const QString& l) {
                QTextCursor c(e->document());
                c.movePosition(QTextCursor::Start);
                c.insertText(l);
            },
            "\n"};
}

// Puts `lines` lines in front, timing only the call that adds a line and the event loop turns.
Run measure(Box& box, int lines)
{
    PaintCounter counter;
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
        if ((i + 1) % kPaintEvery == 0)
            QCoreApplication::processEvents();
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
    const int lines =
        argc > 1 ? std::max(10 * kWindow, atoi(argv[1]) / kWindow * kWindow) : 1000000;
    const bool withBaseline = !(argc > 2 && QByteArray(argv[2]) == "--no-baseline");
    const int baselineLines = std::min(lines, 100000);
    const QSize boxSize(543, 52);
    const QFont font = logFont();
    std::printf("font: asked Tahoma 6.75 pt, got %s %.2f pt; box %dx%d px; platform %s\n",
                qPrintable(QFontInfo(font).family()), QFontInfo(font).pointSizeF(), boxSize.width(),
                boxSize.height(), qPrintable(QGuiApplication::platformName()));
    const auto makeOurs = [&] { return makeTextView(font, boxSize); };
    const auto makeBase = [&] { return makePlainTextEdit(font, boxSize); };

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
    double rssPerLine = 0;
    double storePerLine = 0;
    {
        Box box = makeOurs();
        const long rss0 = rssBytes();
        ours = measure(box, lines);
        rssPerLine = double(rssBytes() - rss0) / lines;
        auto* view = static_cast<qv::forms::TextView*>(box.widget.get());
        storePerLine = double(view->storeBytes()) / lines;
        std::printf("TextView: %d lines, %d chars, %d paints\n", view->lineCount() - 1,
                    view->length(), ours.paints);
    }
    const double ours1k = firstWindow(ours, makeOurs);

    Run base;
    double base1k = 0;
    if (withBaseline) {
        Box box = makeBase();
        base = measure(box, baselineLines);
        std::printf("QPlainTextEdit: %d lines, %d paints\n", baselineLines, base.paints);
        box.widget.reset();
        base1k = firstWindow(base, makeBase);
    }

    std::printf("\n%10s %18s %24s\n", "lines", "TextView ns/line", "QPlainTextEdit ns/line");
    if (withBaseline)
        std::printf("%10d %18.0f %24.0f\n", kWindow, ours1k, base1k);
    else
        std::printf("%10d %18.0f %24s\n", kWindow, ours1k, "-");
    for (int m : marks) {
        if (withBaseline && m <= baselineLines)
            std::printf("%10d %18.0f %24.0f\n", m, ours.at(m), base.at(m));
        else
            std::printf("%10d %18.0f %24s\n", m, ours.at(m), "-");
    }
    std::printf("(median of %d-line window means; one event loop turn every %d lines)\n", kWindow,
                kPaintEvery);
    std::printf("TextView mean over all %d lines: %.0f ns/line (adding %.0f, event loop and "
                "painting %.0f)\n",
                lines, ours.totalNs / lines, ours.putNs / lines,
                (ours.totalNs - ours.putNs) / lines);
    if (withBaseline)
        std::printf("QPlainTextEdit mean over all %d lines: %.0f ns/line (adding %.0f, event loop "
                    "and painting %.0f)\n",
                    baselineLines, base.totalNs / baselineLines, base.putNs / baselineLines,
                    (base.totalNs - base.putNs) / baselineLines);

    std::printf("\ncost(%d)/cost(%d)    = %.2f   (target <= 1.2)\n", lines, kWindow,
                ours.at(lines) / ours1k);
    if (withBaseline)
        std::printf("baseline/ours at %d  = %.1f   (target >= 20)\n", baselineLines,
                    base.at(baselineLines) / ours.at(baselineLines));
    std::printf("RSS growth per line       = %.0f bytes (target <= 300)\n", rssPerLine);
    std::printf("store bytes per line      = %.0f bytes\n", storePerLine);
    return 0;
}

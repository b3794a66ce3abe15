// Cost of a log box that grows at the front: lines of about 75 characters
// ("h:mm:ss " + text + CR LF) are put in front of a shown TextView, with the
// event loop painting every 100 lines. Reports the cost per line around
// 1e3, 1e5 and 1e6 lines, the memory per line, and the same for a plain
// QPlainTextEdit that inserts each line at its start (up to 1e5 lines).
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_log_box [lines [--no-baseline]]

#include "forms/text_view.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindow = 1000;    // lines averaged at each mark
constexpr int kPaintEvery = 100; // lines between event loop turns

long rssBytes()
{
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Log line i: a clock that ticks every 20 lines, then a body of varying words.
QString logLine(int i, const char *eol)
{
    static const char *words[] = {"Port", "opened", "received", "bytes", "from", "client", "connection",
                                  "closed", "error", "timeout", "sent", "request", "socket", "ready"};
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
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Run {
    std::map<int, double> nsAt; // mark -> mean ns per line over the window ending there
    double totalNs = 0;
    double putNs = 0; // of which in the call that adds the line
    int paints = 0;
};

// Puts `lines` lines in front with `put`, timing only `put` and the event loop turns.
Run measure(int lines, QWidget *viewport, const std::function<void(const QString &)> &put, const char *eol,
            const std::vector<int> &marks)
{
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    Run run;
    Clock::duration window{};
    Clock::duration total{};
    Clock::duration putTime{};
    for (int i = 0; i < lines; ++i) {
        const QString line = logLine(i, eol);
        const auto t0 = Clock::now();
        put(line);
        const auto t1 = Clock::now();
        if ((i + 1) % kPaintEvery == 0)
            QCoreApplication::processEvents();
        const auto dt = Clock::now() - t0;
        total += dt;
        putTime += t1 - t0;
        const int n = i + 1;
        for (int m : marks) {
            if (n > m - kWindow && n <= m)
                window += dt;
            if (n == m) {
                run.nsAt[m] = std::chrono::duration<double, std::nano>(window).count() / kWindow;
                window = {};
            }
        }
    }
    run.totalNs = std::chrono::duration<double, std::nano>(total).count();
    run.putNs = std::chrono::duration<double, std::nano>(putTime).count();
    viewport->removeEventFilter(&counter);
    run.paints = counter.paints;
    return run;
}

QFont logFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(6.75);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(kWindow, atoi(argv[1])) : 1000000;
    const bool withBaseline = !(argc > 2 && QByteArray(argv[2]) == "--no-baseline");
    const int baselineLines = withBaseline ? std::min(lines, 100000) : 0;
    const QSize boxSize(543, 52);
    const QFont font = logFont();
    std::printf("font: asked Tahoma 6.75 pt, got %s %.2f pt; box %dx%d px; platform %s\n",
                qPrintable(QFontInfo(font).family()), QFontInfo(font).pointSizeF(), boxSize.width(),
                boxSize.height(), qPrintable(QGuiApplication::platformName()));

    // Warm up fonts and the paint path so the first window measures the box, not start-up.
    {
        qv::forms::TextView warm;
        warm.setFont(font);
        warm.resize(boxSize);
        warm.show();
        for (int i = 0; i < 2000; ++i) {
            warm.prependText(logLine(i, "\r\n"));
            if (i % kPaintEvery == 0)
                QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();

    std::vector<int> marks{1000, 100000, 1000000};
    marks.erase(std::remove_if(marks.begin(), marks.end(), [&](int m) { return m > lines; }), marks.end());
    if (marks.back() != lines)
        marks.push_back(lines);

    Run ours;
    double rssPerLine = 0;
    double storePerLine = 0;
    {
        qv::forms::TextView box;
        box.setWindowTitle(QStringLiteral("log box"));
        box.setFont(font);
        box.resize(boxSize);
        box.show();
        QCoreApplication::processEvents();
        const long rss0 = rssBytes();
        ours = measure(
            lines, box.viewport(), [&](const QString &l) { box.prependText(l); }, "\r\n", marks);
        rssPerLine = double(rssBytes() - rss0) / lines;
        storePerLine = double(box.storeBytes()) / lines;
        std::printf("ours: %d lines, %d chars, %d paints\n", box.lineCount() - 1, box.length(), ours.paints);
    }

    Run base;
    if (withBaseline) {
        QPlainTextEdit edit;
        edit.setFont(font);
        edit.resize(boxSize);
        edit.show();
        QCoreApplication::processEvents();
        std::vector<int> bmarks;
        for (int m : marks)
            if (m <= baselineLines)
                bmarks.push_back(m);
        // One block per line: the baseline gets LF only, since CR LF would make two blocks.
        base = measure(
            baselineLines, edit.viewport(),
            [&](const QString &l) {
                QTextCursor c(edit.document());
                c.movePosition(QTextCursor::Start);
                c.insertText(l);
            },
            "\n", bmarks);
        std::printf("baseline QPlainTextEdit: %d lines, %d paints\n", baselineLines, base.paints);
    }

    std::printf("\n%10s %16s %22s\n", "lines", "TextView ns/line", "QPlainTextEdit ns/line");
    for (int m : marks) {
        if (base.nsAt.count(m))
            std::printf("%10d %16.0f %22.0f\n", m, ours.nsAt[m], base.nsAt[m]);
        else
            std::printf("%10d %16.0f %22s\n", m, ours.nsAt[m], "-");
    }
    std::printf("(mean over the %d lines ending at each mark; one event loop turn every %d lines)\n", kWindow,
                kPaintEvery);
    std::printf("TextView mean over all %d lines: %.0f ns/line (adding %.0f, event loop and painting %.0f)\n",
                lines, ours.totalNs / lines, ours.putNs / lines, (ours.totalNs - ours.putNs) / lines);
    if (baselineLines > 0)
        std::printf("QPlainTextEdit mean over all %d lines: %.0f ns/line (adding %.0f, event loop and painting %.0f)\n",
                    baselineLines, base.totalNs / baselineLines, base.putNs / baselineLines,
                    (base.totalNs - base.putNs) / baselineLines);
    std::printf("\n");

    const int first = marks.front();
    const int last = marks.back();
    std::printf("cost(%d)/cost(%d)           = %.2f   (target <= 1.2)\n", last, first,
                ours.nsAt[last] / ours.nsAt[first]);
    if (base.nsAt.count(baselineLines) && ours.nsAt.count(baselineLines))
        std::printf("baseline/ours at %d        = %.1f   (target >= 20)\n", baselineLines,
                    base.nsAt[baselineLines] / ours.nsAt[baselineLines]);
    std::printf("RSS growth per line          = %.0f bytes (target <= 300)\n", rssPerLine);
    std::printf("store bytes per line         = %.0f bytes\n", storePerLine);
    return 0;
}

// A log box grown past 2^31 characters: lines of 32 KiB (a clock, then bytes
// of every value but the line breaks, then CR LF) are put in front of a shown
// word-wrapping TextView until it holds more than 2^31 characters; then the
// view is scrolled to the end and painted, a line is read back and the caret
// is moved there. Reports the time and RSS of each step. Run once, by hand:
// it takes tens of seconds and a little more memory than the text (one byte
// a character), about 2.3 GB.
//
// Run: QT_QPA_PLATFORM=offscreen ./bench_big_text [gibi-characters, default 2.05] [--no-wrap]

#include "forms/text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

double rssGb()
{
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e9;
}

QString line(qsizetype i, qsizetype length)
{
    QString s = QStringLiteral("%1:%2:%3 ").arg(i / 3600 % 24).arg(i / 60 % 60).arg(i % 60);
    const qsizetype head = s.size();
    s.resize(length - 2);
    for (qsizetype k = head; k < s.size(); ++k) {
        const char16_t c = char16_t((k * 31 + i) % 256);
        s[k] = QChar(c == u'\r' || c == u'\n' ? u'.' : c);
    }
    s += QStringLiteral("\r\n");
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    double gibi = 2.05;
    bool wrap = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-wrap")
            wrap = false;
        else
            gibi = std::atof(argv[i]);
    }
    const qsizetype target = qsizetype(gibi * double(qsizetype(1) << 30));
    constexpr qsizetype kLine = 32 * 1024;

    qv::forms::TextView view;
    view.setWordWrap(wrap);
    view.resize(631, 312);
    view.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    qsizetype i = 0;
    while (view.length() <= target) {
        view.prependText(line(i++, kLine));
        if (i % 64 == 0)
            QCoreApplication::processEvents();
        if (i % 8192 == 0)
            std::printf("  %lld lines, %.2f Gi characters, %.0f s, RSS %.2f GB\n", qlonglong(i),
                        double(view.length()) / double(qsizetype(1) << 30),
                        double(clock.elapsed()) / 1e3, rssGb());
    }
    const double growS = double(clock.elapsed()) / 1e3;
    std::printf("%s box: %lld lines, %lld characters (2^31 = %lld), grown in %.1f s; RSS %.2f GB, "
                "store %.2f GB\n",
                wrap ? "wrapping" : "no-wrap", qlonglong(view.lineCount()),
                qlonglong(view.length()), qlonglong(qsizetype(1) << 31), growS, rssGb(),
                double(view.storeBytes()) / 1e9);

    clock.restart();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->repaint();
    std::printf("scrolled to the end and painted: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);

    clock.restart();
    view.setFocus();
    view.setSelStart(view.length());
    view.viewport()->repaint();
    std::printf("caret to the end (%lld) and painted: %.1f ms\n", qlonglong(view.selStart()),
                double(clock.nsecsElapsed()) / 1e6);

    clock.restart();
    const qsizetype last = view.lineCount() - 2;
    const QString back = view.lineText(last);
    const bool same = back + QStringLiteral("\r\n") == line(0, kLine);
    std::printf("last line read back (%lld characters) in %.1f ms: %s\n", qlonglong(back.size()),
                double(clock.nsecsElapsed()) / 1e6, same ? "exact" : "DIFFERENT");

    clock.restart();
    view.setSelStart(qsizetype(1) << 31);
    view.setSelLength(1000);
    view.viewport()->repaint();
    std::printf("selection at 2^31 (line %lld) shown: %.1f ms, selected text %lld characters\n",
                qlonglong(view.lineFromPosition(view.selStart())),
                double(clock.nsecsElapsed()) / 1e6, qlonglong(view.selText().size()));
    return same ? 0 : 2;
}

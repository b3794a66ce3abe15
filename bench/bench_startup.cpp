// Time from process start to the shown window.
//
// The parent notes the monotonic clock, then starts itself as a child that
// runs the program's start-up path (application, window, language file
// load, show) and prints the monotonic clock when the window is first
// painted. The difference covers exec, dynamic loading, the language file
// and the first paint. Run under xvfb-run for a real X window, or with
// QT_QPA_PLATFORM=offscreen.
//
//   bench_startup [runs]
#include "app/main_window.h"
#include "forms/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("RS232")) {
            std::printf("%.3f\n", monotonicMs());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

int child(int argc, char* argv[], const QString& programFolder)
{
    QApplication application(argc, argv);
    qv::forms::QtDialogService dialogs;
    qv::forms::AppServices services{programFolder, &dialogs, [] { QCoreApplication::exit(1); }};
    qv::app::RS232 window(services);
    if (!window.Form_Load())
        return 1;
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return application.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 20;
    QCoreApplication core(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString folder = QStringLiteral(QV_PROGRAM_FOLDER);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        const double start = monotonicMs();
        process.start(self, {QStringLiteral("--child"), folder});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "child failed: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        times.push_back(process.readAllStandardOutput().trimmed().toDouble() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("process start to shown window, %d runs (%s):\n", runs,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default platform"
                                                     : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  min %.1f ms, median %.1f ms, max %.1f ms\n", times.front(),
                times[times.size() / 2], times.back());
    return 0;
}

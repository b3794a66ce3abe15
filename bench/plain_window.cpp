// The baseline of bench_startup: a plain Qt window with three tabs, the
// program's client size, shown and left to run.
#include <QApplication>
#include <QTabWidget>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain window"));
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(8, 12, 669, 493);
    for (const char* caption : {"RS-232", "TCP/IP Client", "TCP/IP Server"})
        tabs->addTab(new QWidget, QString::fromLatin1(caption));
    window.resize(690, 525);
    window.show();
    return application.exec();
}

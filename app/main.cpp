#include "app/desktop_session.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/plugin_paths.h"

#include "forms/dialogs.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (const QString missing = qv::app::missingDesktopSession(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return 1;
    }
    // A server with many clients needs a descriptor for each of them.
    qv::app::raiseOpenFileLimit();
    qv::app::useOwnPlugins();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));

    qv::forms::QtDialogService dialogs;
    bool ended = false;
    qv::forms::AppServices services{QCoreApplication::applicationDirPath(), &dialogs, [&ended] {
                                        ended = true;
                                        QCoreApplication::exit(0);
                                    }};

    qv::app::RS232 window(services);
    if (!window.Form_Load() || ended)
        return 1;
    dialogs.setParent(&window);
    window.show();
    return application.exec();
}

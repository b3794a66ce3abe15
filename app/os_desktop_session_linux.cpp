#include "app/desktop_session.h"

#include <QByteArrayView>

namespace qv::app {

QString missingDesktopSession(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            return {};
    }
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return {};
    }
    return QStringLiteral("quorvane needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY "
                          "is set (without a desktop, start it under xvfb-run)");
}

}  // namespace qv::app

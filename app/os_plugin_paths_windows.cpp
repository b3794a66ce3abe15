// Windows: the program carries its plugins in its own folder, with a qt.conf
// that names that folder. Qt would still look first where QT_PLUGIN_PATH and
// QT_QPA_PLATFORM_PLUGIN_PATH point (a variable another program's installer
// may have set for every program of the user), so both are dropped and the
// program's folder is the only plugin path.
#include "app/plugin_paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace qv::app {

void useOwnPlugins()
{
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    // The program file's own path, however long.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return;
        if (n < path.size()) {
            const QString file = QString::fromWCharArray(path.data(), qsizetype(n));
            QCoreApplication::setLibraryPaths({QFileInfo(file).absolutePath()});
            return;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace qv::app

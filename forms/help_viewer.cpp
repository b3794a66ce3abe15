#include "forms/help_viewer.h"

#include <QDir>
#include <QFileInfo>

namespace qv::forms {

namespace {

// A Windows path in Qt's separators, on any system.
QString slashed(QString path)
{
    return QDir::cleanPath(path.replace(u'\\', u'/'));
}

}  // namespace

bool winHelpViewerUsable(const QString& registered, const QStringList& systemFolders,
                         int majorVersion)
{
    if (registered.isEmpty())
        return false;
    const QFileInfo viewer(slashed(registered));
    if (viewer.fileName().compare(QLatin1String("winhlp32.exe"), Qt::CaseInsensitive) != 0)
        return true;  // a viewer of its own kind
    const QString folder = viewer.path();
    for (const QString& own : systemFolders) {
        if (!own.isEmpty() && folder.compare(slashed(own), Qt::CaseInsensitive) == 0)
            return majorVersion < 10;  // the system's own, a stub from Windows 10 on
    }
    return true;
}

}  // namespace qv::forms

#include "serial/port/port_names.h"

#include "serial/port/os_port.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv::serial {

QString portName(int port)
{
    return QStringLiteral("COM%1").arg(port);
}

QString deviceForPort(const QString& programFolder, int port)
{
    if (!portsMayBeLinked())
        return systemDevice(port);
    // The user's own links come first: an installed program's folder is not
    // theirs to write.
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/quorvane");
    for (const QString& folder : {userFolder, programFolder}) {
        const QFileInfo link(QDir(folder).filePath(QStringLiteral("ports/") + portName(port)));
        if (link.isSymLink()) {
            // The device itself, so that the lock that marks a port busy is
            // the same however the device is reached; a dangling link still
            // names where it points, for the error message.
            const QString target = link.canonicalFilePath();
            return target.isEmpty() ? link.symLinkTarget() : target;
        }
        if (link.exists())
            return link.absoluteFilePath();
    }
    return systemDevice(port);
}

}  // namespace qv::serial

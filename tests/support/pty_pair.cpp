#include "tests/support/pty_pair.h"

#include "serial/port/os_port.h"

#include <QDir>
#include <QFile>

namespace qv::test {

bool linkPort(const QString& programFolder, int port, const QString& device)
{
    QDir(programFolder).mkpath(QStringLiteral("ports"));
    const QString link = QDir(programFolder).filePath(QStringLiteral("ports/COM%1").arg(port));
    QFile::remove(link);
    return QFile::link(device, link);
}

int attachAsPort(const QString& programFolder, const PtyPair& pair, int wanted)
{
    if (serial::portsMayBeLinked())
        return linkPort(programFolder, wanted, pair.slaveName()) ? wanted : -1;
    const QString name = pair.slaveName();
    bool ok = false;
    const int port = name.mid(name.lastIndexOf(QStringLiteral("COM")) + 3).toInt(&ok);
    return ok ? port : -1;
}

}  // namespace qv::test

#pragma once

#include <QString>

namespace qv::serial {

// The user's name of port n: "COMn".
QString portName(int port);

// The device behind port n. On Windows it is \\.\COMn. Elsewhere it is
// the device that a link named COMn in the folder "ports" of the program's
// folder points to (ln -s /dev/ttyUSB0 ports/COM3), else the system's own
// (/dev/ttyS(n-1) on Linux).
QString deviceForPort(const QString& programFolder, int port);

}  // namespace qv::serial

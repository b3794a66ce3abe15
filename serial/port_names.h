#pragma once

#include <QString>

namespace qv::serial {

// The user's name of port n: "COMn".
QString portName(int port);

// The device behind port n. On Windows it is COMn itself. Elsewhere it is
// the device that a link named COMn in the folder "ports" of the program's
// folder points to (ln -s /dev/ttyUSB0 ports/COM3), else /dev/ttyS(n-1).
QString deviceForPort(const QString& programFolder, int port);

}  // namespace qv::serial

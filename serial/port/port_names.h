#pragma once

#include <QString>

namespace qv::serial {

// The user's name of port n: "COMn".
QString portName(int port);

// The device behind port n. On Windows it is \\.\COMn. Elsewhere it is
// the device that a link named COMn points to (ln -s /dev/ttyUSB0 COM3): first
// in the user's own folder quorvane/ports of their configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), then in the folder "ports" of the
// program's folder; else the system's own (/dev/ttyS(n-1) on Linux).
QString deviceForPort(const QString& programFolder, int port);

}  // namespace qv::serial

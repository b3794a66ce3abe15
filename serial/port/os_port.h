#pragma once

#include "serial/port/line_settings.h"

#include <QSerialPort>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// The small layer over the operating system beneath the Qt backend: what
// QSerialPort neither tells nor sets, and the system's names of its ports.
// The calls on an open device take its native handle.
namespace qv::serial {

// The native handle of an open port: a descriptor, or a HANDLE on Windows.
using PortHandle = decltype(std::declval<QSerialPort&>().handle());

// The system's own device of port n (COMn), for a port that the program
// folder does not link elsewhere.
QString systemDevice(int port);
// Whether links in the program folder's "ports" may name the device of a
// port; where the system names its ports COMn itself they may not.
bool portsMayBeLinked();
// True when the device is known to be missing, before Qt is asked to open
// it; false also where only opening tells.
bool knownMissing(const QString& device);

// The modem lines and the running counts of their changes and of line
// errors. Parts the device cannot report stay empty.
LineStatus readLineStatus(PortHandle handle);

// What the device runs, read back from the operating system.
struct FramingReadback {
    // Empty when it could not be read.
    std::optional<DeviceFraming> framing;
    // Why not; empty where this system offers no way to ask.
    QString error;
};
FramingReadback readFraming(PortHandle handle);

// A refusal by the operating system: its own error number (0 where it has
// none) and text.
struct SystemError {
    int number = 0;
    QString text;
};

// Adds XON/XOFF to the flow control the device has (none or RTS/CTS): its
// output pauses on XOFF (19) and resumes on XON (17) alone, and it sends them
// itself as its input fills, at limits that fit its receive buffer (where
// the driver does not tell its size, `bufferSize` bytes). Empty on success,
// else why not.
std::optional<SystemError> addXonXoff(PortHandle handle, int bufferSize);

// A process other than this one that holds the device open, found by the
// system's own records rather than a lock file. Where the device is a
// pseudo-terminal, a process that also holds its controlling side is the
// far end and does not count.
struct DeviceHolder {
    qint64 pid = 0;
    QString name;  // the program's name
};
std::optional<DeviceHolder> otherHolder(const QString& device);

}  // namespace qv::serial

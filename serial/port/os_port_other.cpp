// Systems without a way here to ask the device: nothing is read back, and
// the backend relies on what Qt reports.
#include "serial/port/os_port.h"

namespace qv::serial {

LineStatus readLineStatus(PortHandle)
{
    return {};
}

FramingReadback readFraming(PortHandle)
{
    return {};
}

std::optional<SystemError> addXonXoff(PortHandle, int)
{
    return SystemError{0, QStringLiteral("this system cannot combine RTS/CTS with XON/XOFF")};
}

std::optional<DeviceHolder> otherHolder(const QString&)
{
    return std::nullopt;
}

// No name of the system's own is known here: a port is reached through a
// link in the program folder, else by its name.
QString systemDevice(int port)
{
    return QStringLiteral("COM%1").arg(port);
}

bool portsMayBeLinked()
{
    return true;
}

// Qt tells when it opens.
bool knownMissing(const QString&)
{
    return false;
}

}  // namespace qv::serial

// Systems without a way here to ask the device: nothing is read back, and
// the backend relies on what Qt reports.
#include "serial/os_port.h"

namespace qv::serial {

LineStatus readLineStatus(qintptr)
{
    return {};
}

FramingReadback readFraming(qintptr)
{
    return {};
}

QString addXonXoff(qintptr)
{
    return QStringLiteral("this system cannot combine RTS/CTS with XON/XOFF");
}

std::optional<DeviceHolder> otherHolder(const QString&)
{
    return std::nullopt;
}

}  // namespace qv::serial

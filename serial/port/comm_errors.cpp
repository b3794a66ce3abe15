#include "serial/port/comm_errors.h"

namespace qv::serial {

PlatformError commError(int number, const QString& description)
{
    // Message boxes put the number right after the description; the
    // trailing blank keeps the two apart.
    return PlatformError(number, QString::fromUtf16(kErrorSource), description + u' ');
}

QString describe(const PortConfig& config)
{
    return QStringLiteral("%1 (%2)").arg(config.portName, config.device);
}

PlatformError portMissing(const PortConfig& config)
{
    return commError(kErrPortNotFound,
                     QStringLiteral("The port %1 does not exist").arg(describe(config)));
}

PlatformError portBusy(const PortConfig& config, const QString& why)
{
    return commError(kErrPortInUse, QStringLiteral("The port %1 is in use or not accessible: %2")
                                        .arg(describe(config), why));
}

PlatformError portNotOpened(const PortConfig& config, const QString& why)
{
    return commError(kErrOpenFailed, QStringLiteral("The port %1 could not be opened: %2")
                                         .arg(describe(config), why));
}

PlatformError portRefused(const PortConfig& config, const QStringList& refused)
{
    return commError(kErrOpenFailed, QStringLiteral("The port %1 refused %2")
                                         .arg(describe(config), refused.join(u", ")));
}

PlatformError portSetupRefused(const PortConfig& config, int systemNumber,
                               const QString& systemText)
{
    return commError(systemNumber, QStringLiteral("The port %1 refused the settings %2 with "
                                                  "handshaking %3: %4")
                                       .arg(describe(config), settingsText(config.line))
                                       .arg(int(config.handshake))
                                       .arg(systemText));
}

}  // namespace qv::serial

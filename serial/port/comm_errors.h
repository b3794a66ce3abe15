#pragma once

#include "common/error.h"
#include "common/error_numbers.h"
#include "serial/port/line_settings.h"

#include <QStringList>

namespace qv::serial {

// An error of the serial component (its numbers are in common/error_numbers.h).
PlatformError commError(int number, const QString& description);

// Why a device did not open, in the words every backend uses: it does not
// exist; it is busy or barred (`why` is the system's word); it failed to
// open otherwise; it runs settings other than those asked (each named).
PlatformError portMissing(const PortConfig& config);
PlatformError portBusy(const PortConfig& config, const QString& why);
PlatformError portNotOpened(const PortConfig& config, const QString& why);
PlatformError portRefused(const PortConfig& config, const QStringList& refused);
// The system refused to set the port up as asked: its own error number and
// text, since it does not say which setting it would not take.
PlatformError portSetupRefused(const PortConfig& config, int systemNumber,
                               const QString& systemText);

// The name a message gives a port: "COM3 (/dev/ttyS2)".
QString describe(const PortConfig& config);

}  // namespace qv::serial

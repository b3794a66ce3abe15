#pragma once

#include "serial/line_settings.h"

#include <QtGlobal>

namespace qv::serial {

// Asks the operating system for the modem lines and the line-error counts
// of an open device (its native handle). Parts the device cannot report
// stay empty.
LineStatus readLineStatus(qintptr handle);

}  // namespace qv::serial

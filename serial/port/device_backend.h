#pragma once

#include "serial/port/backend.h"

#include <memory>

namespace qv::serial {

// The backend of the system's own serial devices: QSerialPort's, or where
// the system's read path needs it, one of the serial OS layer's own.
std::unique_ptr<SerialBackend> makeDeviceBackend();

}  // namespace qv::serial

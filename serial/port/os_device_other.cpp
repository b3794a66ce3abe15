// Systems where QSerialPort reads the device as it comes: its backend.
#include "serial/port/device_backend.h"
#include "serial/port/qt_backend.h"

namespace qv::serial {

std::unique_ptr<SerialBackend> makeDeviceBackend()
{
    return std::make_unique<QtSerialBackend>();
}

}  // namespace qv::serial

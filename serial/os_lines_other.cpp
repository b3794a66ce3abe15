#include "serial/os_lines.h"

namespace qv::serial {

// Without a way to ask the device, no line changes or errors are reported.
LineStatus readLineStatus(qintptr)
{
    return {};
}

}  // namespace qv::serial

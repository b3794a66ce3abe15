// Settings texts: a text is either refused with error 380, or read into
// settings whose text form reads back to the same settings.
#include "common/error.h"
#include "serial/port/comm_errors.h"
#include "serial/port/line_settings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const qv::serial::LineSettings settings = qv::serial::parseSettings(text);
        if (!(qv::serial::parseSettings(qv::serial::settingsText(settings)) == settings))
            std::abort();
    } catch (const qv::PlatformError& error) {
        if (error.number != qv::kErrInvalidValue || error.description.isEmpty())
            std::abort();
    }
    return 0;
}

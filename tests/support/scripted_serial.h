#pragma once

#include "common/error.h"
#include "serial/port/backend.h"

#include <optional>
#include <utility>

namespace qv::test {

// A serial device for what a pseudo-terminal cannot show: modem lines, line
// errors, a refused open. The test sets `status` and the component's poll
// picks it up; receive() and lose() raise the device's signals.
class ScriptedSerial final : public serial::SerialBackend {
public:
    serial::LineStatus status{serial::ModemLines{}, serial::LineCounts{}, std::nullopt};
    std::optional<PlatformError> openError;
    std::optional<serial::PortConfig> opened;  // the last open's settings
    bool isOpen = false;
    QByteArray written;
    QByteArray incoming;
    int looks = 0;  // how often the component asked for the line's status

    void open(const serial::PortConfig& config) override
    {
        if (openError)
            throw *openError;
        opened = config;
        isOpen = true;
    }
    void close() override { isOpen = false; }
    QByteArray readAll() override { return std::exchange(incoming, QByteArray()); }
    bool write(const QByteArray& bytes) override
    {
        written += bytes;
        return isOpen;
    }
    // Flagged errors are told once, as Windows' ClearCommError clears them.
    serial::LineStatus lineStatus() override
    {
        ++looks;
        const serial::LineStatus now = status;
        if (status.errors)
            status.errors = serial::LineErrors{};
        return now;
    }

    void receive(const QByteArray& bytes)
    {
        incoming += bytes;
        emit readyRead();
    }
    void report(qint16 code) { emit lineEvent(code); }
    void lose()
    {
        isOpen = false;
        emit lost();
    }
};

}  // namespace qv::test

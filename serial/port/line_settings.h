#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace qv::serial {

enum class StopBits { One, OneAndHalf, Two };

// Baud, parity letter (N, E, O, M, S), data bits (5..8) and stop bits.
struct LineSettings {
    qint32 baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const LineSettings&) const = default;
};

enum class Handshake { None = 0, XonXoff = 1, RtsCts = 2, Both = 3 };

// Everything a device is opened with.
struct PortConfig {
    QString device;    // the operating system's name of the device
    QString portName;  // the name the user knows it by ("COM3")
    LineSettings line;
    bool rts = false;
    bool dtr = false;
    Handshake handshake = Handshake::None;
    int inBufferSize = 1024;  // the receive buffer asked of the driver, in bytes
};

// The modem lines' states.
struct ModemLines {
    bool cts = false, dsr = false, cd = false, ring = false;
    bool operator==(const ModemLines&) const = default;
};

// The device's running counts of modem-line changes (each change either
// way; some devices count a ring only as it ends), line events and errors.
struct LineCounts {
    quint32 breaks = 0, framing = 0, overruns = 0, bufferOverruns = 0, parity = 0;
    quint32 ctsChanges = 0, dsrChanges = 0, cdChanges = 0, ringChanges = 0;
    bool operator==(const LineCounts&) const = default;
};

// Which line errors came since the last look, where the system flags them
// without counting (Windows: ClearCommError).
struct LineErrors {
    bool breaks = false, framing = false, overruns = false, bufferOverruns = false, parity = false;
    bool operator==(const LineErrors&) const = default;
};

// What the operating system tells of the line; a part the device cannot
// report (a pseudo-terminal has none) is empty.
struct LineStatus {
    std::optional<ModemLines> lines;
    std::optional<LineCounts> counts;
    std::optional<LineErrors> errors;
};

// The flow control of a Windows DCB, in its own terms, for reading back
// which handshaking a device runs.
enum class RtsControl { Disable, Enable, Handshake, Toggle };
struct DcbFlow {
    bool ctsOut = false;  // output waits for CTS
    RtsControl rts = RtsControl::Disable;
    bool dsrOut = false, dtrHandshake = false;
    bool xonOut = false, xonIn = false;
    int xonChar = 17, xoffChar = 19;
};

// How a driver gives back the RTS/CTS it was set. A Windows driver keeps
// the handshake it was given (RTS_CONTROL_HANDSHAKE). Wine runs it as the
// Linux line's crtscts, which paces both ways, but reads it back with RTS
// merely held up (RTS_CONTROL_ENABLE), which on Windows is only half of it.
enum class RtsCtsReadback { AsGiven, HeldUp };

// The handshaking a DCB's flow control is, read as the driver gives it
// back; empty for a flow control of another kind.
std::optional<Handshake> handshakeOf(const DcbFlow& flow, RtsCtsReadback readback);

// When a device sends XON/XOFF itself, in bytes of its receive buffer: XOFF
// once only `xoffRoom` bytes are free, XON again once it holds no more than
// `xonFill`. Both fit a buffer of `bufferSize` bytes (as the driver gives it;
// a quarter of it each), and leave room between them.
struct XonXoffLimits {
    quint16 xonFill = 0, xoffRoom = 0;
    bool operator==(const XonXoffLimits&) const = default;
};
XonXoffLimits xonXoffLimits(quint32 bufferSize);

// Reads a Settings text: baud, comma, parity letter (N, E, O, M or S, either
// case), comma, data bits (5 to 8), comma, stop bits (1, 1.5 or 2). Blanks
// around each part are allowed. Throws PlatformError 380 naming what is wrong.
LineSettings parseSettings(QStringView text);

// The text form of settings, "9600,N,8,1".
QString settingsText(const LineSettings& settings);

// What a device runs, as its operating system holds it.
struct DeviceFraming {
    LineSettings line;
    // Empty when the device runs a flow control that is none of the four
    // the program sets (DSR/DTR, or only one direction of XON/XOFF).
    std::optional<Handshake> handshake;

    bool operator==(const DeviceFraming&) const = default;
};

// Each setting the device runs otherwise than asked, named with what it
// runs instead: "parity E (it runs N)". Empty when it runs all as asked.
QStringList framingDifferences(const LineSettings& asked, Handshake askedHandshake,
                               const DeviceFraming& runs);

}  // namespace qv::serial

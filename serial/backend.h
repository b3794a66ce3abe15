#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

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
};

// The modem lines' states.
struct ModemLines {
    bool cts = false, dsr = false, cd = false, ring = false;
    bool operator==(const ModemLines&) const = default;
};

// The device's running counts of line events and errors.
struct LineCounts {
    quint32 breaks = 0, framing = 0, overruns = 0, bufferOverruns = 0, parity = 0;
    bool operator==(const LineCounts&) const = default;
};

// What the operating system tells of the line; a part the device cannot
// report (a pseudo-terminal has neither) is empty.
struct LineStatus {
    std::optional<ModemLines> lines;
    std::optional<LineCounts> counts;
};

// One serial device as the component drives it. The real one sits on
// QSerialPort; tests put a scripted one in its place for what a
// pseudo-terminal cannot show.
class SerialBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens and configures the device. Throws PlatformError when the device
    // is missing or busy, or refuses a setting; the device is closed again then.
    virtual void open(const PortConfig& config) = 0;
    virtual void close() = 0;
    // Everything received since the last call.
    virtual QByteArray readAll() = 0;
    // Queues the bytes for sending; false when the device refuses them.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual LineStatus lineStatus() = 0;

signals:
    void readyRead();
    // The device went away while open (an adapter pulled, the far side of a
    // pseudo-terminal closed). The backend has stopped watching it.
    void lost();
    // An event the device reports by its code (the component's OnComm codes),
    // for systems that signal line events themselves rather than being polled.
    void lineEvent(qint16 code);
};

}  // namespace qv::serial

#pragma once

#include "serial/port/line_settings.h"

#include <QByteArray>
#include <QObject>

namespace qv::serial {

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

#pragma once

#include "serial/port/backend.h"

#include <QSerialPort>

namespace qv::serial {

// The real device, through QSerialPort. Its read buffer is unbounded, so
// nothing received is dropped however long the program takes to read.
class QtSerialBackend final : public SerialBackend {
    Q_OBJECT
public:
    explicit QtSerialBackend(QObject* parent = nullptr);

    // Opens a fresh QSerialPort on the device with every setting of
    // `config`, then reads back from the operating system what the device
    // runs: a device that runs anything else than asked is closed again and
    // refused, naming each setting it does not run.
    void open(const PortConfig& config) override;
    void close() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    LineStatus lineStatus() override;

private:
    void startFresh();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort* m_port = nullptr;  // a child; a new one for every open
    QByteArray m_leftover;
};

}  // namespace qv::serial

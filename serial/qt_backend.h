#pragma once

#include "serial/backend.h"

#include <QSerialPort>

namespace qv::serial {

// The real device, through QSerialPort. Its read buffer is unbounded, so
// nothing received is dropped however long the program takes to read.
class QtSerialBackend final : public SerialBackend {
    Q_OBJECT
public:
    explicit QtSerialBackend(QObject* parent = nullptr);

    void open(const PortConfig& config) override;
    void close() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    LineStatus lineStatus() override;

private:
    void onError(QSerialPort::SerialPortError error);
    void apply(bool accepted, const PortConfig& config, const QString& what);

    QSerialPort m_port;
    QByteArray m_leftover;
};

}  // namespace qv::serial

#include "serial/qt_backend.h"

#include "serial/comm_errors.h"
#include "serial/line_settings.h"
#include "serial/os_lines.h"

#include <QFileInfo>

namespace qv::serial {

namespace {

QSerialPort::Parity qtParity(char letter)
{
    switch (letter) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits qtStopBits(StopBits stop)
{
    switch (stop) {
    case StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case StopBits::Two:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl qtFlow(Handshake handshake)
{
    switch (handshake) {
    case Handshake::XonXoff:
        return QSerialPort::SoftwareControl;
    // QSerialPort cannot combine both kinds; the lines carry the stronger one.
    case Handshake::RtsCts:
    case Handshake::Both:
        return QSerialPort::HardwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

QString describe(const PortConfig& config)
{
    return QStringLiteral("%1 (%2)").arg(config.portName, config.device);
}

}  // namespace

QtSerialBackend::QtSerialBackend(QObject* parent) : SerialBackend(parent)
{
    m_port.setReadBufferSize(0);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialBackend::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialBackend::onError);
}

void QtSerialBackend::open(const PortConfig& config)
{
#ifndef Q_OS_WIN
    // Checked first: Qt's busy lock is taken before it looks at the device,
    // so a missing device could otherwise read as busy.
    if (!QFileInfo::exists(config.device))
        throw commError(kErrPortNotFound,
                        QStringLiteral("The port %1 does not exist").arg(describe(config)));
#endif
    m_port.setPortName(config.device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const auto error = m_port.error();
        const QString why = m_port.errorString();
        m_port.clearError();
        if (error == QSerialPort::DeviceNotFoundError)
            throw commError(kErrPortNotFound,
                            QStringLiteral("The port %1 does not exist").arg(describe(config)));
        if (error == QSerialPort::PermissionError)
            throw commError(kErrPortInUse,
                            QStringLiteral("The port %1 is in use or not accessible: %2")
                                .arg(describe(config), why));
        throw commError(kErrOpenFailed, QStringLiteral("The port %1 could not be opened: %2")
                                            .arg(describe(config), why));
    }
    const LineSettings& line = config.line;
    apply(m_port.setBaudRate(line.baud), config, QStringLiteral("the baud rate %1").arg(line.baud));
    apply(m_port.setParity(qtParity(line.parity)), config,
          QStringLiteral("the parity %1").arg(QChar::fromLatin1(line.parity)));
    apply(m_port.setDataBits(QSerialPort::DataBits(line.dataBits)), config,
          QStringLiteral("%1 data bits").arg(line.dataBits));
    apply(m_port.setStopBits(qtStopBits(line.stopBits)), config,
          QStringLiteral("the stop bits of %1").arg(settingsText(line)));
    // A device without modem lines (a pseudo-terminal) cannot raise RTS or
    // DTR; that is no reason to refuse the port. They are set before flow
    // control, which may hand RTS to the hardware.
    m_port.setDataTerminalReady(config.dtr);
    m_port.setRequestToSend(config.rts);
    m_port.clearError();
    apply(m_port.setFlowControl(qtFlow(config.handshake)), config,
          QStringLiteral("handshaking %1").arg(int(config.handshake)));
}

void QtSerialBackend::apply(bool accepted, const PortConfig& config, const QString& what)
{
    if (accepted)
        return;
    const QString why = m_port.errorString();
    m_port.clearError();
    m_port.close();
    throw commError(kErrOpenFailed,
                    QStringLiteral("The port %1 refused %2: %3").arg(describe(config), what, why));
}

void QtSerialBackend::close()
{
    m_leftover.clear();
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

QByteArray QtSerialBackend::readAll()
{
    QByteArray bytes = std::exchange(m_leftover, QByteArray());
    if (m_port.isOpen())
        bytes += m_port.readAll();
    return bytes;
}

bool QtSerialBackend::write(const QByteArray& bytes)
{
    return m_port.isOpen() && m_port.write(bytes) == bytes.size();
}

LineStatus QtSerialBackend::lineStatus()
{
    return m_port.isOpen() ? readLineStatus(m_port.handle()) : LineStatus{};
}

void QtSerialBackend::onError(QSerialPort::SerialPortError error)
{
    // A vanished device (a pulled adapter, a pseudo-terminal whose far side
    // closed) fails every read and keeps signalling readable: closing it
    // stops that loop.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (gone && m_port.isOpen()) {
        m_leftover += m_port.readAll();  // what came in before it went
        m_port.close();
        emit lost();
    }
}

}  // namespace qv::serial

#include "serial/port/qt_backend.h"

#include "serial/port/comm_errors.h"
#include "serial/port/line_settings.h"
#include "serial/port/os_port.h"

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
    // Both kinds: the lines here, XON/XOFF through the operating system.
    case Handshake::RtsCts:
    case Handshake::Both:
        return QSerialPort::HardwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

// What Qt holds the port to run: on a fresh port, a setting it refused
// stays at its default and so shows as a difference.
DeviceFraming qtFraming(const QSerialPort& port, bool xonXoffAdded)
{
    static constexpr char kParity[] = {'N', '?', 'E', 'O', 'S', 'M'};  // by QSerialPort::Parity
    const int parity = int(port.parity());
    const StopBits stop = port.stopBits() == QSerialPort::TwoStop          ? StopBits::Two
                          : port.stopBits() == QSerialPort::OneAndHalfStop ? StopBits::OneAndHalf
                                                                           : StopBits::One;
    Handshake handshake = Handshake::None;
    if (port.flowControl() == QSerialPort::HardwareControl)
        handshake = xonXoffAdded ? Handshake::Both : Handshake::RtsCts;
    else if (port.flowControl() == QSerialPort::SoftwareControl)
        handshake = Handshake::XonXoff;
    return {.line = {.baud = port.baudRate(),
                     .parity = parity >= 0 && parity < 6 ? kParity[parity] : '?',
                     .dataBits = int(port.dataBits()),
                     .stopBits = stop},
            .handshake = handshake};
}

}  // namespace

QtSerialBackend::QtSerialBackend(QObject* parent) : SerialBackend(parent)
{}

void QtSerialBackend::startFresh()
{
    // A QSerialPort keeps the settings of its last use and applies them at
    // its next open, so that what an open runs would depend on the attempt
    // before it. The old one may be inside one of its own signals.
    if (m_port) {
        m_port->disconnect(this);
        m_port->close();
        m_port->deleteLater();
    }
    m_port = new QSerialPort(this);
    m_port->setReadBufferSize(0);
    connect(m_port, &QSerialPort::readyRead, this, &SerialBackend::readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &QtSerialBackend::onError);
}

void QtSerialBackend::open(const PortConfig& config)
{
    // Checked first: on some systems Qt's busy lock is taken before it looks
    // at the device, so a missing device could otherwise read as busy.
    if (knownMissing(config.device))
        throw portMissing(config);
    // A program that opened the device without taking its lock file.
    if (const auto holder = otherHolder(config.device))
        throw commError(kErrPortInUse,
                        QStringLiteral("The port %1 is in use by another program (%2, process %3)")
                            .arg(describe(config), holder->name, QString::number(holder->pid)));

    startFresh();
    m_port->setPortName(config.device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const auto error = m_port->error();
        const QString why = m_port->errorString();
        m_port->clearError();
        if (error == QSerialPort::DeviceNotFoundError)
            throw portMissing(config);
        if (error == QSerialPort::PermissionError)
            throw portBusy(config, why);
        throw portNotOpened(config, why);
    }

    // Whatever Qt makes of each setting, the device's own settings decide.
    const LineSettings& line = config.line;
    m_port->setBaudRate(line.baud);
    m_port->setParity(qtParity(line.parity));
    m_port->setDataBits(QSerialPort::DataBits(line.dataBits));
    m_port->setStopBits(qtStopBits(line.stopBits));
    // A device without modem lines (a pseudo-terminal) cannot raise RTS or
    // DTR; that is no reason to refuse the port. They are set before flow
    // control, which may hand RTS to the hardware.
    m_port->setDataTerminalReady(config.dtr);
    m_port->setRequestToSend(config.rts);
    m_port->setFlowControl(qtFlow(config.handshake));
    // Qt's own XON/XOFF resumes on any byte; both kinds at once it lacks.
    bool xonXoffAdded = false;
    if (config.handshake == Handshake::XonXoff || config.handshake == Handshake::Both)
        xonXoffAdded = !addXonXoff(m_port->handle(), config.inBufferSize);
    m_port->clearError();

    const FramingReadback back = readFraming(m_port->handle());
    QStringList refused;
    if (back.framing)
        refused = framingDifferences(line, config.handshake, *back.framing);
    else if (!back.error.isEmpty())
        refused << QStringLiteral("to tell its settings (%1)").arg(back.error);
    else
        refused = framingDifferences(line, config.handshake, qtFraming(*m_port, xonXoffAdded));
    if (!refused.isEmpty()) {
        m_port->close();
        throw portRefused(config, refused);
    }
}

void QtSerialBackend::close()
{
    m_leftover.clear();
    if (m_port && m_port->isOpen())
        m_port->close();
}

QByteArray QtSerialBackend::readAll()
{
    QByteArray bytes = std::exchange(m_leftover, QByteArray());
    if (m_port && m_port->isOpen())
        bytes += m_port->readAll();
    return bytes;
}

bool QtSerialBackend::write(const QByteArray& bytes)
{
    return m_port && m_port->isOpen() && m_port->write(bytes) == bytes.size();
}

LineStatus QtSerialBackend::lineStatus()
{
    return m_port && m_port->isOpen() ? readLineStatus(m_port->handle()) : LineStatus{};
}

void QtSerialBackend::onError(QSerialPort::SerialPortError error)
{
    // A vanished device (a pulled adapter, a pseudo-terminal whose far side
    // closed) fails every read and keeps signalling readable: closing it
    // stops that loop.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (gone && m_port->isOpen()) {
        m_leftover += m_port->readAll();  // what came in before it went
        m_port->close();
        emit lost();
    }
}

}  // namespace qv::serial

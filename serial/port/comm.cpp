#include "serial/port/comm.h"

#include "serial/port/comm_errors.h"
#include "serial/port/line_settings.h"
#include "serial/port/port_names.h"

#include <algorithm>

namespace qv::serial {

namespace {

// How often the modem lines and error counts are asked for while open.
constexpr int kLinePollMs = 50;
// The most events of one kind that one look at the line raises.
constexpr quint32 kMaxEventsPerLook = 64;

}  // namespace

Comm::Comm(std::unique_ptr<SerialBackend> backend, DeviceResolver resolve, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_resolve(std::move(resolve))
{
    m_backend->setParent(nullptr);
    connect(m_backend.get(), &SerialBackend::readyRead, this, &Comm::onReadyRead);
    connect(m_backend.get(), &SerialBackend::lost, this, &Comm::onLost);
    connect(m_backend.get(), &SerialBackend::lineEvent, this, [this](qint16 code) {
        if (m_open)
            raise(code);
    });
    m_poll.setInterval(kLinePollMs);
    connect(&m_poll, &QTimer::timeout, this, &Comm::pollLines);
}

Comm::~Comm()
{
    if (m_open)
        m_backend->close();
}

void Comm::requireClosed(const char* what) const
{
    if (m_open)
        throw commError(kErrPortInUse, QStringLiteral("%1 cannot change while the port is open")
                                           .arg(QLatin1String(what)));
}

void Comm::requireOpen() const
{
    if (!m_open)
        throw commError(kErrPortNotOpen, QStringLiteral("The port is not open"));
}

void Comm::setCommPort(qint16 port)
{
    requireClosed("The port number");
    if (port < 1)
        throw commError(kErrPortNotFound, QStringLiteral("Invalid port number %1").arg(port));
    m_commPort = port;
}

void Comm::setSettings(const QString& text)
{
    m_settings = parseSettings(text);
    m_settingsText = text;
}

void Comm::setInputLen(qint16 count)
{
    if (count < 0)
        throw commError(kErrInvalidValue,
                        QStringLiteral("Invalid InputLen %1: it cannot be negative").arg(count));
    m_inputLen = count;
}

void Comm::setRThreshold(qint16 count)
{
    if (count < 0)
        throw commError(kErrInvalidValue,
                        QStringLiteral("Invalid RThreshold %1: it cannot be negative").arg(count));
    m_rThreshold = count;
}

void Comm::setInBufferSize(qint16 bytes)
{
    requireClosed("The receive buffer size");
    if (bytes < 1)
        throw commError(kErrInvalidValue,
                        QStringLiteral("Invalid InBufferSize %1: it must be at least 1")
                            .arg(bytes));
    m_inBufferSize = bytes;
}

void Comm::setHandshaking(qint32 mode)
{
    if (mode < 0 || mode > 3)
        throw commError(kErrInvalidValue,
                        QStringLiteral("Invalid Handshaking %1: it must be 0, 1, 2 or 3")
                            .arg(mode));
    m_handshaking = mode;
}

void Comm::setPortOpen(bool open)
{
    if (open == m_open) {
        if (open)
            throw commError(kErrPortInUse, QStringLiteral("The port is already open"));
        return;
    }
    if (!open) {
        m_poll.stop();
        m_backend->close();
        m_open = false;
        m_readFailed = false;
        m_in.clear();
        m_pending.clear();
        m_receivePending = false;
        return;
    }
    PortConfig config;
    config.portName = portName(m_commPort);
    config.device = m_resolve(m_commPort);
    config.line = m_settings;
    config.rts = m_rts;
    config.dtr = m_dtr;
    config.handshake = Handshake(m_handshaking);
    config.inBufferSize = m_inBufferSize;
    m_backend->open(config);
    m_open = true;
    m_pending.clear();
    m_receivePending = false;
    m_in.clear();
    m_in.reserve(m_inBufferSize);
    m_haveStatus = false;
    m_lines = {};
    pollLines();
}

void Comm::setOutput(const QString& text)
{
    requireOpen();
    if (m_readFailed || !m_backend->write(text.toLatin1()))
        throw commError(kErrWriteFailed, QStringLiteral("Writing to the port failed"));
}

qint16 Comm::InBufferCount() const
{
    requireOpen();
    // A lost device counts as one thing waiting, so that the reader meets the
    // read error instead of silence.
    const qsizetype waiting = m_in.size() + (m_readFailed ? 1 : 0);
    return qint16(std::min<qsizetype>(waiting, 32767));
}

QByteArray Comm::Input()
{
    requireOpen();
    if (m_in.isEmpty() && m_readFailed) {
        m_readFailed = false;
        throw commError(kErrReadFailed,
                        QStringLiteral("Reading from the port failed: the device is gone"));
    }
    if (m_inputLen > 0 && m_in.size() > m_inputLen) {
        QByteArray part = m_in.left(m_inputLen);
        m_in.remove(0, m_inputLen);
        return part;
    }
    return std::exchange(m_in, QByteArray());
}

void Comm::onReadyRead()
{
    if (!m_open)
        return;
    m_in.append(m_backend->readAll());
    if (m_rThreshold > 0 && m_in.size() >= m_rThreshold)
        raise(ev::kReceive);
}

void Comm::onLost()
{
    if (!m_open)
        return;
    m_poll.stop();
    m_in.append(m_backend->readAll());
    m_readFailed = true;
    if (m_rThreshold > 0)
        raise(ev::kReceive);
}

void Comm::pollLines()
{
    const LineStatus status = m_backend->lineStatus();
    if (!status.lines && !status.counts && !status.errors) {
        m_poll.stop();  // the device reports nothing to watch
        return;
    }
    if (!m_poll.isActive())
        m_poll.start();
    const ModemLines lines = status.lines.value_or(m_lines);
    const LineCounts counts = status.counts.value_or(m_counts);
    const ModemLines oldLines = std::exchange(m_lines, lines);
    const LineCounts oldCounts = std::exchange(m_counts, counts);
    if (!std::exchange(m_haveStatus, true))
        return;  // the first look only learns where the line stands

    // The counters tell how many of each kind came since the last look, not
    // in what order, so the events of one look come kind by kind: CTS, DSR,
    // CD, ring, then break, framing, overrun, receive overflow, parity.
    const bool counted = status.counts.has_value();
    const auto changes = [&](bool was, bool is, quint32 LineCounts::*count) {
        const quint32 countedChanges = counted ? counts.*count - oldCounts.*count : 0;
        return std::max<quint32>(countedChanges, was != is ? 1 : 0);
    };
    raiseCounted(ev::kCts, changes(oldLines.cts, lines.cts, &LineCounts::ctsChanges));
    raiseCounted(ev::kDsr, changes(oldLines.dsr, lines.dsr, &LineCounts::dsrChanges));
    raiseCounted(ev::kCd, changes(oldLines.cd, lines.cd, &LineCounts::cdChanges));
    // A ring is raised as it starts: of n changes from a line that was off,
    // (n + 1) / 2 were rises; from one that was on, n / 2.
    const quint32 ringChanges = changes(oldLines.ring, lines.ring, &LineCounts::ringChanges);
    raiseCounted(ev::kRing, oldLines.ring ? ringChanges / 2 : (ringChanges + 1) / 2);
    // Where the system flags an error without counting, a flag is one event.
    const LineErrors flagged = status.errors.value_or(LineErrors{});
    const auto errors = [&](quint32 LineCounts::*count, bool LineErrors::*flag) {
        return std::max<quint32>(counts.*count - oldCounts.*count, flagged.*flag ? 1 : 0);
    };
    raiseCounted(ev::kBreak, errors(&LineCounts::breaks, &LineErrors::breaks));
    raiseCounted(ev::kFrame, errors(&LineCounts::framing, &LineErrors::framing));
    raiseCounted(ev::kOverrun, errors(&LineCounts::overruns, &LineErrors::overruns));
    raiseCounted(ev::kRxOver, errors(&LineCounts::bufferOverruns, &LineErrors::bufferOverruns));
    raiseCounted(ev::kRxParity, errors(&LineCounts::parity, &LineErrors::parity));
}

void Comm::raiseCounted(qint16 code, quint32 times)
{
    // A storm of errors cannot flood the program: the rest of it is dropped.
    for (quint32 i = 0; i < std::min(times, kMaxEventsPerLook); ++i)
        raise(code);
}

void Comm::raise(qint16 code)
{
    if (!m_open)
        return;  // a handler closed the port; what was still to come is moot
    if (code == ev::kReceive) {
        // One waiting receive event covers everything that has come in.
        if (m_receivePending)
            return;
        m_receivePending = true;
    }
    m_pending.push_back(code);
    if (m_delivering)
        return;
    m_delivering = true;
    while (m_open && !m_pending.empty()) {
        m_commEvent = m_pending.front();
        m_pending.pop_front();
        if (m_commEvent == ev::kReceive)
            m_receivePending = false;
        emit OnComm();
    }
    m_delivering = false;
}

}  // namespace qv::serial

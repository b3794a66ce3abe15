// Windows: the device through the system's own overlapped reads and writes.
//
// QSerialPort on Windows reads only after a wait for a comm event
// (WaitCommEvent on EV_RXCHAR) has ended. Wine, which runs this program's
// Windows build on Linux, ends that wait at once, aborted, on a port without
// modem lines such as a pseudo-terminal; on a port with them, it holds the
// caller of a wait started without an event of its own, as Qt's is, until a
// byte comes. A read that ends when bytes have come needs no such wait, and
// it works alike on Windows and under Wine: here a thread of the port's own
// keeps an overlapped ReadFile under way and hands each overlapped WriteFile
// what the program sends. The thread is joined before the port closes, so
// that nothing it started outlives the port.
#include "serial/port/comm_errors.h"
#include "serial/port/device_backend.h"
#include "serial/port/os_port.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace qv::serial {

namespace {

constexpr DWORD kReadChunk = 65536;
// The send buffer asked of the driver, the component's own size.
constexpr DWORD kSendBuffer = 512;

QString systemText(DWORD error)
{
    return qt_error_string(int(error));
}

// One overlapped transfer at a time in one direction, with the event the
// system signals when it ends.
struct Transfer {
    OVERLAPPED overlapped{};
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool busy = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { CloseHandle(event); }

    OVERLAPPED* prepare()
    {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event;
        return &overlapped;
    }

    // Whether the transfer is under way after `started` (ReadFile's or
    // WriteFile's answer).
    bool underWay(BOOL started)
    {
        busy = started || GetLastError() == ERROR_IO_PENDING;
        return busy;
    }

    bool ended() const { return busy && HasOverlappedIoCompleted(&overlapped); }

    // Takes the end of the transfer, waiting for it if `wait`: the bytes it
    // moved, or nothing when it failed.
    std::optional<DWORD> finish(HANDLE port, bool wait)
    {
        DWORD moved = 0;
        bool ok = GetOverlappedResult(port, &overlapped, &moved, wait);
        // A read that timed out ends with what it got: STATUS_TIMEOUT, a
        // success on Windows, which Wine reports as ERROR_TIMEOUT.
        if (!ok && GetLastError() == ERROR_TIMEOUT) {
            moved = DWORD(overlapped.InternalHigh);
            ok = true;
        }
        busy = false;
        ResetEvent(event);
        return ok ? std::optional<DWORD>(moved) : std::nullopt;
    }
};

class WindowsSerialBackend final : public SerialBackend {
public:
    ~WindowsSerialBackend() override
    {
        shut();
        CloseHandle(m_stop);
        CloseHandle(m_wake);
    }

    void open(const PortConfig& config) override;
    void close() override
    {
        shut();
        m_in.clear();
    }
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    LineStatus lineStatus() override
    {
        return isOpen() ? readLineStatus(PortHandle(m_port)) : LineStatus{};
    }

private:
    bool isOpen() const { return m_port != INVALID_HANDLE_VALUE; }
    std::optional<SystemError> configure(const PortConfig& config);
    void run(quint64 session);
    void tell(quint64 session, bool failed);
    void onTold(quint64 session, bool failed);
    void shut();

    HANDLE m_port = INVALID_HANDLE_VALUE;
    DCB m_found{};  // the port's settings as the open found them
    bool m_haveFound = false;
    HANDLE m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the thread is to end
    HANDLE m_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // more to send
    std::thread m_thread;
    quint64 m_session = 0;  // counts the opens, so that a late notice of an earlier one is known
    std::atomic<bool> m_told{false};  // a notice of arrival is on its way

    std::mutex m_lock;     // guards what the thread and the program share:
    QByteArray m_arrived;  // received, not yet taken
    QByteArray m_queued;   // to send, not yet handed to the system
    bool m_failed = false;

    QByteArray m_in;  // taken, not yet read
};

void WindowsSerialBackend::open(const PortConfig& config)
{
    close();
    const std::wstring device = config.device.toStdWString();
    m_port = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
    if (!isOpen()) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            throw portMissing(config);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            throw portBusy(config, systemText(error));
        default:
            throw portNotOpened(config, systemText(error));
        }
    }

    // The settings the port had, given back when it closes.
    m_found.DCBlength = sizeof m_found;
    m_haveFound = GetCommState(m_port, &m_found);

    // A read waits for a first byte, then ends once the line is quiet for a
    // moment (or its buffer is full); Wine ends it as soon as bytes are there.
    // Writes wait as long as the line holds them (a paused output).
    COMMTIMEOUTS timeouts{1, 0, 0, 0, 0};
    if (!SetCommTimeouts(m_port, &timeouts)) {
        const DWORD error = GetLastError();
        shut();
        throw portNotOpened(config, systemText(error));
    }
    // The receive buffer asked for, before the limits that depend on it. The
    // driver may keep a buffer of its own size, or no queue at all, which is
    // no reason to refuse the port; the limits follow what it reports.
    SetupComm(m_port, DWORD(config.inBufferSize), kSendBuffer);
    // A driver that refuses the settings says why in its own words; what it
    // took is then read back, since it decides.
    std::optional<SystemError> refusal = configure(config);
    if (!refusal && (config.handshake == Handshake::XonXoff || config.handshake == Handshake::Both))
        refusal = addXonXoff(PortHandle(m_port), config.inBufferSize);
    if (refusal) {
        shut();
        throw portSetupRefused(config, refusal->number, refusal->text);
    }
    const FramingReadback back = readFraming(PortHandle(m_port));
    QStringList refused;
    if (back.framing)
        refused = framingDifferences(config.line, config.handshake, *back.framing);
    else
        refused << QStringLiteral("to tell its settings (%1)").arg(back.error);
    if (!refused.isEmpty()) {
        shut();
        throw portRefused(config, refused);
    }
    m_told = false;
    m_thread = std::thread(&WindowsSerialBackend::run, this, ++m_session);
}

// Asks for every setting in one DCB; XON/XOFF is added after it. Empty
// when the driver took it, else its refusal.
std::optional<SystemError> WindowsSerialBackend::configure(const PortConfig& config)
{
    const auto refused = [] {
        const DWORD error = GetLastError();
        return SystemError{int(error), systemText(error)};
    };
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(m_port, &dcb))
        return refused();
    const LineSettings& line = config.line;
    dcb.BaudRate = DWORD(line.baud);
    dcb.ByteSize = BYTE(line.dataBits);
    dcb.fParity = line.parity != 'N';
    dcb.Parity = line.parity == 'E'   ? EVENPARITY
                 : line.parity == 'O' ? ODDPARITY
                 : line.parity == 'M' ? MARKPARITY
                 : line.parity == 'S' ? SPACEPARITY
                                      : NOPARITY;
    dcb.StopBits = line.stopBits == StopBits::Two          ? TWOSTOPBITS
                   : line.stopBits == StopBits::OneAndHalf ? ONE5STOPBITS
                                                           : ONESTOPBIT;
    const bool rtsCts =
        config.handshake == Handshake::RtsCts || config.handshake == Handshake::Both;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = rtsCts;
    dcb.fRtsControl = rtsCts       ? RTS_CONTROL_HANDSHAKE
                      : config.rts ? RTS_CONTROL_ENABLE
                                   : RTS_CONTROL_DISABLE;
    dcb.fDtrControl = config.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fOutxDsrFlow = dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fErrorChar = dcb.fNull = dcb.fAbortOnError = FALSE;
    if (!SetCommState(m_port, &dcb))
        return refused();
    return std::nullopt;
}

bool WindowsSerialBackend::write(const QByteArray& bytes)
{
    if (!isOpen())
        return false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_failed)
            return false;
        m_queued += bytes;
    }
    SetEvent(m_wake);
    return true;
}

QByteArray WindowsSerialBackend::readAll()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_in += std::exchange(m_arrived, QByteArray());
    }
    return std::exchange(m_in, QByteArray());
}

// The port's thread: one read always under way, one write whenever there is
// something to send, until told to end or a transfer fails (a vanished
// device, such as a pulled adapter).
void WindowsSerialBackend::run(quint64 session)
{
    Transfer reading, writing;
    QByteArray in(kReadChunk, Qt::Uninitialized);
    QByteArray out;
    const auto startRead = [&] {
        return reading.underWay(
            ReadFile(m_port, in.data(), kReadChunk, nullptr, reading.prepare()));
    };
    bool ok = startRead();
    while (ok) {
        const HANDLE events[] = {m_stop, m_wake, reading.event, writing.event};
        WaitForMultipleObjects(DWORD(std::size(events)), events, FALSE, INFINITE);
        if (WaitForSingleObject(m_stop, 0) == WAIT_OBJECT_0)
            break;
        if (reading.ended()) {
            const std::optional<DWORD> got = reading.finish(m_port, false);
            if (got && *got > 0) {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_arrived.append(in.constData(), qsizetype(*got));
            }
            if (got && *got > 0 && !m_told.exchange(true))
                tell(session, false);
            ok = got && startRead();
        }
        if (ok && writing.ended()) {
            const std::optional<DWORD> sent = writing.finish(m_port, false);
            // What a write left (none while writes never time out) goes first.
            ok = sent.has_value();
            out.remove(0, qsizetype(sent.value_or(0)));
        }
        ResetEvent(m_wake);  // before the queue is taken: a later write sets it again
        if (ok && !writing.busy) {
            if (out.isEmpty()) {
                const std::lock_guard<std::mutex> hold(m_lock);
                out = std::exchange(m_queued, QByteArray());
            }
            if (!out.isEmpty())
                ok = writing.underWay(WriteFile(m_port, out.constData(), DWORD(out.size()), nullptr,
                                                writing.prepare()));
        }
    }
    // Nothing the system still does may outlive the buffers.
    CancelIoEx(m_port, nullptr);
    for (Transfer* transfer : {&reading, &writing}) {
        if (transfer->busy)
            transfer->finish(m_port, true);
    }
    if (!ok) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_failed = true;
            m_queued.clear();
        }
        tell(session, true);
    }
}

// From the port's thread to the program's: bytes came, or the device failed.
void WindowsSerialBackend::tell(quint64 session, bool failed)
{
    QMetaObject::invokeMethod(
        this, [this, session, failed] { onTold(session, failed); }, Qt::QueuedConnection);
}

void WindowsSerialBackend::onTold(quint64 session, bool failed)
{
    if (session != m_session || !isOpen())
        return;  // about an earlier open
    if (failed) {
        // Closed, keeping what came in before it went.
        const QByteArray kept = readAll();
        shut();
        m_in = kept;
        emit lost();
        return;
    }
    m_told = false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_arrived.isEmpty())
            return;  // taken already, by a read after an earlier notice
    }
    emit readyRead();
}

// Ends the port's thread, which lets go of every transfer, and closes the
// device.
void WindowsSerialBackend::shut()
{
    if (m_thread.joinable()) {
        SetEvent(m_stop);
        m_thread.join();
    }
    ResetEvent(m_stop);
    ResetEvent(m_wake);
    if (isOpen()) {
        // The port is left as it was found, whatever this open set or
        // failed to set.
        if (m_haveFound)
            SetCommState(m_port, &m_found);
        CloseHandle(m_port);
    }
    m_haveFound = false;
    m_port = INVALID_HANDLE_VALUE;
    const std::lock_guard<std::mutex> hold(m_lock);
    m_arrived.clear();
    m_queued.clear();
    m_failed = false;
}

}  // namespace

std::unique_ptr<SerialBackend> makeDeviceBackend()
{
    return std::make_unique<WindowsSerialBackend>();
}

}  // namespace qv::serial

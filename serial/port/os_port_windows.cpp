// Windows: the device's settings live in its DCB.
#include "serial/port/os_port.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qv::serial {

namespace {

constexpr char kXon = 17, kXoff = 19;

QString systemError()
{
    return QStringLiteral("system error %1").arg(GetLastError());
}

char parityOf(const DCB& dcb)
{
    if (!dcb.fParity)
        return 'N';
    switch (dcb.Parity) {
    case EVENPARITY:
        return 'E';
    case ODDPARITY:
        return 'O';
    case MARKPARITY:
        return 'M';
    case SPACEPARITY:
        return 'S';
    default:
        return 'N';
    }
}

StopBits stopBitsOf(const DCB& dcb)
{
    switch (dcb.StopBits) {
    case ONE5STOPBITS:
        return StopBits::OneAndHalf;
    case TWOSTOPBITS:
        return StopBits::Two;
    default:
        return StopBits::One;
    }
}

// Wine's serial driver runs RTS/CTS as the Linux kernel's crtscts, which
// paces both ways, but reads it back as CTS output flow with RTS held up.
bool underWine()
{
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// A driver keeps the handshake it was given: RTS/CTS reads back as CTS
// output flow with RTS_CONTROL_HANDSHAKE. Under Wine RTS_CONTROL_ENABLE with
// CTS output flow is the same RTS/CTS; elsewhere it is half of it, and so a
// flow control of another kind.
std::optional<Handshake> handshakeOf(const DCB& dcb)
{
    const bool ctsOut = dcb.fOutxCtsFlow;
    const bool rtsIn = dcb.fRtsControl == RTS_CONTROL_HANDSHAKE ||
                       (ctsOut && underWine() && dcb.fRtsControl == RTS_CONTROL_ENABLE);
    const bool xonOut = dcb.fOutX, xonIn = dcb.fInX;
    const bool chars = dcb.XonChar == kXon && dcb.XoffChar == kXoff;
    const bool dsrDtr = dcb.fOutxDsrFlow || dcb.fDtrControl == DTR_CONTROL_HANDSHAKE;
    if (ctsOut != rtsIn || xonOut != xonIn || (xonOut && !chars) || dsrDtr)
        return std::nullopt;
    if (ctsOut)
        return xonOut ? Handshake::Both : Handshake::RtsCts;
    return xonOut ? Handshake::XonXoff : Handshake::None;
}

}  // namespace

// The modem lines only: Windows keeps no running counts, and its comm error
// flags are Qt's to clear.
LineStatus readLineStatus(PortHandle handle)
{
    DWORD bits = 0;
    if (!GetCommModemStatus(HANDLE(handle), &bits))
        return {};
    return {ModemLines{(bits & MS_CTS_ON) != 0, (bits & MS_DSR_ON) != 0, (bits & MS_RLSD_ON) != 0,
                       (bits & MS_RING_ON) != 0},
            std::nullopt};
}

FramingReadback readFraming(PortHandle handle)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(HANDLE(handle), &dcb))
        return {std::nullopt, systemError()};
    const DeviceFraming framing{.line = {.baud = qint32(dcb.BaudRate),
                                         .parity = parityOf(dcb),
                                         .dataBits = int(dcb.ByteSize),
                                         .stopBits = stopBitsOf(dcb)},
                                .handshake = handshakeOf(dcb)};
    return {framing, QString()};
}

QString addXonXoff(PortHandle handle)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(HANDLE(handle), &dcb))
        return systemError();
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    // XOFF goes out when the input buffer has this little room left, XON
    // when it holds this little again.
    if (dcb.XonLim == 0 || dcb.XoffLim == 0) {
        dcb.XonLim = 2048;
        dcb.XoffLim = 512;
    }
    if (!SetCommState(HANDLE(handle), &dcb))
        return systemError();
    return QString();
}

// Windows opens a serial port for one program alone: a port that another
// holds fails to open, and Qt reports it as busy.
std::optional<DeviceHolder> otherHolder(const QString&)
{
    return std::nullopt;
}

// The device namespace's name, which reaches COM10 and beyond as well.
QString systemDevice(int port)
{
    return QStringLiteral("\\\\.\\COM%1").arg(port);
}

bool portsMayBeLinked()
{
    return false;
}

// A missing port fails to open, and Qt reports it as not found.
bool knownMissing(const QString&)
{
    return false;
}

}  // namespace qv::serial

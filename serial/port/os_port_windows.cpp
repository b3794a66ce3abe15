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
    const DWORD error = GetLastError();
    return QStringLiteral("%1 (%2)").arg(qt_error_string(int(error))).arg(error);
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

// The one place where the program reads a port otherwise under Wine: Wine
// gives RTS/CTS back with RTS merely held up, which a Windows driver gives
// back only for half of it (see RtsCtsReadback). No reading of the DCB holds
// on both: the same read-back is RTS/CTS under Wine and not on Windows.
RtsCtsReadback rtsCtsReadback()
{
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine ? RtsCtsReadback::HeldUp : RtsCtsReadback::AsGiven;
}

std::optional<Handshake> handshakeOf(const DCB& dcb)
{
    const RtsControl rts = dcb.fRtsControl == RTS_CONTROL_HANDSHAKE ? RtsControl::Handshake
                           : dcb.fRtsControl == RTS_CONTROL_TOGGLE  ? RtsControl::Toggle
                           : dcb.fRtsControl == RTS_CONTROL_ENABLE  ? RtsControl::Enable
                                                                    : RtsControl::Disable;
    const DcbFlow flow{.ctsOut = dcb.fOutxCtsFlow != 0,
                       .rts = rts,
                       .dsrOut = dcb.fOutxDsrFlow != 0,
                       .dtrHandshake = dcb.fDtrControl == DTR_CONTROL_HANDSHAKE,
                       .xonOut = dcb.fOutX != 0,
                       .xonIn = dcb.fInX != 0,
                       .xonChar = int(static_cast<unsigned char>(dcb.XonChar)),
                       .xoffChar = int(static_cast<unsigned char>(dcb.XoffChar))};
    return qv::serial::handshakeOf(flow, rtsCtsReadback());
}

}  // namespace

// The modem lines, and the line errors the driver flagged since the last
// look: ClearCommError tells and clears them, one flag a kind, no counts.
LineStatus readLineStatus(PortHandle handle)
{
    LineStatus status;
    DWORD bits = 0;
    if (GetCommModemStatus(HANDLE(handle), &bits)) {
        status.lines = ModemLines{(bits & MS_CTS_ON) != 0, (bits & MS_DSR_ON) != 0,
                                  (bits & MS_RLSD_ON) != 0, (bits & MS_RING_ON) != 0};
    }
    DWORD errors = 0;
    if (ClearCommError(HANDLE(handle), &errors, nullptr)) {
        status.errors = LineErrors{.breaks = (errors & CE_BREAK) != 0,
                                   .framing = (errors & CE_FRAME) != 0,
                                   .overruns = (errors & CE_OVERRUN) != 0,
                                   .bufferOverruns = (errors & CE_RXOVER) != 0,
                                   .parity = (errors & CE_RXPARITY) != 0};
    }
    return status;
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

std::optional<SystemError> addXonXoff(PortHandle handle, int bufferSize)
{
    const auto refused = [] {
        const DWORD error = GetLastError();
        return SystemError{int(error), qt_error_string(int(error))};
    };
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(HANDLE(handle), &dcb))
        return refused();
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    // The limits fit the receive buffer the driver has, which may be other
    // than the size it was asked for (SetupComm only recommends one).
    COMMPROP properties{};
    const bool told =
        GetCommProperties(HANDLE(handle), &properties) && properties.dwCurrentRxQueue > 0;
    const XonXoffLimits limits =
        xonXoffLimits(told ? quint32(properties.dwCurrentRxQueue) : quint32(bufferSize));
    dcb.XonLim = limits.xonFill;
    dcb.XoffLim = limits.xoffRoom;
    if (!SetCommState(HANDLE(handle), &dcb))
        return refused();
    return std::nullopt;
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

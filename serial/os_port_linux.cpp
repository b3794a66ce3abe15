// Linux: modem lines and counters by ioctl, settings by the kernel's own
// termios2 (which holds the speed as a number).
#include "serial/os_port.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace qv::serial {

namespace {

constexpr unsigned char kXon = 17, kXoff = 19;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

char parityOf(const termios2& t)
{
    if (!(t.c_cflag & PARENB))
        return 'N';
    if (t.c_cflag & CMSPAR)
        return (t.c_cflag & PARODD) ? 'M' : 'S';
    return (t.c_cflag & PARODD) ? 'O' : 'E';
}

int dataBitsOf(const termios2& t)
{
    switch (t.c_cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

std::optional<Handshake> handshakeOf(const termios2& t)
{
    const bool rtsCts = (t.c_cflag & CRTSCTS) != 0;
    const bool anySoft = (t.c_iflag & (IXON | IXOFF)) != 0;
    const bool xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF) && !(t.c_iflag & IXANY) &&
                         t.c_cc[VSTART] == kXon && t.c_cc[VSTOP] == kXoff;
    if (anySoft && !xonXoff)
        return std::nullopt;
    if (rtsCts)
        return xonXoff ? Handshake::Both : Handshake::RtsCts;
    return xonXoff ? Handshake::XonXoff : Handshake::None;
}

}  // namespace

LineStatus readLineStatus(qintptr handle)
{
    LineStatus status;
    const int fd = int(handle);
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) == 0) {
        status.lines = ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0,
                                  (bits & TIOCM_CD) != 0, (bits & TIOCM_RI) != 0};
    }
    serial_icounter_struct icount{};
    if (::ioctl(fd, TIOCGICOUNT, &icount) == 0) {
        status.counts = LineCounts{.breaks = quint32(icount.brk),
                                   .framing = quint32(icount.frame),
                                   .overruns = quint32(icount.overrun),
                                   .bufferOverruns = quint32(icount.buf_overrun),
                                   .parity = quint32(icount.parity),
                                   .ctsChanges = quint32(icount.cts),
                                   .dsrChanges = quint32(icount.dsr),
                                   .cdChanges = quint32(icount.dcd),
                                   .ringChanges = quint32(icount.rng)};
    }
    return status;
}

FramingReadback readFraming(qintptr handle)
{
    termios2 t{};
    if (::ioctl(int(handle), TCGETS2, &t) != 0)
        return {std::nullopt, systemError()};
    const DeviceFraming framing{.line = {.baud = qint32(t.c_ospeed),
                                         .parity = parityOf(t),
                                         .dataBits = dataBitsOf(t),
                                         .stopBits =
                                             (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One},
                                .handshake = handshakeOf(t)};
    return {framing, QString()};
}

QString addXonXoff(qintptr handle)
{
    const int fd = int(handle);
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return systemError();
    t.c_iflag |= IXON | IXOFF;
    t.c_iflag &= ~tcflag_t(IXANY);  // any other byte would resume the output too
    t.c_cc[VSTART] = kXon;
    t.c_cc[VSTOP] = kXoff;
    if (::ioctl(fd, TCSETS2, &t) != 0)
        return systemError();
    // An XOFF that came before this open holds nothing back.
    ::ioctl(fd, TCXONC, TCOON);
    return QString();
}

}  // namespace qv::serial

#include "serial/os_lines.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace qv::serial {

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

}  // namespace qv::serial

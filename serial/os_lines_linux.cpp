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
        status.counts =
            LineCounts{quint32(icount.brk), quint32(icount.frame), quint32(icount.overrun),
                       quint32(icount.buf_overrun), quint32(icount.parity)};
    }
    return status;
}

}  // namespace qv::serial

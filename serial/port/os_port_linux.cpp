// Linux: modem lines and counters by ioctl, settings by the kernel's own
// termios2 (which holds the speed as a number), holders from /proc.
#include "serial/port/os_port.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qv::serial {

namespace {

constexpr unsigned char kXon = 17, kXoff = 19;

QString systemText()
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

// A directory opened for reading its entries; closed on leaving.
struct Dir {
    DIR* dir;
    explicit Dir(int fd) : dir(fd >= 0 ? ::fdopendir(fd) : nullptr)
    {
        if (!dir && fd >= 0)
            ::close(fd);
    }
    ~Dir()
    {
        if (dir)
            ::closedir(dir);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
};

bool isNumber(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// Whether the open file `fd` of a process, a pseudo-terminal's controlling
// side, controls pseudo-terminal `index`; true when the system does not say.
bool controlsPty(int processDir, const char* fd, int index)
{
    QByteArray info(512, '\0');
    const int file =
        ::openat(processDir, (QByteArray("fdinfo/") + fd).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const ssize_t n = ::read(file, info.data(), size_t(info.size()));
    ::close(file);
    info.truncate(n > 0 ? n : 0);
    const qsizetype at = info.indexOf("tty-index:");
    if (at < 0)
        return true;
    return info.mid(at + 10).trimmed().split('\n').value(0).toInt() == index;
}

}  // namespace

LineStatus readLineStatus(PortHandle handle)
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

FramingReadback readFraming(PortHandle handle)
{
    termios2 t{};
    if (::ioctl(int(handle), TCGETS2, &t) != 0)
        return {std::nullopt, systemText()};
    const DeviceFraming framing{.line = {.baud = qint32(t.c_ospeed),
                                         .parity = parityOf(t),
                                         .dataBits = dataBitsOf(t),
                                         .stopBits =
                                             (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One},
                                .handshake = handshakeOf(t)};
    return {framing, QString()};
}

// The kernel keeps its own limits for sending XOFF and XON.
std::optional<SystemError> addXonXoff(PortHandle handle, int)
{
    const int fd = int(handle);
    const auto refused = [] { return SystemError{errno, systemText()}; };
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return refused();
    t.c_iflag |= IXON | IXOFF;
    t.c_iflag &= ~tcflag_t(IXANY);  // any other byte would resume the output too
    t.c_cc[VSTART] = kXon;
    t.c_cc[VSTOP] = kXoff;
    if (::ioctl(fd, TCSETS2, &t) != 0)
        return refused();
    // An XOFF that came before this open holds nothing back.
    ::ioctl(fd, TCXONC, TCOON);
    return std::nullopt;
}

std::optional<DeviceHolder> otherHolder(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QByteArray target = QFile::encodeName(canonical.isEmpty() ? device : canonical);
    int ptyIndex = -1;
    if (target.startsWith("/dev/pts/")) {
        bool ok = false;
        ptyIndex = target.mid(9).toInt(&ok);
        if (!ok)
            ptyIndex = -1;
    }

    // Reading links only: nothing here touches the files they point to.
    const Dir proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc.dir)
        return std::nullopt;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    char link[4096];
    while (const dirent* process = ::readdir(proc.dir)) {
        if (!isNumber(process->d_name) || self == process->d_name)
            continue;
        const int processDir =
            ::openat(::dirfd(proc.dir), process->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (processDir < 0)
            continue;
        bool holds = false, farEnd = false;
        {
            const Dir fds(::openat(processDir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            while (fds.dir && !farEnd) {
                const dirent* fd = ::readdir(fds.dir);
                if (!fd)
                    break;
                const ssize_t n = ::readlinkat(::dirfd(fds.dir), fd->d_name, link, sizeof link);
                if (n <= 0)
                    continue;
                const QByteArrayView path(link, n);
                if (path == target)
                    holds = true;
                else if (ptyIndex >= 0 && (path == "/dev/ptmx" || path == "/dev/pts/ptmx"))
                    farEnd = controlsPty(processDir, fd->d_name, ptyIndex);
            }
        }
        std::optional<DeviceHolder> holder;
        if (holds && !farEnd) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QLatin1String(process->d_name)));
            QString name;
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
            holder = DeviceHolder{QByteArray(process->d_name).toLongLong(), name};
        }
        ::close(processDir);
        if (holder)
            return holder;
    }
    return std::nullopt;
}

QString systemDevice(int port)
{
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

bool portsMayBeLinked()
{
    return true;
}

bool knownMissing(const QString& device)
{
    return !QFileInfo::exists(device);
}

}  // namespace qv::serial

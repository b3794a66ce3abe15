// PtyPair's settings readback, on its own because the kernel's termios2
// (the speed as a number) cannot share a file with the C library's termios.
#include "tests/support/pty_pair.h"

#include <QStringList>

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qv::test {

namespace {

termios2 kernelSettings(int fd)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        t = termios2{};
    return t;
}

}  // namespace

QString PtyPair::settings() const
{
    const termios2 t = kernelSettings(int(m_slave));
    QStringList words{QStringLiteral("speed %1").arg(t.c_ospeed)};
    switch (t.c_cflag & CSIZE) {
    case CS5:
        words << QStringLiteral("cs5");
        break;
    case CS6:
        words << QStringLiteral("cs6");
        break;
    case CS7:
        words << QStringLiteral("cs7");
        break;
    default:
        words << QStringLiteral("cs8");
    }
    const auto flag = [&](const char* name, bool on) {
        words << (on ? QString() : QStringLiteral("-")) + QLatin1String(name);
    };
    flag("parenb", t.c_cflag & PARENB);
    flag("parodd", t.c_cflag & PARODD);
    flag("cmspar", t.c_cflag & CMSPAR);
    flag("cstopb", t.c_cflag & CSTOPB);
    flag("crtscts", t.c_cflag & CRTSCTS);
    flag("ixon", t.c_iflag & IXON);
    flag("ixoff", t.c_iflag & IXOFF);
    flag("ixany", t.c_iflag & IXANY);
    if (t.c_iflag & (IXON | IXOFF))
        words << QStringLiteral("start=%1 stop=%2").arg(t.c_cc[VSTART]).arg(t.c_cc[VSTOP]);
    return words.join(u' ');
}

bool PtyPair::isPseudoTerminal()
{
    return true;
}

bool PtyPair::settingsReadable()
{
    return true;
}

QByteArray PtyPair::rawSettings() const
{
    const termios2 t = kernelSettings(int(m_slave));
    return QByteArray(reinterpret_cast<const char*>(&t), sizeof t);
}

}  // namespace qv::test

#include "tests/support/pty_pair.h"

#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qv::test {

PtyPair::PtyPair()
{
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        return;
    }
    m_master = master;
    m_slave = slave;
    m_slaveName = QString::fromLocal8Bit(name);
    ::fcntl(int(m_master), F_SETFL, ::fcntl(int(m_master), F_GETFL) | O_NONBLOCK);
    ::fcntl(int(m_master), F_SETFD, FD_CLOEXEC);
    ::fcntl(int(m_slave), F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(int(m_slave));
}

bool PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(int(m_master), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{int(m_master), POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            return false;
        }
    }
    return true;
}

QByteArray PtyPair::readAvailable()
{
    QByteArray all;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(int(m_master), chunk, sizeof chunk);
        if (n <= 0)
            break;
        all.append(chunk, n);
    }
    return all;
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(int(m_master));
    m_master = -1;
}

bool startHolder(QProcess& holder, const PtyPair& pair, bool farEndToo)
{
    const int master = pair.masterFd(), slave = pair.slaveFd();
    holder.setChildProcessModifier([=] {
        ::fcntl(slave, F_SETFD, 0);
        if (farEndToo)
            ::fcntl(master, F_SETFD, 0);
    });
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    return holder.waitForStarted();
}

}  // namespace qv::test

// POSIX: Qt's socket engine gets the notice of bytes waiting as a
// QEvent::SockAct sent to its read notifier, a child of the socket's engine;
// the end of the peer's sending is read like bytes, as a read of none.
#include "net/socket/os_read.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>

namespace qv::net {

DirectRead::DirectRead(QTcpSocket& socket, QSocketNotifier& notifier,
                       std::function<void()> readable)
    : QObject(&socket), m_notifier(&notifier), m_descriptor(socket.socketDescriptor()),
      m_readable(std::move(readable))
{
    notifier.installEventFilter(this);
}

qint64 DirectRead::read(char* data, qint64 size)
{
    for (;;) {
        const ssize_t got = ::recv(int(m_descriptor), data, std::size_t(size), MSG_DONTWAIT);
        if (got > 0)
            return got;
        if (got == 0) {
            m_failure = 0;
            return -1;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        // A reset ends the connection as the end of sending does, as Qt tells it.
        m_failure = errno == ECONNRESET ? 0 : errno;
        return -1;
    }
}

QAbstractSocket::SocketError DirectRead::failureKind() const
{
    return m_failure == ETIMEDOUT ? QAbstractSocket::SocketTimeoutError
                                  : QAbstractSocket::NetworkError;
}

void DirectRead::setWatching(bool on)
{
    if (m_notifier)
        m_notifier->setEnabled(on);
}

void DirectRead::handToQt()
{
    if (!m_notifier)
        return;
    // Qt reads as after its own notice: it finds the end (or the failure's
    // aftermath) and closes the socket.
    m_notifier->setEnabled(false);
    m_handing = true;
    const QPointer<DirectRead> alive(this);
    QEvent act(QEvent::SockAct);
    QCoreApplication::sendEvent(m_notifier, &act);
    if (alive)
        m_handing = false;
}

bool DirectRead::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::SockAct || m_handing)
        return false;
    m_readable();
    return true;
}

DirectRead* readDirectly(QTcpSocket& socket, std::function<void()> readable)
{
    if (socket.state() != QAbstractSocket::ConnectedState || socket.socketDescriptor() == -1)
        return nullptr;
    for (QSocketNotifier* notifier : socket.findChildren<QSocketNotifier*>()) {
        if (notifier->type() == QSocketNotifier::Read)
            return new DirectRead(socket, *notifier, std::move(readable));
    }
    return nullptr;
}

}  // namespace qv::net

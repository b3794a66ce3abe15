// POSIX: Qt's socket engine gets the notice of bytes waiting as a
// QEvent::SockAct sent to its read notifier, a child of the socket's engine;
// the end of the peer's sending is read like bytes, as a read of none. Where
// the descriptor is watched in the thread's ReadySet, that notifier rests;
// Qt enables it again when it reads itself, and the notice it then gets is
// the owner's all the same.
//
// Checked against Qt 6.4.2 (Debian 12's qt6-base 6.4.2+dfsg): a connected
// QTcpSocket's engine is its child and holds one QSocketNotifier of type Read
// as its own child; tst_socket's fastPathsAreInUse fails where that is no
// longer so. QV_PORTABLE_NET builds the socket component without this file.
#include "net/socket/os_read.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace qv::net {

DirectRead::DirectRead(QTcpSocket& socket, QSocketNotifier& notifier, ReadySet& set,
                       std::function<void()> readable)
    : QObject(&socket), m_notifier(&notifier), m_descriptor(socket.socketDescriptor()),
      m_readable(std::move(readable))
{
    if (set.add(m_descriptor, *this)) {
        m_set = &set;
        notifier.setEnabled(false);
    } else {
        notifier.installEventFilter(this);
    }
}

DirectRead::~DirectRead()
{
    leaveSet();
}

void DirectRead::leaveSet()
{
    if (m_set)
        std::exchange(m_set, nullptr)->remove(m_descriptor, *this);
}

QSocketNotifier* DirectRead::notifier() const
{
    return static_cast<QTcpSocket*>(parent())->socketDescriptor() == m_descriptor ? m_notifier
                                                                                  : nullptr;
}

void DirectRead::ready()
{
    if (!m_stopped)
        m_readable();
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
    // Qt closed the socket by itself (a failed send): the number may be
    // another connection's by now, and is not to be watched for this one.
    if (m_set && static_cast<QTcpSocket*>(parent())->socketDescriptor() != m_descriptor)
        leaveSet();
    QSocketNotifier* const qtNotice = notifier();
    if (m_set) {
        if (qtNotice)
            qtNotice->setEnabled(false);
        m_set->setWatching(m_descriptor, *this, on);
    } else if (qtNotice) {
        qtNotice->setEnabled(on);
    }
}

void DirectRead::stop()
{
    m_stopped = true;
    leaveSet();
}

void DirectRead::handToQt()
{
    // Qt closes the descriptor now: it leaves the set first.
    leaveSet();
    QSocketNotifier* const qtNotice = notifier();
    if (!qtNotice)
        return;
    // Qt reads as after its own notice: it finds the end (or the failure's
    // aftermath) and closes the socket.
    qtNotice->setEnabled(false);
    m_handing = true;
    const QPointer<DirectRead> alive(this);
    QEvent act(QEvent::SockAct);
    QCoreApplication::sendEvent(qtNotice, &act);
    if (alive)
        m_handing = false;
}

bool DirectRead::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::SockAct || m_handing || m_stopped)
        return false;
    // Qt enabled its notifier again: it rests, and the set tells from now on.
    if (m_set && m_notifier)
        m_notifier->setEnabled(false);
    m_readable();
    return true;
}

DirectRead* readDirectly(QTcpSocket& socket, ReadySet& set, std::function<void()> readable)
{
    if (socket.state() != QAbstractSocket::ConnectedState || socket.socketDescriptor() == -1)
        return nullptr;
    for (QSocketNotifier* notifier : socket.findChildren<QSocketNotifier*>()) {
        if (notifier->type() == QSocketNotifier::Read)
            return new DirectRead(socket, *notifier, set, std::move(readable));
    }
    return nullptr;
}

bool directReadBuilt()
{
    return true;
}

}  // namespace qv::net

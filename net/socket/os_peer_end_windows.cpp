// Windows: Qt's socket engine gets the end of the peer's sending as a
// QEvent::SockClose sent to its read notifier, a child of the socket's
// engine, and a notice of bytes waiting as a QEvent::SockAct sent there.
//
// Checked against Qt 6.4.2 (the team's MinGW build of it, from Debian 12's
// qt6-base 6.4.2+dfsg source): the engine is a child of the QTcpSocket and
// holds one QSocketNotifier of type Read as its own child, to which the
// engine hands FD_CLOSE as QEvent::SockClose; tst_socket's fastPathsAreInUse fails where that is no
// longer so. QV_PORTABLE_NET builds the socket component without this file.
#include "net/socket/os_peer_end.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTcpSocket>

namespace qv::net {

PeerEndWatch::PeerEndWatch(QTcpSocket& socket, std::function<void()> told)
    : QObject(&socket), m_told(std::move(told))
{
    for (QSocketNotifier* notifier : socket.findChildren<QSocketNotifier*>()) {
        if (notifier->type() == QSocketNotifier::Read) {
            m_notifier = notifier;
            notifier->installEventFilter(this);
            break;
        }
    }
}

void PeerEndWatch::readOn()
{
    if (!m_notifier)
        return;
    QEvent act(QEvent::SockAct);
    QCoreApplication::sendEvent(m_notifier, &act);
}

bool PeerEndWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::SockClose)
        return false;
    // Windows repeats the notice each time the event loop selects the socket
    // for reading again, so the notifier rests until Qt wants to read on;
    // readOn() reads without it.
    static_cast<QSocketNotifier*>(watched)->setEnabled(false);
    m_ended = true;
    if (m_told)
        m_told();
    return true;
}

PeerEndWatch* watchPeerEnd(QTcpSocket& socket, std::function<void()> told)
{
    return new PeerEndWatch(socket, std::move(told));
}

bool peerEndWatchBuilt()
{
    return true;
}

}  // namespace qv::net

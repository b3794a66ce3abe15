// The end of a peer's sending is read like data: nothing to watch.
#include "net/socket/os_peer_end.h"

#include <QTcpSocket>

namespace qv::net {

PeerEndWatch::PeerEndWatch(QTcpSocket& socket, std::function<void()> told)
    : QObject(&socket), m_told(std::move(told))
{}

void PeerEndWatch::readOn()
{}

bool PeerEndWatch::eventFilter(QObject*, QEvent*)
{
    return false;
}

PeerEndWatch* watchPeerEnd(QTcpSocket&, std::function<void()>)
{
    return nullptr;
}

bool peerEndWatchBuilt()
{
    return false;
}

}  // namespace qv::net

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QTcpSocket;

namespace qv::net {

// Makes the end of a peer's sending reach its socket behind the bytes that
// came before it, as a read that finds nothing more.
//
// That is how the POSIX systems tell it, and there is nothing to do:
// watchPeerEnd gives no watch. Windows tells it by a notice of its own
// (FD_CLOSE), which Qt acts on at once, in the same turn of the event loop
// as the last arrival: it reads all the system holds, past the socket's read
// limit, and closes the socket, before an arrival that waits its turn is
// handled and before what the turn's handlers sent has gone out. The watch
// keeps that notice from Qt and tells its owner; the owner then lets the
// socket read on once what came before is handled, and Qt finds the end by
// reading, as elsewhere.
class PeerEndWatch : public QObject {
public:
    // Watches `socket`, a connected one, and dies with it; `told` runs when
    // the notice comes.
    PeerEndWatch(QTcpSocket& socket, std::function<void()> told);

    // Whether the peer has ended its sending and the socket has yet to read
    // that end.
    bool ended() const { return m_ended; }
    // Lets the socket read on as after a notice of bytes waiting: further
    // bytes, or else the end.
    void readOn();
    // Whether the watch found Qt's notice to keep; without it, it watches
    // nothing and Qt acts on the notice itself.
    bool watching() const { return m_notifier != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_notifier;
    std::function<void()> m_told;
    bool m_ended = false;
};

// A watch for `socket` where the system needs one, else null.
PeerEndWatch* watchPeerEnd(QTcpSocket& socket, std::function<void()> told);

// Whether this build watches the end of a peer's sending (Windows); false
// where the system needs no watch and in the portable fallback
// (QV_PORTABLE_NET). A build with it gets a watching watch of every
// connected TCP socket: one that watches nothing means that Qt no longer
// keeps the notice where the layer looks for it (os_peer_end_windows.cpp
// names the Qt versions it was checked against), and a test says so.
bool peerEndWatchBuilt();

}  // namespace qv::net

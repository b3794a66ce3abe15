#pragma once

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

namespace qv::net {

struct SocketContext;

// A QTcpServer that takes connections in itself, one at a time, as events of
// the sockets' pacer: a burst of clients is taken in over several turns of
// the event loop, in the order they came, between the other sockets' events.
// It leaves a client waiting in the system's queue while taking it in would
// eat into the reserve of descriptors, and when the system refuses it; it
// tries again as soon as a connection it took in is gone, and a little
// later in any case, without spinning meanwhile. Connections come out as the
// server's pending connections, as usual.
//
// Where Qt does the accepting (see acceptsOnItsOwn), it takes a burst of
// clients in at once; their connections then come out one an event of the
// pacer all the same, in the order they came.
class Listener : public QTcpServer {
    Q_OBJECT
public:
    explicit Listener(SocketContext& context, QObject* parent = nullptr);

    // Listens on every local address; false with serverError() as QTcpServer.
    bool listenOn(quint16 port);
    // Stops listening; connections already taken in stay pending.
    void stop();

    // As QTcpServer's, but Qt's own accepting (which the base turns on again
    // here) stays off.
    QTcpSocket* nextPendingConnection() override;

    // Whether clients wait for a descriptor (or for the system) to be taken in.
    bool isHoldingBack() const { return m_holdingBack; }
    // A connection it took in is gone, its descriptor given back.
    void connectionGone();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onReady();
    // Takes the waiting clients in, at once when the turn has room and
    // `mayRunNow`, else from the event loop in its turn.
    void queueAccept(bool mayRunNow = true);
    void acceptWaiting();
    void takeIn(qintptr descriptor);
    void holdBack();

    SocketContext& m_context;
    QSocketNotifier* m_ready = nullptr;
    QTimer m_retry;
    bool m_acceptQueued = false;
    bool m_accepting = false;
    bool m_holdingBack = false;
};

}  // namespace qv::net

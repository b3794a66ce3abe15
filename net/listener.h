#pragma once

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

namespace qv::net {

// A QTcpServer that takes connections in itself, so that a refusal by the
// system (no descriptor left for a new connection) neither stops the
// listener for good nor makes it spin on the waiting connection: it tries
// again a little later, and the connections already made go on meanwhile.
// Connections come out as the server's pending connections, as usual.
class Listener : public QTcpServer {
    Q_OBJECT
public:
    explicit Listener(QObject* parent = nullptr);

    // Listens on every local address; false with serverError() as QTcpServer.
    bool listenOn(quint16 port);
    // Stops listening; connections already taken in stay pending.
    void stop();

private:
    void acceptWaiting();

    QSocketNotifier* m_ready = nullptr;
    QTimer m_retry;
};

}  // namespace qv::net

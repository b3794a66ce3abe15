#pragma once

#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <unordered_map>

namespace qv::net {

// Connection requests that a listening element has taken in, waiting until
// some element accepts them. Each gets an identifier of its own, counted up
// and never used twice while the registry lives (a native descriptor would be
// reused at once). The registry owns nothing: a waiting socket stays a child
// of the listener, and one that is gone by the time of the accept is not found.
class PendingConnections {
public:
    struct Request {
        QPointer<QTcpSocket> socket;
        QString peerIP;  // kept: Qt forgets it once the peer has left
        quint16 peerPort = 0;
    };

    // `lastId`: where the count starts (tests start it near its end).
    explicit PendingConnections(qint32 lastId = 0) : m_lastId(lastId) {}

    // Files a request and returns its identifier: 1 to 2^31 - 1, counted
    // round, never one that still waits.
    qint32 add(QTcpSocket* socket, const QString& peerIP, quint16 peerPort);
    // Takes the request out; its socket is null when there is none under `id`.
    Request take(qint32 id);
    int waiting() const { return int(m_requests.size()); }

private:
    qint32 m_lastId;
    std::unordered_map<qint32, Request> m_requests;
};

}  // namespace qv::net

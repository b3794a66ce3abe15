#include "net/pending_connections.h"

namespace qv::net {

qint32 PendingConnections::add(QTcpSocket* socket, const QString& peerIP, quint16 peerPort)
{
    // Requests whose socket died with its listener are dropped as new ones come.
    std::erase_if(m_requests, [](const auto& entry) { return entry.second.socket.isNull(); });
    const qint32 id = ++m_lastId;
    m_requests.emplace(id, Request{socket, peerIP, peerPort});
    return id;
}

PendingConnections::Request PendingConnections::take(qint32 id)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end())
        return {};
    Request request = std::move(it->second);
    m_requests.erase(it);
    return request;
}

}  // namespace qv::net

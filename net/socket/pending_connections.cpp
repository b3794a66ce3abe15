#include "net/socket/pending_connections.h"

#include <limits>

namespace qv::net {

qint32 PendingConnections::add(QTcpSocket* socket, const QString& peerIP, quint16 peerPort)
{
    // Requests whose socket died with its listener are dropped as new ones come.
    std::erase_if(m_requests, [](const auto& entry) { return entry.second.socket.isNull(); });
    do
        m_lastId = m_lastId == std::numeric_limits<qint32>::max() ? 1 : m_lastId + 1;
    while (m_requests.contains(m_lastId));
    m_requests.emplace(m_lastId, Request{socket, peerIP, peerPort});
    return m_lastId;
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

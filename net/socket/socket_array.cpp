#include "net/socket/socket_array.h"

#include "common/error_numbers.h"
#include "net/socket/socket_errors.h"

#include <QTcpSocket>

namespace qv::net {

SocketArray::SocketArray(SocketContext& context, QObject* parent)
    : QObject(parent), m_context(context)
{
    create(0);
}

SocketArray::~SocketArray()
{
    // The elements go with the set, not later with its QObject children.
    for (Socket*& element : m_elements)
        delete std::exchange(element, nullptr);
}

bool SocketArray::isLoaded(qint16 index) const
{
    return index >= 0 && std::size_t(index) < m_elements.size() &&
           m_elements[std::size_t(index)] != nullptr;
}

Socket& SocketArray::operator()(qint16 index) const
{
    if (!isLoaded(index))
        throw socketError(kErrNoSuchElement,
                          QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    return *m_elements[std::size_t(index)];
}

void SocketArray::Load(qint16 index)
{
    if (index < 0)
        throw socketError(kErrNoSuchElement,
                          QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    if (isLoaded(index))
        throw socketError(kErrAlreadyLoaded,
                          QStringLiteral("Object already loaded: element %1").arg(index));
    create(index);
}

void SocketArray::Unload(qint16 index)
{
    if (index == 0)
        throw socketError(kErrCannotUnload,
                          QStringLiteral("Can't unload element 0: it exists with the window"));
    Socket* element = &(*this)(index);
    m_elements[std::size_t(index)] = nullptr;
    --m_count;
    element->relayEvents(nullptr, 0);
    element->Close();
    element->deleteLater();
}

qint16 SocketArray::lowestFree() const
{
    for (std::size_t i = 1; i <= std::size_t(kMaxIndex); ++i) {
        if (i >= m_elements.size() || m_elements[i] == nullptr)
            return qint16(i);
    }
    return -1;
}

void SocketArray::Refuse(qint32 requestId)
{
    const PendingConnections::Request request = m_context.requests.take(requestId);
    if (QTcpSocket* socket = request.socket.data()) {
        socket->abort();
        socket->deleteLater();
    }
}

void SocketArray::create(qint16 index)
{
    if (m_elements.size() <= std::size_t(index))
        m_elements.resize(std::size_t(index) + 1, nullptr);
    auto* element = new Socket(m_context, this);
    m_elements[std::size_t(index)] = element;
    ++m_count;
    element->relayEvents(this, index);
}

bool SocketArray::holds(qint16 index, const Socket* element) const
{
    return std::size_t(index) < m_elements.size() && m_elements[std::size_t(index)] == element;
}

void SocketArray::relayConnectionRequest(qint16 index, const Socket& element, qint32 requestId)
{
    if (holds(index, &element))
        emit ConnectionRequest(index, requestId);
}

void SocketArray::relayConnected(qint16 index, const Socket& element)
{
    if (holds(index, &element))
        emit Connected(index);
}

void SocketArray::relayDataArrival(qint16 index, const Socket& element, qint32 bytesTotal)
{
    if (holds(index, &element))
        emit DataArrival(index, bytesTotal);
}

void SocketArray::relaySendComplete(qint16 index, const Socket& element)
{
    if (holds(index, &element))
        emit SendComplete(index);
}

void SocketArray::relayClosed(qint16 index, const Socket& element)
{
    if (holds(index, &element))
        emit Closed(index);
}

void SocketArray::relayError(qint16 index, const Socket& element, qint32 number,
                             const QString& description)
{
    if (holds(index, &element))
        emit Error(index, number, description);
}

// SendComplete is relayed only once someone listens to it, so that an
// element whose sends nobody awaits posts no event per send.
void SocketArray::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&SocketArray::SendComplete))
        m_forwardingSendComplete = true;
}

}  // namespace qv::net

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
    element->disconnect(this);
    element->relayArrivals(nullptr, 0);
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
    element->setObjectName(QStringLiteral("Socket(%1)").arg(index));
    m_elements[std::size_t(index)] = element;
    ++m_count;
    forward(index, element);
}

bool SocketArray::holds(qint16 index, const Socket* element) const
{
    return std::size_t(index) < m_elements.size() && m_elements[std::size_t(index)] == element;
}

// Each event goes out with the element's index, and only while the element is
// still the one loaded at that index.
void SocketArray::forward(qint16 index, Socket* element)
{
    const auto live = [this, index, element] { return holds(index, element); };
    connect(element, &Socket::ConnectionRequest, this, [this, live, index](qint32 requestId) {
        if (live())
            emit ConnectionRequest(index, requestId);
    });
    element->relayArrivals(this, index);
    connect(element, &Socket::Closed, this, [this, live, index] {
        if (live())
            emit Closed(index);
    });
    connect(element, &Socket::Connected, this, [this, live, index] {
        if (live())
            emit Connected(index);
    });
    if (m_forwardingSendComplete)
        forwardSendComplete(index, element);
    connect(element, &Socket::Error, this,
            [this, live, index](qint32 number, const QString& description) {
                if (live())
                    emit Error(index, number, description);
            });
}

// The arrivals come straight from the element (see ArrivalRelay).
void SocketArray::relayDataArrival(qint16 index, const Socket& element, qint32 bytesTotal)
{
    if (holds(index, &element))
        emit DataArrival(index, bytesTotal);
}

// SendComplete is forwarded only once someone listens to it, so that an
// element whose sends nobody awaits posts no event per send.
void SocketArray::forwardSendComplete(qint16 index, Socket* element)
{
    connect(element, &Socket::SendComplete, this, [this, index, element] {
        if (holds(index, element))
            emit SendComplete(index);
    });
}

void SocketArray::connectNotify(const QMetaMethod& signal)
{
    if (m_forwardingSendComplete || signal != QMetaMethod::fromSignal(&SocketArray::SendComplete))
        return;
    m_forwardingSendComplete = true;
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i])
            forwardSendComplete(qint16(i), m_elements[i]);
}

}  // namespace qv::net

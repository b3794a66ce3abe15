#include "net/socket/listener.h"

#include "net/socket/os_accept.h"
#include "net/socket/socket_context.h"

#include <QPointer>
#include <QTcpSocket>

namespace qv::net {

namespace {

// Connections the system holds for the listener until they are taken in.
constexpr int kListenBacklog = 1024;
// The pause before the next try while clients are held back.
constexpr int kRetryMs = 100;

// A connection taken in, which gives its descriptor back to the reserve when
// it goes: its own destructor does, where a connection to its destroyed()
// would cost every idle connection memory. It may outlive its listener; the
// reserve outlives both.
class TakenSocket final : public QTcpSocket {
public:
    TakenSocket(DescriptorReserve& descriptors, Listener& listener)
        : QTcpSocket(&listener), m_descriptors(descriptors), m_listener(&listener)
    {}
    ~TakenSocket() override
    {
        m_descriptors.returned();
        if (m_listener)
            m_listener->connectionGone();
    }

private:
    DescriptorReserve& m_descriptors;
    QPointer<Listener> m_listener;
};

}  // namespace

Listener::Listener(SocketContext& context, QObject* parent) : QTcpServer(parent), m_context(context)
{
    setListenBacklogSize(kListenBacklog);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { queueAccept(); });
}

bool Listener::listenOn(quint16 port)
{
    if (!listen(QHostAddress::Any, port))
        return false;
    if (!acceptsOnItsOwn())
        return true;
    pauseAccepting();
    m_ready = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_ready, &QSocketNotifier::activated, this, &Listener::onReady);
    return true;
}

QTcpSocket* Listener::nextPendingConnection()
{
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    if (m_ready)
        pauseAccepting();
    return socket;
}

void Listener::stop()
{
    m_retry.stop();
    m_holdingBack = false;
    delete std::exchange(m_ready, nullptr);
    close();
}

// Clients wait: the notifier rests until the queue has been emptied.
void Listener::onReady()
{
    m_ready->setEnabled(false);
    queueAccept();
}

void Listener::queueAccept(bool mayRunNow)
{
    if (m_acceptQueued || m_accepting || !m_ready)
        return;
    m_acceptQueued = true;
    if (mayRunNow)
        m_context.pacer.run(this, [this] { acceptWaiting(); });
    else
        m_context.pacer.post(this, [this] { acceptWaiting(); });
}

// Takes clients in while the turn has room for their events; the next waits
// its turn behind the events that came before it.
void Listener::acceptWaiting()
{
    m_acceptQueued = false;
    m_accepting = true;
    while (m_ready) {
        if (!m_context.descriptors.hasRoom()) {
            holdBack();
            break;
        }
        const AcceptResult result = acceptConnection(socketDescriptor());
        if (result.kind == AcceptResult::Kind::NoneWaiting) {
            m_holdingBack = false;
            m_ready->setEnabled(true);
            break;
        }
        if (result.kind != AcceptResult::Kind::Accepted) {
            // Out of descriptors, or another refusal: the client waits.
            holdBack();
            break;
        }
        takeIn(result.descriptor);
        if (m_ready && !m_context.pacer.mayRunNow()) {
            m_accepting = false;
            queueAccept();
            return;
        }
    }
    m_accepting = false;
}

void Listener::takeIn(qintptr descriptor)
{
    // Counted from here; the socket gives it back when it goes, also at once
    // when the descriptor cannot be its own.
    m_context.descriptors.taken();
    auto* socket = new TakenSocket(m_context.descriptors, *this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        closeDescriptor(descriptor);
        return;
    }
    m_holdingBack = false;
    addPendingConnection(socket);
    emit newConnection();
}

void Listener::connectionGone()
{
    // A client held back is taken in from the event loop, not from inside
    // the destruction of another connection.
    if (m_holdingBack)
        queueAccept(false);
}

void Listener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    m_context.pacer.run(this, [this, socket = QPointer<QTcpSocket>(socket)] {
        // A socket that went with a stopped listener's close is not handed out.
        if (!socket || !isListening())
            return;
        addPendingConnection(socket);
        emit newConnection();
    });
}

void Listener::holdBack()
{
    m_holdingBack = true;
    m_retry.start();
}

}  // namespace qv::net

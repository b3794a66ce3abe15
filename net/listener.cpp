#include "net/listener.h"

#include "net/os_accept.h"

#include <QTcpSocket>

namespace qv::net {

namespace {

// Connections the system holds for the listener until they are taken in.
constexpr int kListenBacklog = 1024;
// The pause before the next try after the system refused a connection.
constexpr int kRetryMs = 100;

}  // namespace

Listener::Listener(QObject* parent) : QTcpServer(parent)
{
    setListenBacklogSize(kListenBacklog);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (!m_ready)
            return;
        m_ready->setEnabled(true);
        acceptWaiting();
    });
}

bool Listener::listenOn(quint16 port)
{
    if (!listen(QHostAddress::Any, port))
        return false;
    if (!acceptsOnItsOwn())
        return true;
    pauseAccepting();
    m_ready = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_ready, &QSocketNotifier::activated, this, &Listener::acceptWaiting);
    return true;
}

void Listener::stop()
{
    m_retry.stop();
    delete std::exchange(m_ready, nullptr);
    close();
}

void Listener::acceptWaiting()
{
    // At most a batch a turn, so that a flood of clients leaves the event loop
    // time for the connections already made.
    for (int i = 0; i < 64 && m_ready; ++i) {
        const AcceptResult result = acceptConnection(socketDescriptor());
        switch (result.kind) {
        case AcceptResult::Kind::Accepted: {
            auto* socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(result.descriptor)) {
                delete socket;
                closeDescriptor(result.descriptor);
                continue;
            }
            addPendingConnection(socket);
            emit newConnection();
            continue;
        }
        case AcceptResult::Kind::OutOfDescriptors:
            m_ready->setEnabled(false);
            m_retry.start();
            return;
        case AcceptResult::Kind::NoneWaiting:
        case AcceptResult::Kind::Failed:
            return;
        }
    }
}

}  // namespace qv::net

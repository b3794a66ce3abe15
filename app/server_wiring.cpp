// The TCP server tab: the indexed set of sockets, its handlers and the events they answer.
#include "app/main_window.h"

namespace qv::app {

void RS232::buildServerTab()
{
    m_Socket = new net::SocketArray(m_socketRequests, this);
    m_Socket->setObjectName(QStringLiteral("Socket"));
    m_server = std::make_unique<net::ServerTab>(m_serverControls, *m_Socket, m_language, m_services,
                                                *this);

    const net::ServerControls& c = m_serverControls;
    net::ServerTab* tab = m_server.get();
    using Tab = net::ServerTab;
    using Button = forms::CommandButton;
    route(c.cmdEscuchar, &Button::click, "cmdEscuchar_Click", tab, &Tab::cmdEscuchar_Click);
    route(c.cmdSrvEnviar, &Button::click, "cmdSrvEnviar_Click", tab, &Tab::cmdSrvEnviar_Click);
    net::SocketArray* sockets = m_Socket;
    route(sockets, &net::SocketArray::ConnectionRequest, "Socket_ConnectionRequest", tab,
          &Tab::Socket_ConnectionRequest);
    // Connected after the handler, so it runs after it: a request the handler
    // did not take (it failed) holds no descriptor.
    connect(sockets, &net::SocketArray::ConnectionRequest, this,
            [sockets](qint16 /*index*/, qint32 requestId) { sockets->Refuse(requestId); });
    route(sockets, &net::SocketArray::DataArrival, "Socket_DataArrival", tab,
          &Tab::Socket_DataArrival);
    route(sockets, &net::SocketArray::Closed, "Socket_Close", tab, &Tab::Socket_Close);
}

}  // namespace qv::app

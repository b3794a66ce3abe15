// The TCP server tab's events: its buttons and the indexed set of sockets.
#include "app/main_window.h"

namespace qv::app {

void RS232::routeServerEvents()
{
    using Tab = net::ServerTab;
    using Sockets = net::SocketArray;
    const Routes<Tab> on{*this, *m_server};
    on.click(m_serverControls.cmdEscuchar, "cmdEscuchar_Click", &Tab::cmdEscuchar_Click);
    on.click(m_serverControls.cmdSrvEnviar, "cmdSrvEnviar_Click", &Tab::cmdSrvEnviar_Click);
    on(m_Socket.get(), &Sockets::ConnectionRequest, "Socket_ConnectionRequest",
       &Tab::Socket_ConnectionRequest);
    // Connected after the handler, so it runs after it: a request the handler
    // did not take (it failed) holds no descriptor.
    connect(m_Socket.get(), &Sockets::ConnectionRequest, this,
            [sockets = m_Socket.get()](qint16 /*index*/, qint32 requestId) {
                sockets->Refuse(requestId);
            });
    on(m_Socket.get(), &Sockets::DataArrival, "Socket_DataArrival", &Tab::Socket_DataArrival);
    on(m_Socket.get(), &Sockets::Closed, "Socket_Close", &Tab::Socket_Close);
}

}  // namespace qv::app

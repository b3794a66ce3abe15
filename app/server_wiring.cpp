// The TCP server tab: the indexed set of sockets, its handlers and the events they answer.
#include "app/main_window.h"

namespace qv::app {

void RS232::buildServerTab()
{
    Socket = new net::SocketArray(m_socketRequests, this);
    Socket->setObjectName(QStringLiteral("Socket"));
    const net::ServerControls controls{
        .txtHost = txtHost,
        .txtIPLocal = txtIPLocal,
        .txtTCPLocal = txtTCPLocal,
        .txtConnections = txtConnections,
        .txtResponse = txtResponse,
        .txtSocket = txtSocket,
        .txtServerMsg = txtServerMsg,
    };
    m_server = std::make_unique<net::ServerTab>(controls, *Socket, m_language, m_services, *this);

    net::ServerTab* tab = m_server.get();
    connect(cmdEscuchar, &forms::CommandButton::click, this,
            [this, tab] { dispatch("cmdEscuchar_Click", [tab] { tab->cmdEscuchar_Click(); }); });
    connect(cmdSrvEnviar, &forms::CommandButton::click, this,
            [this, tab] { dispatch("cmdSrvEnviar_Click", [tab] { tab->cmdSrvEnviar_Click(); }); });
    connect(Socket, &net::SocketArray::ConnectionRequest, this,
            [this, tab](qint16 index, qint32 requestId) {
                dispatch("Socket_ConnectionRequest",
                         [&] { tab->Socket_ConnectionRequest(index, requestId); });
                // A request the handler did not take (it failed) holds no descriptor.
                Socket->Refuse(requestId);
            });
    connect(Socket, &net::SocketArray::DataArrival, this,
            [this, tab](qint16 index, qint32 bytesTotal) {
                dispatch("Socket_DataArrival", [&] { tab->Socket_DataArrival(index, bytesTotal); });
            });
    connect(Socket, &net::SocketArray::Closed, this, [this, tab](qint16 index) {
        dispatch("Socket_Close", [&] { tab->Socket_Close(index); });
    });
}

}  // namespace qv::app

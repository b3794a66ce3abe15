// The TCP client tab: its socket, its handlers and the events they answer.
#include "app/main_window.h"

namespace qv::app {

void RS232::buildClientTab()
{
    m_Winsock1 = new net::Socket(m_socketRequests, this);
    m_Winsock1->setObjectName(QStringLiteral("Winsock1"));
    m_client =
        std::make_unique<net::ClientTab>(m_clientControls, *m_Winsock1, m_language, m_services);

    const net::ClientControls& c = m_clientControls;
    net::ClientTab* tab = m_client.get();
    using Tab = net::ClientTab;
    using Button = forms::CommandButton;
    route(c.cmdIPConectar, &Button::click, "cmdIPConectar_Click", tab, &Tab::cmdIPConectar_Click);
    route(c.cmdIPEnviar, &Button::click, "cmdIPEnviar_Click", tab, &Tab::cmdIPEnviar_Click);
    route(c.cmdIPCerrar, &Button::click, "cmdIPCerrar_Click", tab, &Tab::cmdIPCerrar_Click);
    net::Socket* socket = m_Winsock1;
    route(socket, &net::Socket::Connected, "Winsock1_Connect", tab, &Tab::Winsock1_Connect);
    route(socket, &net::Socket::DataArrival, "Winsock1_DataArrival", tab,
          &Tab::Winsock1_DataArrival);
    route(socket, &net::Socket::SendComplete, "Winsock1_SendComplete", tab,
          &Tab::Winsock1_SendComplete);
    route(socket, &net::Socket::Closed, "Winsock1_Close", tab, &Tab::Winsock1_Close);
    route(socket, &net::Socket::Error, "Winsock1_Error", tab, &Tab::Winsock1_Error);
}

}  // namespace qv::app

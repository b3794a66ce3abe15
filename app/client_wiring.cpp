// The TCP client tab's events: its buttons and the socket Winsock1.
#include "app/main_window.h"

namespace qv::app {

// Joins the client tab's three buttons and the five signals of its socket to their handlers. The
// constructor calls it after buildControls() and buildTabs(), because it dereferences m_client and
// needs the buttons and the socket to exist.
void RS232::routeClientEvents()
{
    using Tab = net::ClientTab;
    // A local is enough: each connection's lambda keeps pointers to the window and the tab, not to
    // this object.
    const Routes<Tab> on{*this, *m_client};
    on.click(m_clientControls.cmdIPConectar, "cmdIPConectar_Click", &Tab::cmdIPConectar_Click);
    on.click(m_clientControls.cmdIPEnviar, "cmdIPEnviar_Click", &Tab::cmdIPEnviar_Click);
    on.click(m_clientControls.cmdIPCerrar, "cmdIPCerrar_Click", &Tab::cmdIPCerrar_Click);
    on(m_Winsock1.get(), &net::Socket::Connected, "Winsock1_Connect", &Tab::Winsock1_Connect);
    on(m_Winsock1.get(), &net::Socket::DataArrival, "Winsock1_DataArrival",
       &Tab::Winsock1_DataArrival);
    on(m_Winsock1.get(), &net::Socket::SendComplete, "Winsock1_SendComplete",
       &Tab::Winsock1_SendComplete);
    on(m_Winsock1.get(), &net::Socket::Closed, "Winsock1_Close", &Tab::Winsock1_Close);
    on(m_Winsock1.get(), &net::Socket::Error, "Winsock1_Error", &Tab::Winsock1_Error);
}

}  // namespace qv::app

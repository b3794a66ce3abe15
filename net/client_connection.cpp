// Connecting, closing, and the connection's own events.
#include "common/error.h"
#include "common/numeric.h"
#include "net/client_tab.h"
#include "net/socket/socket.h"

namespace qv::net {

void ClientTab::cmdIPConectar_Click()
{
    m_winsock.setRemoteHost(m_controls.txtRemoteHost->text());
    m_winsock.setRemotePort(wholeTextToInt32(m_controls.txtRemotePort->text()));
    // The button works from any state: a connection still open, an attempt
    // under way or one that failed is closed first.
    if (m_winsock.State() != state::kClosed)
        m_winsock.Close();
    m_controls.shpError->setVisible(false);
    m_controls.shpWait->setVisible(true);
    try {
        m_winsock.Connect();
    } catch (const PlatformError& error) {
        showFailed(error.description);  // refused at once: no attempt is under way
        throw;
    }
}

void ClientTab::Winsock1_Connect()
{
    showConnected();
    log(lang::kLogConnected);
    m_controls.txtIPClient->setVisible(true);
}

void ClientTab::cmdIPCerrar_Click()
{
    m_winsock.Close();
    showNotConnected(lang::kClosedLight);
}

void ClientTab::Winsock1_Close()
{
    showNotConnected(lang::kClosedByPeerLight);
}

void ClientTab::Winsock1_Error(qint32, const QString& description)
{
    showFailed(description);
}

}  // namespace qv::net

// Sending and receiving.
#include "common/blanks.h"
#include "common/codes.h"
#include "net/client_tab.h"
#include "net/socket/socket.h"

namespace qv::net {

void ClientTab::cmdIPEnviar_Click()
{
    if (m_winsock.State() == state::kConnected) {
        m_winsock.SendData(ExpandCodes(trimBlanks(m_controls.txtIPEnviar->text()).toString()));
        m_controls.shpGo->setVisible(true);
        log(lang::kLogSending);
    } else {
        showNotConnected(lang::kNotConnectedLight);
        log(lang::kLogNotConnected);
    }
}

void ClientTab::Winsock1_DataArrival(qint32)
{
    // The piece goes in as it came, one byte a character.
    m_controls.txtIPClient->prependText(QLatin1StringView(m_winsock.GetBytes()));
    log(lang::kLogDataReceived);
    showConnected();
}

void ClientTab::Winsock1_SendComplete()
{
    log(lang::kLogSendComplete);
}

}  // namespace qv::net

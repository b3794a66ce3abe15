#include "net/client_tab.h"

#include "common/log_line.h"

namespace qv::net {

ClientTab::ClientTab(const ClientControls& controls, Socket& winsock,
                     const lang::Language& language, const forms::AppServices& services)
    : m_c(controls), m_winsock(winsock), m_language(language), m_services(services)
{}

// Green alone.
void ClientTab::showConnected()
{
    m_c.shpWait->setVisible(false);
    m_c.shpError->setVisible(false);
    m_c.shpGo->setVisible(true);
}

// Red alone.
void ClientTab::showNotConnected()
{
    m_c.shpGo->setVisible(false);
    m_c.shpWait->setVisible(false);
    m_c.shpError->setVisible(true);
}

void ClientTab::log(lang::TextName name)
{
    m_c.txtIPMsg->prependText(logLine(*m_services.clock, m_language.text(name)));
}

}  // namespace qv::net

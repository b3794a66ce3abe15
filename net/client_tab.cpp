#include "net/client_tab.h"

#include "common/log_line.h"

namespace qv::net {

ClientTab::ClientTab(const ClientControls& controls, Socket& winsock,
                     const lang::Language& language, const forms::AppServices& services)
    : m_c(controls), m_winsock(winsock), m_language(language), m_services(services)
{}

// The lights say their state in words too: colour alone tells a screen
// reader, or a colour-blind user, nothing.
void ClientTab::nameLights()
{
    m_c.shpGo->setAccessibleName(m_language.text(lang::kConnectedLight));
    m_c.shpWait->setAccessibleName(m_language.text(lang::kConnectingLight));
    m_c.shpError->setAccessibleName(m_language.text(lang::kNotConnectedLight));
}

// Green alone.
void ClientTab::showConnected()
{
    m_c.shpWait->setVisible(false);
    m_c.shpError->setVisible(false);
    m_c.shpGo->setVisible(true);
}

void ClientTab::showNotConnected(lang::TextName state)
{
    showRed(m_language.text(state));
}

void ClientTab::showRed(const QString& said)
{
    m_c.shpGo->setVisible(false);
    m_c.shpWait->setVisible(false);
    m_c.shpError->setAccessibleName(said);
    m_c.shpError->setVisible(true);
}

void ClientTab::showFailed(const QString& reason)
{
    QString said = reason;
    if (!said.isEmpty())
        said[0] = said[0].toLower();
    showRed(m_language.text(lang::kFailedLight) + u' ' + said);
    m_c.shpError->setToolTipText(reason);
}

void ClientTab::log(lang::TextName name)
{
    m_c.txtIPMsg->prependText(logLine(*m_services.clock, m_language.text(name)));
}

}  // namespace qv::net

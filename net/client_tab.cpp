#include "net/client_tab.h"

#include "common/log_line.h"

namespace qv::net {

ClientTab::ClientTab(const ClientControls& controls, Socket& winsock,
                     const lang::Language& language, const forms::AppServices& services)
    : m_controls(controls), m_winsock(winsock), m_language(language), m_services(services)
{}

// The lights say their state in words too: colour alone tells a screen
// reader, or a colour-blind user, nothing.
void ClientTab::nameLights()
{
    m_controls.shpGo->setAccessibleName(m_language.text(lang::kConnectedLight));
    m_controls.shpWait->setAccessibleName(m_language.text(lang::kConnectingLight));
    m_controls.shpError->setAccessibleName(m_language.text(lang::kNotConnectedLight));
}

// Green alone.
void ClientTab::showConnected()
{
    m_controls.shpWait->setVisible(false);
    m_controls.shpError->setVisible(false);
    m_controls.shpGo->setVisible(true);
}

void ClientTab::showNotConnected(lang::TextName state)
{
    showRed(m_language.text(state));
}

void ClientTab::showRed(const QString& said)
{
    m_controls.shpGo->setVisible(false);
    m_controls.shpWait->setVisible(false);
    m_controls.shpError->setAccessibleName(said);
    m_controls.shpError->setVisible(true);
}

void ClientTab::showFailed(const QString& reason)
{
    QString said = reason;
    if (!said.isEmpty())
        said[0] = said[0].toLower();
    showRed(m_language.text(lang::kFailedLight) + u' ' + said);
    m_controls.shpError->setToolTipText(reason);
}

void ClientTab::log(lang::TextName name)
{
    m_controls.txtIPMsg->prependText(logLine(*m_services.clock, m_language.text(name)));
}

}  // namespace qv::net

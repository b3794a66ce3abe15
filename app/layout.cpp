// Resizing the window and switching tabs.
#include "app/main_window.h"

namespace qv::app {

namespace {
constexpr int kMinOuterWidth = 6550;
constexpr int kMinOuterHeight = 5400;
}  // namespace

void RS232::Form_Resize()
{
    // A minimized window is left as it is; a maximized one cannot be
    // resized, but its controls still follow its size.
    if (isMinimized())
        return;
    const serial::SerialControls& ser = m_serialControls;
    const net::ClientControls& cli = m_clientControls;
    const net::ServerControls& srv = m_serverControls;
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (outerWidth() < kMinOuterWidth)
            setOuterWidth(kMinOuterWidth);
        if (outerHeight() < kMinOuterHeight)
            setOuterHeight(kMinOuterHeight);
    }
    m_SSTab1->setWidth(outerWidth() - 450);
    ser.Frame2->setLeft(outerWidth() - 1980);
    ser.txtMsg->setWidth(outerWidth() - 2370);
    ser.Text2->setWidth(outerWidth() - 2370);
    cli.txtIPMsg->setWidth(outerWidth() - 1050);
    cli.txtIPClient->setWidth(outerWidth() - 1050);
    srv.txtServerMsg->setWidth(outerWidth() - 900);
    m_SSTab1->setHeight(outerHeight() - 900);
    ser.Text2->setHeight(outerHeight() - 4350);
    srv.txtServerMsg->setHeight(outerHeight() - 3600);
}

void RS232::SSTab1_Click(int /*previousTab*/)
{
    if (m_SSTab1->tab() == 2) {
        m_serverControls.txtHost->setText((*m_Socket)(0).LocalHostName());
        m_serverControls.txtIPLocal->setText((*m_Socket)(0).LocalIP());
    }
}

}  // namespace qv::app

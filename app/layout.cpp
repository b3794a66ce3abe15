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
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (outerWidth() < kMinOuterWidth)
            setOuterWidth(kMinOuterWidth);
        if (outerHeight() < kMinOuterHeight)
            setOuterHeight(kMinOuterHeight);
    }
    SSTab1->setWidth(outerWidth() - 450);
    Frame2->setLeft(outerWidth() - 1980);
    txtMsg->setWidth(outerWidth() - 2370);
    Text2->setWidth(outerWidth() - 2370);
    txtIPMsg->setWidth(outerWidth() - 1050);
    txtIPClient->setWidth(outerWidth() - 1050);
    txtServerMsg->setWidth(outerWidth() - 900);
    SSTab1->setHeight(outerHeight() - 900);
    Text2->setHeight(outerHeight() - 4350);
    txtServerMsg->setHeight(outerHeight() - 3600);
}

void RS232::SSTab1_Click(int /*previousTab*/)
{
    if (SSTab1->tab() == 2) {
        txtHost->setText((*Socket)(0).LocalHostName());
        txtIPLocal->setText((*Socket)(0).LocalIP());
    }
}

}  // namespace qv::app

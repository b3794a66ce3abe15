// The command box and the send button.
#include "serial/serial_tab.h"

#include "common/blanks.h"
#include "common/codes.h"
#include "serial/port/comm.h"

namespace qv::serial {

void SerialTab::txtComando_Change()
{
    const QString command = trimTrailingBlanks(m_controls.txtComando->text()).toString();
    m_controls.CmdEnviar->setCaption(lang(lang::kSendButton) + u' ' +
                                     QString::number(ExpandCodes(command).size()));
}

void SerialTab::CmdEnviar_Click()
{
    const QString command = trimTrailingBlanks(m_controls.txtComando->text()).toString();
    m_comm.setOutput(ExpandCodes(command));
}

}  // namespace qv::serial

// Opening and closing the port.
#include "serial/serial_tab.h"

#include "common/blanks.h"
#include "common/error.h"
#include "common/numeric.h"
#include "forms/dialogs.h"
#include "serial/port/comm.h"

#include <array>

namespace qv::serial {

namespace {

// The buttons that work only while the port is open.
std::array<forms::CommandButton*, 5> openPortButtons(const SerialControls& c)
{
    return {c.CmdEnviar, c.CmdLeer, c.CmdCerrar, c.CmdHexa, c.CmdGuardar};
}

}  // namespace

void SerialTab::CmdAbrir_Click()
{
    try {
        m_comm.setCommPort(wholeTextToInt16(m_controls.Text3->text()));
        m_comm.setSettings(trimBlanks(m_controls.cbBaudios->text()).toString() + u',' +
                           trimBlanks(m_controls.cbParam->text()).toString());
        m_comm.setInputLen(0);
        m_comm.setRThreshold(roundToInt16(numericValue(m_controls.txtNivel->text())));
        m_comm.setParityReplace(QString());
        m_comm.setInBufferSize(roundToInt16(numericValue(m_controls.Buff->text())));
        m_comm.setRTSEnable(m_controls.Check1->value() == 1);
        m_comm.setDTREnable(m_controls.Check2->value() == 1);
        m_comm.setHandshaking(
            roundToInt32(numericValue(QStringView(m_controls.cbProto->text()).left(1))));
        m_comm.setPortOpen(true);

        m_controls.Text2->setVisible(true);
        m_controls.Text2->setEnabled(true);
        for (forms::CommandButton* button : openPortButtons(m_controls))
            button->setEnabled(true);
        m_controls.CmdAbrir->setEnabled(false);
        m_controls.Frame1->setEnabled(false);

        m_received.clearMemory();
        m_controls.lblMemLeido->setCaption(QString::number(m_received.memorySize()));
        m_controls.lblMemLeido->refresh();
    } catch (const PlatformError& error) {
        m_services.dialogs->msgBox(error.description + QString::number(error.number) + u'\n' +
                                       lang(lang::kOpenFailed),
                                   forms::MsgButtons::Ok, forms::MsgIcon::Exclamation);
    }
}

void SerialTab::CmdCerrar_Click()
{
    m_comm.setPortOpen(false);
    endCapture();

    m_received.clearPending();
    m_controls.lblLeido->setCaption(QStringLiteral("0"));

    m_controls.txtMsg->setText(QString());
    m_controls.Text2->setText(QString());
    m_controls.Text2->setVisible(false);

    for (forms::CommandButton* button : openPortButtons(m_controls))
        button->setEnabled(false);
    m_controls.CmdAbrir->setEnabled(true);
    m_controls.Frame1->setEnabled(true);
}

}  // namespace qv::serial

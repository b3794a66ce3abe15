// The receive box's code form and back.
#include "serial/serial_tab.h"

#include "common/codes.h"

namespace qv::serial {

void SerialTab::CmdHexa_Click()
{
    const QString text = m_c.Text2->text();
    if (!m_codeView) {
        m_c.Text2->setText(toCodeForm(text));
        m_codeView = -1;
        m_c.CmdHexa->setCaption(lang(73, 7));
    } else {
        m_c.Text2->setText(fromCodeForm(text));
        m_codeView = 0;
        m_c.CmdHexa->setCaption(lang(73, 5));
    }
}

}  // namespace qv::serial

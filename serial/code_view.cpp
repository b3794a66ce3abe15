// The receive box's code form and back.
#include "serial/serial_tab.h"

#include "common/codes.h"

namespace qv::serial {

void SerialTab::CmdHexa_Click()
{
    // The plain and the coded text are held together only while one is made
    // from the other.
    QString text = m_c.Text2->text();
    if (!m_codeView) {
        text = toCodeForm(text);
        m_c.Text2->setText(text);
        m_codeView = -1;
        m_c.CmdHexa->setCaption(lang(73, 7));
    } else {
        text = fromCodeForm(text);
        m_c.Text2->setText(text);
        m_codeView = 0;
        m_c.CmdHexa->setCaption(lang(73, 5));
    }
}

}  // namespace qv::serial

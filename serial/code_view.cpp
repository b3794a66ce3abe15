// The receive box's code form and back.
#include "serial/serial_tab.h"

#include "common/codes.h"
#include "forms/text_store.h"

namespace qv::serial {

void SerialTab::CmdHexa_Click()
{
    // The text of Text2 is converted a piece at a time into the new text,
    // which then replaces it whole.
    const auto read = [this](qsizetype from, qsizetype count) {
        return m_controls.Text2->textMid(from, count);
    };
    forms::TextStore result;
    const auto write = [&result](QStringView piece) { result.append(piece); };
    if (!m_codeView) {
        toCodeForm(m_controls.Text2->textLength(), read, write);
        m_controls.Text2->setText(std::move(result));
        m_codeView = -1;
        m_controls.CmdHexa->setCaption(lang(lang::kCodesButton));
    } else {
        fromCodeForm(m_controls.Text2->textLength(), read, write);
        m_controls.Text2->setText(std::move(result));
        m_codeView = 0;
        m_controls.CmdHexa->setCaption(lang(lang::kAsciiButton));
    }
}

}  // namespace qv::serial

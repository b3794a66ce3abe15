// Capturing received data, and reading it reply by reply.
#include "serial/serial_tab.h"

#include "common/error.h"
#include "common/log_line.h"
#include "common/numeric.h"
#include "forms/dialogs.h"
#include "forms/events.h"
#include "serial/port/comm.h"
#include "serial/port/comm_errors.h"

#include <QWidget>

#include <cmath>

namespace qv::serial {

void SerialTab::ComCapt()
{
    if (m_capturing)
        return;  // the running capture takes the new data in its next pass
    m_capturing = true;
    capturePass();
}

void SerialTab::endCapture()
{
    m_pause.stop();
    m_capturing = false;
}

// Runs one step of the capture under its error trap. A failed read is shown
// and the capture goes on with the next step; any other error ends the capture.
bool SerialTab::captureStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const PlatformError& error) {
        if (error.number != kErrReadFailed) {
            endCapture();
            return false;
        }
        m_services.dialogs->msgBox(forms::trappedErrorText(m_window.objectName(),
                                                           QStringLiteral("ComCapt()"), u"\n\n",
                                                           error),
                                   forms::MsgButtons::Ok, forms::MsgIcon::None);
        return true;
    }
}

void SerialTab::capturePass()
{
    bool waiting = false;
    if (!captureStep([&] { waiting = m_comm.InBufferCount() >= 1; }))
        return;
    if (!waiting) {
        endCapture();  // quiet for one pause: the capture is over
        return;
    }

    for (;;) {
        if (!captureStep([&] { waiting = m_comm.InBufferCount() >= 1; }))
            return;
        if (!waiting)
            break;
        QByteArray piece;  // stays empty when the read fails
        if (!captureStep([&] { piece = m_comm.Input(); }))
            return;
        m_received.append(piece);  // to ComBuffer and ComMemory alike
        if (PageBudget::instance().mustShed() && m_received.shedOldest())
            m_controls.txtMsg->prependText(
                logLine(*m_services.clock, PageBudget::instance().lossNotice()));
    }

    m_controls.lblLeido->setCaption(QString::number(m_received.pendingSize()));
    m_controls.lblLeido->refresh();
    m_controls.lblMemLeido->setCaption(QString::number(m_received.memorySize()));
    m_controls.lblMemLeido->refresh();

    // The pause: the next pass comes after 100 ms, and the window keeps
    // handling events meanwhile.
    m_pause.start();
}

void SerialTab::CmdLeer_Click()
{
    // The terminator's code, compared unrounded: a fraction matches nothing.
    const double terminator = numericValue(m_controls.cbTerm->text());
    qsizetype end = -1;
    if (terminator >= 0 && terminator <= 255 && std::floor(terminator) == terminator)
        end = m_received.indexOfPending(char(int(terminator)));

    QByteArray reply;
    if (end >= 0) {
        reply = m_received.takePending(end + 1);
        reply.append("<T>\r\n");
    } else {
        reply = m_received.takePending(m_received.pendingSize());
    }
    m_controls.lblLeido->setCaption(QString::number(m_received.pendingSize()));

    reply.replace(QByteArrayView("\0", 1), QByteArrayView("chr(0)"));
    m_controls.Text2->appendText(QLatin1StringView(reply));  // one character a byte
    m_controls.Text2->setSelStart(m_controls.Text2->textLength());
}

}  // namespace qv::serial

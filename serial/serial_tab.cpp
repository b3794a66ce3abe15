#include "serial/serial_tab.h"

#include "common/log_line.h"
#include "forms/dialogs.h"
#include "serial/port/comm.h"

namespace qv::serial {

namespace {

// The pause between two capture passes.
constexpr int kCapturePauseMs = 100;

}  // namespace

SerialTab::SerialTab(const SerialControls& controls, Comm& comm, const lang::Language& language,
                     const forms::AppServices& services, QWidget& window)
    : m_controls(controls), m_comm(comm), m_language(language), m_services(services),
      m_window(window)
{
    Q_ASSERT(m_services.clock);
    // A monotonic timer: the pause ends after 100 ms whatever the time of day does.
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(kCapturePauseMs);
    connect(&m_pause, &QTimer::timeout, this, &SerialTab::capturePass);
}

void SerialTab::log(lang::TextName name)
{
    m_controls.txtMsg->prependText(logLine(*m_services.clock, lang(name)));
}

void SerialTab::showMessage(lang::TextName name, const QString& detail)
{
    const QString text = detail.isEmpty() ? lang(name) : lang(name) + u'\n' + detail;
    m_services.dialogs->msgBox(text, forms::MsgButtons::Ok, forms::MsgIcon::Exclamation);
}

}  // namespace qv::serial

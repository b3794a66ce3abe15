// The port's events.
#include "serial/serial_tab.h"

#include "forms/dialogs.h"
#include "serial/port/comm.h"

#include <optional>

namespace qv::serial {

namespace {

// The event codes that write a log line, with their text.
std::optional<lang::TextName> logTextFor(qint16 code)
{
    switch (code) {
    case ev::kSend:
        return lang::kLogSendBelowThreshold;
    case ev::kDsr:
        return lang::kLogDsrChanged;
    case ev::kCd:
        return lang::kLogCdChanged;
    case ev::kEof:
        return lang::kLogEofReceived;
    case ev::kBreak:
        return lang::kLogBreak;
    case ev::kCtsTimeout:
        return lang::kLogCtsTimeout;
    case ev::kDsrTimeout:
        return lang::kLogDsrTimeout;
    case ev::kFrame:
        return lang::kLogFramingError;
    case ev::kOverrun:
        return lang::kLogOverrun;
    case ev::kCdTimeout:
        return lang::kLogCdTimeout;
    case ev::kRxOver:
        return lang::kLogRxOverflow;
    case ev::kRxParity:
        return lang::kLogParityError;
    case ev::kTxFull:
        return lang::kLogTxFull;
    default:
        return std::nullopt;
    }
}

}  // namespace

void SerialTab::Comm1_OnComm()
{
    const qint16 code = m_comm.CommEvent();
    auto answer = forms::MsgResult::Ok;

    if (code == ev::kReceive) {
        ComCapt();
    } else if (code == ev::kCts) {
        m_controls.Text7->setText(m_comm.CTSHolding() ? QStringLiteral("True")
                                                      : QStringLiteral("False"));
    } else if (code == ev::kRing) {
        // A ring changes nothing on the screen.
    } else if (const auto text = logTextFor(code)) {
        log(*text);
    } else {
        answer = m_services.dialogs->msgBox(QString::number(m_comm.CommEvent()) + u' ' +
                                                lang(lang::kUnexpectedPortEvent),
                                            forms::MsgButtons::OkCancel, forms::MsgIcon::None);
    }

    if (answer == forms::MsgResult::Cancel)
        m_services.endProgram();
}

}  // namespace qv::serial

// The port's events.
#include "serial/serial_tab.h"

#include "forms/dialogs.h"
#include "serial/comm.h"

namespace qv::serial {

namespace {

// The event codes that write a log line, with their text's entry in block 74.
int logEntryFor(qint16 code)
{
    switch (code) {
    case ev::kSend:
        return 1;
    case ev::kDsr:
        return 2;
    case ev::kCd:
        return 3;
    case ev::kEof:
        return 5;
    case ev::kBreak:
        return 6;
    case ev::kCtsTimeout:
        return 7;
    case ev::kDsrTimeout:
        return 8;
    case ev::kFrame:
        return 9;
    case ev::kOverrun:
        return 10;
    case ev::kCdTimeout:
        return 11;
    case ev::kRxOver:
        return 12;
    case ev::kRxParity:
        return 13;
    case ev::kTxFull:
        return 14;
    default:
        return 0;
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
        m_c.Text7->setText(m_comm.CTSHolding() ? QStringLiteral("True") : QStringLiteral("False"));
    } else if (code == ev::kRing) {
        // A ring changes nothing on the screen.
    } else if (const int entry = logEntryFor(code)) {
        log(entry);
    } else {
        answer =
            m_services.dialogs->msgBox(QString::number(m_comm.CommEvent()) + u' ' + lang(74, 15),
                                       forms::MsgButtons::OkCancel, forms::MsgIcon::None);
    }

    if (answer == forms::MsgResult::Cancel)
        m_services.endProgram();
}

}  // namespace qv::serial

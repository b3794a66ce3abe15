// Every arrival logged and answered, and the reply sent by hand.
#include "net/server_tab.h"

#include "common/blanks.h"
#include "common/codes.h"
#include "common/error.h"
#include "common/log_line.h"
#include "common/numeric.h"
#include "forms/dialogs.h"
#include "forms/events.h"

#include <QWidget>

namespace qv::net {

QString ServerTab::outgoingText() const
{
    return outgoingText(m_controls.txtResponse->text());
}

QString ServerTab::outgoingText(const QString& typed) const
{
    if (m_replyExpanded.isNull() || typed != m_replyTyped) {
        m_replyExpanded = ExpandCodes(trimBlanks(typed).toString());
        m_replyTyped = typed;
    }
    return m_replyExpanded;
}

const ServerTab::ArrivalTexts& ServerTab::arrivalTexts() const
{
    ArrivalTexts& t = m_arrivalTexts;
    if (t.revision != m_language.table.revision() || t.language != m_language.index) {
        t.revision = m_language.table.revision();
        t.language = m_language.index;
        t.received = lang(lang::kReceivedColon);
        t.from = lang(lang::kFrom);
        t.reply = lang(lang::kAutomaticReply);
    }
    return t;
}

qint16 ServerTab::targetElement() const
{
    return wholeTextToInt16(m_controls.txtSocket->text());
}

void ServerTab::Socket_DataArrival(qint16 index, qint32 /*bytesTotal*/)
{
    Socket& socket = m_sockets(index);
    const QByteArray data = socket.GetBytes();  // one character a byte, as the log keeps them
    const QString peer = socket.RemoteHostIP();
    // Both lines at once, with the time of the arrival, the reply's on top:
    // their parts go straight into the log, which changes once.
    const ArrivalTexts& texts = arrivalTexts();
    m_arrivalTime.set(m_services.clock->timeOfDay());
    const QStringView time = m_arrivalTime;
    const QString typed = m_controls.txtResponse->text();
    m_controls.txtServerMsg->prependLines(
        {{time, texts.reply, u" ", typed, u" a ", peer, kLogLineEnd},
         {time, texts.received, u" ", QLatin1StringView(data), u" ", texts.from, u" ", peer,
          kLogLineEnd}});
    // A peer that has gone meanwhile gets no reply; its Close event follows.
    if (socket.State() == state::kConnected)
        socket.SendData(outgoingText(typed));
}

void ServerTab::cmdSrvEnviar_Click()
{
    sendStep([this] {
        log(lang(lang::kReplySent) + u' ' + m_controls.txtResponse->text() + u' ' +
            lang(lang::kTo) + u' ' + m_sockets(targetElement()).RemoteHostIP());
    });
    sendStep([this] { m_sockets(targetElement()).SendData(outgoingText()); });
}

void ServerTab::sendStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (const PlatformError& error) {
        m_services.dialogs->msgBox(forms::trappedErrorText(m_window.objectName(),
                                                           QStringLiteral("cmdSrvEnviar"), u"\n",
                                                           error),
                                   forms::MsgButtons::Ok, forms::MsgIcon::Exclamation);
    }
}

}  // namespace qv::net

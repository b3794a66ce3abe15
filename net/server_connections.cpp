// Listening, and the connections coming and going.
#include "net/server_tab.h"

#include "common/log_line.h"
#include "common/numeric.h"

#include <QWidget>

namespace qv::net {

ServerTab::ServerTab(const ServerControls& controls, SocketArray& sockets,
                     const lang::Language& language, const forms::AppServices& services,
                     QWidget& window, qint16 maxConnections)
    : m_controls(controls), m_sockets(sockets), m_language(language), m_services(services),
      m_window(window), m_maxConnections(maxConnections)
{
    Q_ASSERT(m_services.clock);
}

void ServerTab::log(const QString& body)
{
    m_controls.txtServerMsg->prependText(logLine(*m_services.clock, body));
}

void ServerTab::cmdEscuchar_Click()
{
    m_controls.txtHost->setText(m_sockets(0).LocalHostName());
    m_controls.txtIPLocal->setText(m_sockets(0).LocalIP());
    const qint32 asked = wholeTextToInt32(m_controls.txtTCPLocal->text());
    m_sockets(0).setLocalPort(asked);
    log(lang(lang::kListeningOnPort) + u' ' + QString::number(m_sockets(0).LocalPort()));
    m_sockets(0).Listen();
    // Port 0 lets the system choose a free port: the box shows which one it
    // chose, or no client could find the server.
    if (asked == 0)
        m_controls.txtTCPLocal->setText(QString::number(m_sockets(0).LocalPort()));
}

void ServerTab::Socket_ConnectionRequest(qint16 index, qint32 requestId)
{
    const QString id = QString::number(requestId);
    log(lang(lang::kConnectionRequest) + u' ' + id + u' ' + lang(lang::kFrom) + u' ' +
        m_sockets(index).RemoteHostIP());
    if (index != 0)
        return;
    // The count is 16-bit: at its top, further requests are refused.
    if (m_socketCount >= m_maxConnections) {
        m_sockets.Refuse(requestId);
        return;
    }
    m_socketCount = qint16(m_socketCount + 1);
    m_controls.txtConnections->setText(QString::number(m_socketCount));
    const qint16 element = elementFor(m_socketCount);
    m_sockets.Load(element);
    m_sockets(element).setLocalPort(0);
    m_sockets(element).Accept(requestId);
    log(lang(lang::kConnectionAccepted) + u' ' + id + u' ' + lang(lang::kFrom) + u' ' +
        m_sockets(0).RemoteHostIP());
}

qint16 ServerTab::elementFor(qint16 named) const
{
    if (!m_sockets.isLoaded(named))
        return named;
    return m_sockets.lowestFree();
}

void ServerTab::Socket_Close(qint16 index)
{
    log(lang(lang::kConnectionClosedBy) + u' ' + m_sockets(index).RemoteHostIP());
    m_sockets(index).Close();
    m_sockets.Unload(index);
    m_socketCount = qint16(m_socketCount - 1);
    m_controls.txtConnections->setText(QString::number(m_socketCount));
}

}  // namespace qv::net

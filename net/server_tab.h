#pragma once

#include "common/log_line.h"
#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/services.h"
#include "forms/text_box.h"
#include "forms/timer.h"
#include "lang/lang_table.h"
#include "net/socket/socket_array.h"

#include <QString>

#include <functional>

class QWidget;

namespace qv::net {

// Every control on the server tab, filled by the window's design and handed
// to the tab. The handlers read and write the first group; of the second only
// the buttons' clicks matter here and the window sets the captions at
// activation, so a tab built without them (tests) leaves them null.
struct ServerControls {
    forms::TextBox* txtHost;         // the local host name, filled by the listen button
    forms::TextBox* txtIPLocal;      // the local address, filled by the listen button
    forms::TextBox* txtTCPLocal;     // the port to listen on
    forms::TextBox* txtConnections;  // how many connections are open
    forms::TextBox* txtResponse;     // the reply to every arrival, as the user typed it
    forms::TextBox* txtSocket;       // the element that the send button writes to
    forms::TextBox* txtServerMsg;    // the server log, newest line first

    forms::Frame* Frame4 = nullptr;                // the listening settings
    forms::CommandButton* cmdEscuchar = nullptr;   // listen
    forms::Label* Label16 = nullptr;               // "Host"
    forms::Label* Label14 = nullptr;               // "Local IP"
    forms::Label* Label13 = nullptr;               // "Local port"
    forms::Label* label20 = nullptr;               // "Connections"
    forms::Label* Label15 = nullptr;               // "Reply to client"
    forms::Label* Label17 = nullptr;               // "Socket", the design's caption, never replaced
    forms::CommandButton* cmdSrvEnviar = nullptr;  // send txtResponse to the element in txtSocket
    forms::Timer* Timer1 = nullptr;                // the window's one timer, never enabled
};

// The TCP server: listening on Socket(0), one element for each accepted
// connection, the log, the automatic reply to every arrival and the manual
// send. SocketCount is the number of open connections and names the element
// of the newest one.
class ServerTab {
public:
    // `maxConnections` bounds SocketCount (a 16-bit count); requests beyond it
    // are refused.
    ServerTab(const ServerControls& controls, SocketArray& sockets, const lang::Language& language,
              const forms::AppServices& services, QWidget& window,
              qint16 maxConnections = SocketArray::kMaxIndex);

    // Listening and connections.
    void cmdEscuchar_Click();
    void Socket_ConnectionRequest(qint16 index, qint32 requestId);
    void Socket_Close(qint16 index);
    // Arrivals and the manual send.
    void Socket_DataArrival(qint16 index, qint32 bytesTotal);
    void cmdSrvEnviar_Click();

    qint16 SocketCount() const { return m_socketCount; }

private:
    // The element a new connection gets: the one SocketCount names, or the
    // lowest free one while that one still serves an older connection.
    qint16 elementFor(qint16 named) const;
    // What the server sends: txtResponse without its outer blanks, expanded.
    // The expansion is kept while the box's text stays the same: every
    // arrival is answered with it.
    QString outgoingText() const;
    // The same for `typed`, the response box's text as just read.
    QString outgoingText(const QString& typed) const;
    // The element number typed in txtSocket.
    qint16 targetElement() const;
    // Runs one step of the manual send; a failure is shown and the next step follows.
    void sendStep(const std::function<void()>& step);
    void log(const QString& body);
    QString lang(lang::TextName name) const { return m_language.text(name); }

    // The tab's controls; the window owns them.
    ServerControls m_controls;
    SocketArray& m_sockets;  // Socket(n)
    const lang::Language& m_language;
    forms::AppServices m_services;
    QWidget& m_window;
    const qint16 m_maxConnections;
    qint16 m_socketCount = 0;
    mutable QString m_replyTyped;     // txtResponse's text that m_replyExpanded is made of
    mutable QString m_replyExpanded;  // null until the first reply

    // The texts of an arrival's log lines, looked up again only when the
    // language changes: once a busy log has pushed the language table out of
    // the caches, its lookups cost more than the rest of the lines.
    struct ArrivalTexts {
        quint64 revision = 0;  // the table's, when looked up (0: never)
        qint16 language = -1;
        QString received, from, reply;
    };
    const ArrivalTexts& arrivalTexts() const;
    mutable ArrivalTexts m_arrivalTexts;
    LogTime m_arrivalTime;  // of the last arrival
};

}  // namespace qv::net

#pragma once

#include "forms/services.h"
#include "forms/shape.h"
#include "forms/text_box.h"
#include "lang/lang_table.h"

#include <QObject>

namespace qv::net {

class Socket;

// The client tab's controls that its handlers read and write, handed over by
// the window (filled by name). The three buttons are always enabled; only
// their clicks matter here.
struct ClientControls {
    forms::TextBox* txtRemoteHost;  // the host to connect to, passed as typed
    forms::TextBox* txtRemotePort;  // the port to connect to, a whole number 1..65535
    forms::TextBox* txtIPEnviar;    // the text to send, escape codes expanded
    forms::Shape* shpGo;            // green: connected and working
    forms::Shape* shpWait;          // yellow: a connection attempt under way
    forms::Shape* shpError;         // red: not connected, closed or failed
    forms::TextBox* txtIPMsg;       // the activity log, newest line first
    forms::TextBox* txtIPClient;    // what the peer sent, newest piece first
};

// The TCP client's handlers, over the socket element Winsock1. The tab keeps
// no state of its own: the lights follow the handlers, the connection's state
// is the socket's.
class ClientTab : public QObject {
    Q_OBJECT
public:
    ClientTab(const ClientControls& controls, Socket& winsock, const lang::Language& language,
              const forms::AppServices& services);

    void cmdIPConectar_Click();
    void cmdIPEnviar_Click();
    void cmdIPCerrar_Click();
    void Winsock1_Connect();
    void Winsock1_DataArrival(qint32 bytesTotal);
    void Winsock1_SendComplete();
    // The peer ended the connection, or an attempt failed: the light turns red.
    void Winsock1_Close();
    void Winsock1_Error(qint32 number, const QString& description);

private:
    void showConnected();
    void showNotConnected();
    void log(lang::TextName name);

    ClientControls m_c;
    Socket& m_winsock;
    const lang::Language& m_language;
    forms::AppServices m_services;
};

}  // namespace qv::net

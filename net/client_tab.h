#pragma once

#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/services.h"
#include "forms/shape.h"
#include "forms/text_box.h"
#include "lang/lang_table.h"

#include <QString>

namespace qv::net {

class Socket;

// Every control on the client tab, filled by the window's design and handed
// to the tab. The handlers read and write the first group; of the second only
// the buttons' clicks matter here (they are always enabled) and the window sets
// the captions at activation, so a tab built without them (tests) leaves them null.
struct ClientControls {
    forms::TextBox* txtRemoteHost;  // the host to connect to, passed as typed
    forms::TextBox* txtRemotePort;  // the port to connect to, a whole number 1..65535
    forms::TextBox* txtIPEnviar;    // the text to send, escape codes expanded
    forms::Shape* shpGo;            // green: connected and working
    forms::Shape* shpWait;          // yellow: a connection attempt under way
    forms::Shape* shpError;         // red: not connected, closed or failed
    forms::TextBox* txtIPMsg;       // the activity log, newest line first
    forms::TextBox* txtIPClient;    // what the peer sent, newest piece first

    forms::Frame* Frame3 = nullptr;                 // the connection settings and the lights
    forms::CommandButton* cmdIPConectar = nullptr;  // connect
    forms::Label* Label18 = nullptr;                // "Remote IP"
    forms::Label* Label12 = nullptr;                // "Remote port"
    forms::CommandButton* cmdIPCerrar = nullptr;    // close the connection
    forms::Label* Label11 = nullptr;                // "Text to send"
    forms::CommandButton* cmdIPEnviar = nullptr;    // send txtIPEnviar
};

// The TCP client's handlers, over the socket element Winsock1. The tab keeps
// no state of its own: the lights follow the handlers, the connection's state
// is the socket's.
class ClientTab {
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

    // Gives the lights the words they say to assistive technology, in the
    // window's language; the window calls it once the language is loaded.
    void nameLights();

private:
    void showConnected();
    // Red alone; `state` names what the red light says to assistive technology.
    void showNotConnected(lang::TextName state);
    void showRed(const QString& said);
    // Red, for a connection that failed: the light names the reason, and its
    // tool tip keeps it.
    void showFailed(const QString& reason);
    void log(lang::TextName name);

    // The tab's controls; the window owns them.
    ClientControls m_controls;
    Socket& m_winsock;
    const lang::Language& m_language;
    forms::AppServices m_services;
};

}  // namespace qv::net

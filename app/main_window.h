#pragma once

#include "forms/check_box.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/services.h"
#include "forms/shape.h"
#include "forms/tab_control.h"
#include "forms/text_box.h"
#include "forms/timer.h"
#include "lang/lang_table.h"
#include "net/client_tab.h"
#include "net/pending_connections.h"
#include "net/server_tab.h"
#include "net/socket.h"
#include "net/socket_array.h"
#include "serial/backend.h"
#include "serial/comm.h"
#include "serial/serial_tab.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace qv::app {

// The program's only window. It builds every control in its design state,
// holds the window-wide state and routes each handled event to its
// handler; every other event is ignored.
class RS232 : public QWidget {
    Q_OBJECT
public:
    // `serialBackend` stands in for the real serial device (tests); null
    // takes the real one.
    explicit RS232(forms::AppServices services,
                   std::unique_ptr<serial::SerialBackend> serialBackend = nullptr,
                   QWidget* parent = nullptr);
    ~RS232() override;

    // Load: names the help file and loads the language table. Returns
    // false when the program has to end (the message was shown).
    bool Form_Load();
    // First activation: title, tab captions, captions, selections, tooltips.
    void Form_Activate();
    void Form_Resize();
    void SSTab1_Click(int previousTab);

    // The window's outer size (borders and title bar included), in twips.
    int outerWidth() const;
    int outerHeight() const;
    void setOuterWidth(int twips);
    void setOuterHeight(int twips);

    QString helpFile() const { return m_helpFile; }
    const lang::Language& language() const { return m_language; }
    QString lang(lang::TextName name) const { return m_language.text(name); }
    serial::SerialTab& serialTab() { return *m_serial; }
    net::ClientTab& clientTab() { return *m_client; }
    net::ServerTab& serverTab() { return *m_server; }

    // The controls, by their design names.
    forms::TabControl* SSTab1;
    // Tab 0: serial terminal.
    forms::Frame* Frame1;
    forms::Label* Label1;
    forms::TextBox* Text3;
    forms::CommandButton* CmdAbrir;
    forms::Label* Label8;
    forms::ComboBox* cbBaudios;
    forms::Label* Label4;
    forms::ComboBox* cbTerm;
    forms::CheckBox* Check1;
    forms::Label* Label2;
    forms::ComboBox* cbParam;
    forms::Label* Label3;
    forms::TextBox* txtNivel;
    forms::CheckBox* Check2;
    forms::Label* Label9;
    forms::ComboBox* cbProto;
    forms::Label* Label5;
    forms::TextBox* Buff;
    forms::CommandButton* CmdCerrar;
    forms::Label* Label7;
    forms::TextBox* txtComando;
    forms::CommandButton* CmdEnviar;
    forms::TextBox* txtMsg;
    forms::TextBox* Text2;
    forms::Frame* Frame2;
    forms::Label* Label6;
    forms::TextBox* Text7;
    forms::Label* Label10;
    forms::Label* lblMemLeido;
    forms::CommandButton* CmdLeer;
    forms::Label* lblLeido;
    forms::CommandButton* CmdHexa;
    forms::CommandButton* CmdImprimir;
    forms::CommandButton* CmdGuardar;
    // Tab 1: TCP client.
    forms::Frame* Frame3;
    forms::CommandButton* cmdIPConectar;
    forms::Label* Label18;
    forms::TextBox* txtRemoteHost;
    forms::Shape* shpGo;
    forms::Shape* shpWait;
    forms::Shape* shpError;
    forms::Label* Label12;
    forms::TextBox* txtRemotePort;
    forms::CommandButton* cmdIPCerrar;
    forms::Label* Label11;
    forms::TextBox* txtIPEnviar;
    forms::CommandButton* cmdIPEnviar;
    forms::TextBox* txtIPMsg;
    forms::TextBox* txtIPClient;
    // Tab 2: TCP server.
    forms::Frame* Frame4;
    forms::CommandButton* cmdEscuchar;
    forms::Label* Label16;
    forms::TextBox* txtHost;
    forms::Label* Label14;
    forms::TextBox* txtIPLocal;
    forms::Label* Label13;
    forms::TextBox* txtTCPLocal;
    forms::Label* label20;
    forms::TextBox* txtConnections;
    forms::Label* Label15;
    forms::TextBox* txtResponse;
    forms::Label* Label17;
    forms::TextBox* txtSocket;
    forms::CommandButton* cmdSrvEnviar;
    forms::TextBox* txtServerMsg;
    forms::Timer* Timer1;
    // Components without a visible form.
    serial::Comm* Comm1;
    net::Socket* Winsock1;
    net::SocketArray* Socket;  // Socket(0) listens, Socket(n) serves connection n

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildSerialTab(std::unique_ptr<serial::SerialBackend> backend);
    // Builds Socket(n) and the server tab and routes their events (server_wiring.cpp).
    void buildServerTab();
    void wireEvents();
    // Builds Winsock1 and the client tab and routes their events (client_wiring.cpp).
    void buildClientTab();
    void showHelp();
    void dispatch(const char* handler, const std::function<void()>& body);

    forms::AppServices m_services;
    QString m_helpFile;
    lang::Language m_language;
    bool m_activated = false;
    std::unique_ptr<serial::SerialTab> m_serial;
    // Connection requests waiting for an element to accept them, shared by every socket.
    net::PendingConnections m_socketRequests;
    std::unique_ptr<net::ClientTab> m_client;
    std::unique_ptr<net::ServerTab> m_server;
};

}  // namespace qv::app

#pragma once

#include "forms/services.h"
#include "forms/tab_control.h"
#include "lang/lang_table.h"
#include "net/client_tab.h"
#include "net/server_tab.h"
#include "net/socket/socket.h"
#include "net/socket/socket_array.h"
#include "net/socket/socket_context.h"
#include "serial/port/backend.h"
#include "serial/port/comm.h"
#include "serial/serial_tab.h"

#include <QString>
#include <QWidget>

#include <functional>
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

    // The controls, by their design names, and the components.
    forms::TabControl* tabControl() const { return m_SSTab1; }
    const serial::SerialControls& serialControls() const { return m_serialControls; }
    const net::ClientControls& clientControls() const { return m_clientControls; }
    const net::ServerControls& serverControls() const { return m_serverControls; }
    serial::Comm* comm() const { return m_Comm1.get(); }
    net::Socket* winsock() const { return m_Winsock1.get(); }
    net::SocketArray* sockets() const { return m_Socket.get(); }
    // What the window's sockets share: the waiting connection requests and the pacer.
    net::SocketContext& socketContext() { return m_socketContext; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Creates every control in its design state into the three tabs' structs (design.cpp).
    void buildControls();
    // The three components and the three tabs' handlers over them.
    void buildTabs(std::unique_ptr<serial::SerialBackend> serialBackend);
    // Each joins its tab's events to their handlers (serial_wiring.cpp,
    // client_wiring.cpp, server_wiring.cpp); the window's own are the tab
    // change and the help key.
    void routeSerialEvents();
    void routeClientEvents();
    void routeServerEvents();
    void routeWindowEvents();
    // A box that gives up its oldest text says so in `log`, in a log line.
    void tellDroppedText(forms::TextBox* box, forms::TextBox* log);
    void showHelp();
    void dispatch(const char* handler, const std::function<void()>& body);

    // Every handled event takes this way: on(sender, signal, name, handler)
    // makes `signal` of `sender` run `handler` of the target with the
    // signal's arguments, under `name` for the dispatcher, which shows any
    // error that escapes the handler; on.click(button, name, handler) is the
    // same for a button's click.
    template <class Target>
    struct Routes {
        RS232& window;
        Target& target;

        template <class Sender, class SignalOwner, class... SignalArgs, class... HandlerArgs>
        void operator()(Sender* sender, void (SignalOwner::*signal)(SignalArgs...),
                        const char* name, void (Target::*handler)(HandlerArgs...)) const
        {
            connect(sender, signal, &window,
                    [window = &window, target = &target, name, handler](SignalArgs... args) {
                        // Handed on by reference: it lives through the call,
                        // and a std::function of a reference allocates nothing.
                        const auto body = [&] { (target->*handler)(args...); };
                        window->dispatch(name, std::cref(body));
                    });
        }
        void click(forms::CommandButton* button, const char* name, void (Target::*handler)()) const
        {
            (*this)(button, &forms::CommandButton::click, name, handler);
        }
    };

    forms::TabControl* m_SSTab1 = nullptr;
    serial::SerialControls m_serialControls{};
    net::ClientControls m_clientControls{};
    net::ServerControls m_serverControls{};

    // Lifetime: the members below die in the reverse order of their
    // declaration, and all of them before the controls (Qt children, deleted
    // by ~QWidget). So the tabs go first, then the components that they drive,
    // then what the components and the tabs reference: the socket context, the
    // language table, the services. ~RS232 first cuts every component's events
    // off the window, so that none reaches a tab on the way down.
    forms::AppServices m_services;
    QString m_helpFile;
    lang::Language m_language;
    bool m_activated = false;
    net::SocketContext m_socketContext;
    std::unique_ptr<serial::Comm> m_Comm1;
    std::unique_ptr<net::Socket> m_Winsock1;
    std::unique_ptr<net::SocketArray> m_Socket;  // Socket(0) listens, Socket(n) serves connection n
    std::unique_ptr<serial::SerialTab> m_serial;
    std::unique_ptr<net::ClientTab> m_client;
    std::unique_ptr<net::ServerTab> m_server;
};

}  // namespace qv::app

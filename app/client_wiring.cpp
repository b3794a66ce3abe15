// The TCP client tab: its socket, its handlers and the events they answer.
#include "app/main_window.h"

namespace qv::app {

void RS232::buildClientTab()
{
    Winsock1 = new net::Socket(m_socketRequests, this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));
    const net::ClientControls controls{
        .txtRemoteHost = txtRemoteHost,
        .txtRemotePort = txtRemotePort,
        .txtIPEnviar = txtIPEnviar,
        .shpGo = shpGo,
        .shpWait = shpWait,
        .shpError = shpError,
        .txtIPMsg = txtIPMsg,
        .txtIPClient = txtIPClient,
    };
    m_client = std::make_unique<net::ClientTab>(controls, *Winsock1, m_language, m_services);

    net::ClientTab* tab = m_client.get();
    const auto route = [this, tab](auto* sender, auto signal, const char* handler,
                                   void (net::ClientTab::*method)()) {
        connect(sender, signal, this,
                [this, tab, handler, method] { dispatch(handler, [&] { (tab->*method)(); }); });
    };
    route(cmdIPConectar, &forms::CommandButton::click, "cmdIPConectar_Click",
          &net::ClientTab::cmdIPConectar_Click);
    route(cmdIPEnviar, &forms::CommandButton::click, "cmdIPEnviar_Click",
          &net::ClientTab::cmdIPEnviar_Click);
    route(cmdIPCerrar, &forms::CommandButton::click, "cmdIPCerrar_Click",
          &net::ClientTab::cmdIPCerrar_Click);
    route(Winsock1, &net::Socket::Connected, "Winsock1_Connect", &net::ClientTab::Winsock1_Connect);
    route(Winsock1, &net::Socket::SendComplete, "Winsock1_SendComplete",
          &net::ClientTab::Winsock1_SendComplete);
    route(Winsock1, &net::Socket::Closed, "Winsock1_Close", &net::ClientTab::Winsock1_Close);
    connect(Winsock1, &net::Socket::DataArrival, this, [this, tab](qint32 bytesTotal) {
        dispatch("Winsock1_DataArrival", [&] { tab->Winsock1_DataArrival(bytesTotal); });
    });
    connect(Winsock1, &net::Socket::Error, this,
            [this, tab](qint32 number, const QString& description) {
                dispatch("Winsock1_Error", [&] { tab->Winsock1_Error(number, description); });
            });
}

}  // namespace qv::app

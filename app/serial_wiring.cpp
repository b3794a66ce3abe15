// The serial tab: its port, its handlers and the events they answer.
#include "app/main_window.h"

#include "serial/port_names.h"
#include "serial/qt_backend.h"

namespace qv::app {

void RS232::buildSerialTab(std::unique_ptr<serial::SerialBackend> backend)
{
    if (!backend)
        backend = std::make_unique<serial::QtSerialBackend>();
    m_Comm1 = new serial::Comm(
        std::move(backend),
        [folder = m_services.programFolder](int port) {
            return serial::deviceForPort(folder, port);
        },
        this);
    m_Comm1->setObjectName(QStringLiteral("Comm1"));
    m_serial = std::make_unique<serial::SerialTab>(m_serialControls, *m_Comm1, m_language,
                                                   m_services, *this);

    const serial::SerialControls& c = m_serialControls;
    serial::SerialTab* tab = m_serial.get();
    using Tab = serial::SerialTab;
    using Button = forms::CommandButton;
    route(c.CmdAbrir, &Button::click, "CmdAbrir_Click", tab, &Tab::CmdAbrir_Click);
    route(c.CmdCerrar, &Button::click, "CmdCerrar_Click", tab, &Tab::CmdCerrar_Click);
    route(c.CmdEnviar, &Button::click, "CmdEnviar_Click", tab, &Tab::CmdEnviar_Click);
    route(c.CmdLeer, &Button::click, "CmdLeer_Click", tab, &Tab::CmdLeer_Click);
    route(c.CmdHexa, &Button::click, "CmdHexa_Click", tab, &Tab::CmdHexa_Click);
    route(c.CmdGuardar, &Button::click, "CmdGuardar_Click", tab, &Tab::CmdGuardar_Click);
    route(c.CmdImprimir, &Button::click, "CmdImprimir_Click", tab, &Tab::CmdImprimir_Click);
    route(c.txtComando, &forms::TextBox::change, "txtComando_Change", tab, &Tab::txtComando_Change);
    route(m_Comm1, &serial::Comm::OnComm, "Comm1_OnComm", tab, &Tab::Comm1_OnComm);
}

}  // namespace qv::app

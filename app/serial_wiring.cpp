// The serial tab's events: its buttons, the command box and the port.
#include "app/main_window.h"

namespace qv::app {

// Ties the signals of the serial controls and of the port to the tab's handlers. The tab must
// already exist, since m_serial is dereferenced here, and so must the controls and m_Comm1, whose
// pointers are handed over.
void RS232::routeSerialEvents()
{
    using Tab = serial::SerialTab;
    const Routes<Tab> on{*this, *m_serial};
    on.click(m_serialControls.CmdAbrir, "CmdAbrir_Click", &Tab::CmdAbrir_Click);
    on.click(m_serialControls.CmdCerrar, "CmdCerrar_Click", &Tab::CmdCerrar_Click);
    on.click(m_serialControls.CmdEnviar, "CmdEnviar_Click", &Tab::CmdEnviar_Click);
    on.click(m_serialControls.CmdLeer, "CmdLeer_Click", &Tab::CmdLeer_Click);
    on.click(m_serialControls.CmdHexa, "CmdHexa_Click", &Tab::CmdHexa_Click);
    on.click(m_serialControls.CmdGuardar, "CmdGuardar_Click", &Tab::CmdGuardar_Click);
    on.click(m_serialControls.CmdImprimir, "CmdImprimir_Click", &Tab::CmdImprimir_Click);
    on(m_serialControls.txtComando, &forms::TextBox::change, "txtComando_Change",
       &Tab::txtComando_Change);
    // get() lends the port object for the connection; m_Comm1 keeps owning it.
    on(m_Comm1.get(), &serial::Comm::OnComm, "Comm1_OnComm", &Tab::Comm1_OnComm);
}

}  // namespace qv::app

#include "app/accessible_names.h"

#include "forms/label.h"

#include <QObject>

namespace qv::app {

namespace {

// A control and the label that stands beside it on the window.
struct Captioned {
    const char* control;
    const char* label;
};

const Captioned kCaptioned[] = {
    // Tab 0: the serial terminal.
    {"Text3", "Label1"},
    {"cbBaudios", "Label8"},
    {"cbTerm", "Label4"},
    {"cbParam", "Label2"},
    {"txtNivel", "Label3"},
    {"cbProto", "Label9"},
    {"Buff", "Label5"},
    {"txtComando", "Label7"},
    {"Text7", "Label6"},
    // Tab 1: the TCP client.
    {"txtRemoteHost", "Label18"},
    {"txtRemotePort", "Label12"},
    {"txtIPEnviar", "Label11"},
    // Tab 2: the TCP server.
    {"txtHost", "Label16"},
    {"txtIPLocal", "Label14"},
    {"txtTCPLocal", "Label13"},
    {"txtConnections", "label20"},
    {"txtResponse", "Label15"},
    {"txtSocket", "Label17"},
};

// The boxes without a label: the logs and the received data.
struct Named {
    const char* control;
    const char* name;
};

const Named kNamed[] = {
    {"txtMsg", "Serial port log"},  {"Text2", "Serial data received"},
    {"txtIPMsg", "Client log"},     {"txtIPClient", "Client data received"},
    {"txtServerMsg", "Server log"},
};

}  // namespace

void nameControls(QObject& window)
{
    for (const Captioned& c : kCaptioned) {
        auto* label = window.findChild<forms::Label*>(QLatin1String(c.label));
        auto* control = window.findChild<forms::Control*>(QLatin1String(c.control));
        if (label && control)
            label->setLabelFor(control);
    }
    for (const Named& n : kNamed) {
        if (auto* control = window.findChild<forms::Control*>(QLatin1String(n.control)))
            control->setAccessibleName(QString::fromLatin1(n.name));
    }
}

}  // namespace qv::app

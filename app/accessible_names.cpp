#include "app/accessible_names.h"

#include "forms/label.h"
#include "lang/lang_table.h"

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

// The controls without a label beside them: the logs, the received data and
// the two counters, named by what they hold or count.
struct Named {
    const char* control;
    lang::TextName name;
};

const Named kNamed[] = {
    {"txtMsg", lang::kSerialLogName},       {"Text2", lang::kSerialDataName},
    {"txtIPMsg", lang::kClientLogName},     {"txtIPClient", lang::kClientDataName},
    {"txtServerMsg", lang::kServerLogName}, {"lblMemLeido", lang::kReceivedCountName},
    {"lblLeido", lang::kUnreadCountName},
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
}

void nameUnlabelledControls(QObject& window, const lang::Language& language)
{
    for (const Named& n : kNamed) {
        if (auto* control = window.findChild<forms::Control*>(QLatin1String(n.control)))
            control->setAccessibleName(language.text(n.name));
    }
}

}  // namespace qv::app

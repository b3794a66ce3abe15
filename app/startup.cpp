// Load and first activation of the window.
#include "app/main_window.h"
#include "app/version.h"

#include "forms/dialogs.h"

#include <variant>

namespace qv::app {

bool RS232::Form_Load()
{
    m_helpFile = forms::inProgramFolder(m_services.programFolder, QStringLiteral("QRVN.HLP"));

    auto loaded = lang::InitIdioma(
        forms::inProgramFolder(m_services.programFolder, QStringLiteral("IAu/QXLang.IAU")));
    if (auto* error = std::get_if<lang::LoadError>(&loaded)) {
        m_services.dialogs->msgBox(error->message, forms::MsgButtons::Ok, forms::MsgIcon::Critical);
        m_services.endProgram();
        return false;
    }
    m_language = std::get<lang::Language>(std::move(loaded));
    return true;
}

void RS232::Form_Activate()
{
    setWindowTitle(lang(72, 0) + QStringLiteral("  v.") + QString::number(kVersionMajor) +
                   QLatin1Char('.') + QString::number(kVersionRevision));

    SSTab1->setTabCaption(0, lang(72, 21));
    SSTab1->setTabCaption(1, lang(72, 22));
    SSTab1->setTabCaption(2, lang(72, 23));

    Label1->setCaption(lang(72, 1));
    Label2->setCaption(lang(72, 2));
    Label3->setCaption(lang(72, 3));
    Label4->setCaption(lang(72, 4));
    Label5->setCaption(lang(72, 5));
    Label6->setCaption(lang(72, 6));
    Label7->setCaption(lang(72, 7));
    Label11->setCaption(lang(72, 7));
    Label8->setCaption(lang(72, 8));
    Label9->setCaption(lang(72, 9));
    Label10->setCaption(lang(72, 20));

    cbBaudios->setListIndex(6);
    cbBaudios->setToolTipText(lang(72, 12));
    cbParam->setListIndex(0);
    cbParam->setToolTipText(lang(72, 13));
    cbProto->setListIndex(0);
    cbTerm->setListIndex(0);
    cbTerm->setToolTipText(lang(72, 14));

    Check1->setCaption(lang(72, 10));
    Check2->setCaption(lang(72, 11));

    CmdAbrir->setCaption(lang(73, 0));
    CmdEnviar->setCaption(lang(73, 1));
    cmdIPEnviar->setCaption(lang(73, 1));
    cmdSrvEnviar->setCaption(lang(73, 1));
    CmdLeer->setCaption(lang(73, 2));

    Label18->setCaption(lang(72, 24));
    Label12->setCaption(lang(72, 25));

    cmdIPConectar->setCaption(lang(73, 10));
    CmdCerrar->setCaption(lang(73, 3));
    cmdIPCerrar->setCaption(lang(73, 3));
    cmdEscuchar->setCaption(lang(73, 11));

    Label16->setCaption(lang(72, 26));
    Label14->setCaption(lang(72, 27));
    Label13->setCaption(lang(72, 28));
    label20->setCaption(lang(72, 29));
    Label15->setCaption(lang(72, 30));

    CmdImprimir->setCaption(lang(73, 4));
    CmdHexa->setCaption(lang(73, 5));
    CmdGuardar->setCaption(lang(73, 8));

    txtNivel->setToolTipText(lang(72, 15));
    Buff->setToolTipText(lang(72, 16));
    lblMemLeido->setToolTipText(lang(72, 17));
    lblLeido->setToolTipText(lang(72, 18));
    CmdHexa->setToolTipText(lang(72, 19));
}

}  // namespace qv::app

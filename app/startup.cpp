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
    setWindowTitle(lang(lang::kWindowTitle) + QStringLiteral("  v.") +
                   QString::number(kVersionMajor) + QLatin1Char('.') +
                   QString::number(kVersionRevision));

    SSTab1->setTabCaption(0, lang(lang::kSerialTabCaption));
    SSTab1->setTabCaption(1, lang(lang::kClientTabCaption));
    SSTab1->setTabCaption(2, lang(lang::kServerTabCaption));

    Label1->setCaption(lang(lang::kPortLabel));
    Label2->setCaption(lang(lang::kParametersLabel));
    Label3->setCaption(lang(lang::kLevelLabel));
    Label4->setCaption(lang(lang::kTerminatorLabel));
    Label5->setCaption(lang(lang::kBufferLabel));
    Label6->setCaption(lang(lang::kCtsLabel));
    Label7->setCaption(lang(lang::kTextToSendLabel));
    Label11->setCaption(lang(lang::kTextToSendLabel));
    Label8->setCaption(lang(lang::kBaudLabel));
    Label9->setCaption(lang(lang::kHandshakeLabel));
    Label10->setCaption(lang(lang::kReceivedLabel));

    cbBaudios->setListIndex(6);
    cbBaudios->setToolTipText(lang(lang::kBaudTip));
    cbParam->setListIndex(0);
    cbParam->setToolTipText(lang(lang::kParametersTip));
    cbProto->setListIndex(0);
    cbTerm->setListIndex(0);
    cbTerm->setToolTipText(lang(lang::kTerminatorTip));

    Check1->setCaption(lang(lang::kRtsCaption));
    Check2->setCaption(lang(lang::kDtrCaption));

    CmdAbrir->setCaption(lang(lang::kOpenButton));
    CmdEnviar->setCaption(lang(lang::kSendButton));
    cmdIPEnviar->setCaption(lang(lang::kSendButton));
    cmdSrvEnviar->setCaption(lang(lang::kSendButton));
    CmdLeer->setCaption(lang(lang::kReadButton));

    Label18->setCaption(lang(lang::kRemoteIpLabel));
    Label12->setCaption(lang(lang::kRemotePortLabel));

    cmdIPConectar->setCaption(lang(lang::kConnectButton));
    CmdCerrar->setCaption(lang(lang::kCloseButton));
    cmdIPCerrar->setCaption(lang(lang::kCloseButton));
    cmdEscuchar->setCaption(lang(lang::kListenButton));

    Label16->setCaption(lang(lang::kHostLabel));
    Label14->setCaption(lang(lang::kLocalIpLabel));
    Label13->setCaption(lang(lang::kLocalPortLabel));
    label20->setCaption(lang(lang::kConnectionsLabel));
    Label15->setCaption(lang(lang::kReplyToClientLabel));

    CmdImprimir->setCaption(lang(lang::kPrintButton));
    CmdHexa->setCaption(lang(lang::kAsciiButton));
    CmdGuardar->setCaption(lang(lang::kSaveButton));

    txtNivel->setToolTipText(lang(lang::kLevelTip));
    Buff->setToolTipText(lang(lang::kBufferTip));
    lblMemLeido->setToolTipText(lang(lang::kReceivedCountTip));
    lblLeido->setToolTipText(lang(lang::kUnreadCountTip));
    CmdHexa->setToolTipText(lang(lang::kCodeViewTip));
}

}  // namespace qv::app

// Load and first activation of the window.
#include "app/accessible_names.h"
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
    const serial::SerialControls& ser = m_serialControls;
    const net::ClientControls& cli = m_clientControls;
    const net::ServerControls& srv = m_serverControls;

    setWindowTitle(lang(lang::kWindowTitle) + QStringLiteral("  v.") +
                   QString::number(kVersionMajor) + QLatin1Char('.') +
                   QString::number(kVersionRevision));

    m_SSTab1->setTabCaption(0, lang(lang::kSerialTabCaption));
    m_SSTab1->setTabCaption(1, lang(lang::kClientTabCaption));
    m_SSTab1->setTabCaption(2, lang(lang::kServerTabCaption));

    ser.Label1->setCaption(lang(lang::kPortLabel));
    ser.Label2->setCaption(lang(lang::kParametersLabel));
    ser.Label3->setCaption(lang(lang::kLevelLabel));
    ser.Label4->setCaption(lang(lang::kTerminatorLabel));
    ser.Label5->setCaption(lang(lang::kBufferLabel));
    ser.Label6->setCaption(lang(lang::kCtsLabel));
    ser.Label7->setCaption(lang(lang::kTextToSendLabel));
    cli.Label11->setCaption(lang(lang::kTextToSendLabel));
    ser.Label8->setCaption(lang(lang::kBaudLabel));
    ser.Label9->setCaption(lang(lang::kHandshakeLabel));
    ser.Label10->setCaption(lang(lang::kReceivedLabel));

    ser.cbBaudios->setListIndex(6);
    ser.cbBaudios->setToolTipText(lang(lang::kBaudTip));
    ser.cbParam->setListIndex(0);
    ser.cbParam->setToolTipText(lang(lang::kParametersTip));
    ser.cbProto->setListIndex(0);
    ser.cbTerm->setListIndex(0);
    ser.cbTerm->setToolTipText(lang(lang::kTerminatorTip));

    ser.Check1->setCaption(lang(lang::kRtsCaption));
    ser.Check2->setCaption(lang(lang::kDtrCaption));

    ser.CmdAbrir->setCaption(lang(lang::kOpenButton));
    ser.CmdEnviar->setCaption(lang(lang::kSendButton));
    cli.cmdIPEnviar->setCaption(lang(lang::kSendButton));
    srv.cmdSrvEnviar->setCaption(lang(lang::kSendButton));
    ser.CmdLeer->setCaption(lang(lang::kReadButton));

    cli.Label18->setCaption(lang(lang::kRemoteIpLabel));
    cli.Label12->setCaption(lang(lang::kRemotePortLabel));

    cli.cmdIPConectar->setCaption(lang(lang::kConnectButton));
    ser.CmdCerrar->setCaption(lang(lang::kCloseButton));
    cli.cmdIPCerrar->setCaption(lang(lang::kCloseButton));
    srv.cmdEscuchar->setCaption(lang(lang::kListenButton));

    srv.Label16->setCaption(lang(lang::kHostLabel));
    srv.Label14->setCaption(lang(lang::kLocalIpLabel));
    srv.Label13->setCaption(lang(lang::kLocalPortLabel));
    srv.label20->setCaption(lang(lang::kConnectionsLabel));
    srv.Label15->setCaption(lang(lang::kReplyToClientLabel));

    ser.CmdImprimir->setCaption(lang(lang::kPrintButton));
    ser.CmdHexa->setCaption(lang(lang::kAsciiButton));
    ser.CmdGuardar->setCaption(lang(lang::kSaveButton));

    ser.txtNivel->setToolTipText(lang(lang::kLevelTip));
    ser.Buff->setToolTipText(lang(lang::kBufferTip));
    ser.lblMemLeido->setToolTipText(lang(lang::kReceivedCountTip));
    ser.lblLeido->setToolTipText(lang(lang::kUnreadCountTip));
    ser.CmdHexa->setToolTipText(lang(lang::kCodeViewTip));

    // What assistive technology says where no caption says it.
    nameUnlabelledControls(*this, m_language);
    m_client->nameLights();
}

}  // namespace qv::app

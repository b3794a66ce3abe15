// Saving the capture memory, and printing the window.
#include "serial/serial_tab.h"

#include "forms/dialogs.h"
#include "forms/printing.h"

#include <QFile>

namespace qv::serial {

void SerialTab::CmdGuardar_Click()
{
    const std::optional<QString> answer =
        m_services.dialogs->inputBox(lang(lang::kSavePrompt), QString(),
                                     forms::userFileDefault(m_services.programFolder,
                                                            QStringLiteral("RS232.DAT")));
    if (!answer || answer->isEmpty())
        return;

    const forms::BusyPointer busy;
    QFile file(*answer);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       m_received.writeMemory(file) && file.write("\r\n", 2) == 2 && file.flush();
    const QString why = file.errorString();
    file.close();
    if (!saved)
        showMessage(lang::kSaveFailed, *answer + u'\n' + why);
}

void SerialTab::CmdImprimir_Click()
{
    const forms::PrintResult result = forms::printClientArea(m_window);
    if (result.outcome == forms::PrintOutcome::NoPrinter)
        showMessage(lang::kNoPrinter, QString());
    else if (result.outcome == forms::PrintOutcome::Failed)
        showMessage(lang::kPrintFailed, result.reason);
}

}  // namespace qv::serial

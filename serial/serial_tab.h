#pragma once

#include "forms/check_box.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/services.h"
#include "forms/text_box.h"
#include "lang/lang_table.h"
#include "serial/capture_store.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace qv {
class Clock;
struct PlatformError;
}  // namespace qv

namespace qv::serial {

class Comm;

// The serial tab's controls, handed over by the window.
struct SerialControls {
    forms::Frame* Frame1;
    forms::TextBox* Text3;
    forms::ComboBox* cbBaudios;
    forms::ComboBox* cbParam;
    forms::TextBox* txtNivel;
    forms::TextBox* Buff;
    forms::CheckBox* Check1;
    forms::CheckBox* Check2;
    forms::ComboBox* cbProto;
    forms::ComboBox* cbTerm;
    forms::CommandButton* CmdAbrir;
    forms::CommandButton* CmdCerrar;
    forms::TextBox* txtComando;
    forms::CommandButton* CmdEnviar;
    forms::TextBox* txtMsg;
    forms::TextBox* Text2;
    forms::TextBox* Text7;
    forms::Label* lblMemLeido;
    forms::Label* lblLeido;
    forms::CommandButton* CmdLeer;
    forms::CommandButton* CmdHexa;
    forms::CommandButton* CmdGuardar;
    forms::CommandButton* CmdImprimir;
};

// The serial terminal's handlers and the state they share: the pending
// receive buffer, the capture memory and the code-view flag. Received text
// is kept as bytes, one byte a character.
class SerialTab : public QObject {
    Q_OBJECT
public:
    SerialTab(const SerialControls& controls, Comm& comm, const lang::Language& language,
              const forms::AppServices& services, QWidget& window);

    void CmdAbrir_Click();
    void CmdCerrar_Click();
    void txtComando_Change();
    void CmdEnviar_Click();
    void Comm1_OnComm();
    void CmdLeer_Click();
    void CmdHexa_Click();
    void CmdGuardar_Click();
    void CmdImprimir_Click();

    // ComBuffer and ComMemory as copies (their cost is their size), and their sizes.
    QByteArray ComBuffer() const { return m_received.pending(); }
    QByteArray ComMemory() const { return m_received.memory(); }
    qsizetype comBufferSize() const { return m_received.pendingSize(); }
    qsizetype comMemorySize() const { return m_received.memorySize(); }
    qint16 CodeView() const { return m_codeView; }
    bool capturing() const { return m_capturing; }

private:
    // Takes the received data into ComBuffer and ComMemory in passes 100 ms
    // apart until a pass finds nothing. Between passes the window goes on
    // handling events; a receive event during a capture adds no second one.
    void ComCapt();
    void capturePass();
    bool captureStep(const std::function<void()>& step);
    void endCapture();
    void log(int entry);
    void showMessage(int entry, const QString& detail);
    QString lang(int block, int entry) const { return m_language.text(block, entry); }

    SerialControls m_c;
    Comm& m_comm;
    const lang::Language& m_language;
    forms::AppServices m_services;
    QWidget& m_window;

    CaptureStore m_received;  // ComMemory, with ComBuffer as its unread tail
    qint16 m_codeView = 0;

    bool m_capturing = false;
    QTimer m_pause;
};

}  // namespace qv::serial

#pragma once

#include "forms/check_box.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/services.h"
#include "forms/text_box.h"
#include "lang/lang_table.h"
#include "serial/port/capture_store.h"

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

// Every control on the serial tab, filled by the window's design and handed
// to the tab. The handlers read and write the first group; the second only
// takes its captions at activation and its place on resizing, which the
// window does, so a tab built without them (tests) leaves them null.
struct SerialControls {
    forms::Frame* Frame1;               // the port settings, locked while the port is open
    forms::TextBox* Text3;              // the port number
    forms::ComboBox* cbBaudios;         // the baud rate
    forms::ComboBox* cbParam;           // parity, data bits and stop bits ("N,8,1")
    forms::TextBox* txtNivel;           // the receive threshold
    forms::TextBox* Buff;               // the receive buffer size
    forms::CheckBox* Check1;            // RTS
    forms::CheckBox* Check2;            // DTR
    forms::ComboBox* cbProto;           // the handshake, its first character the number
    forms::ComboBox* cbTerm;            // the code of the reply terminator for Read
    forms::CommandButton* CmdAbrir;     // open the port
    forms::CommandButton* CmdCerrar;    // close the port
    forms::TextBox* txtComando;         // the command line to send
    forms::CommandButton* CmdEnviar;    // send the command line
    forms::TextBox* txtMsg;             // the activity log, newest line first
    forms::TextBox* Text2;              // the replies taken by Read
    forms::TextBox* Text7;              // CTS
    forms::Label* lblMemLeido;          // the size of the capture memory
    forms::Label* lblLeido;             // the size of the pending buffer
    forms::CommandButton* CmdLeer;      // Read: take the next reply
    forms::CommandButton* CmdHexa;      // switch the replies to the code view and back
    forms::CommandButton* CmdGuardar;   // save the capture memory
    forms::CommandButton* CmdImprimir;  // print the window

    forms::Label* Label1 = nullptr;   // "Port"
    forms::Label* Label8 = nullptr;   // "Baud"
    forms::Label* Label4 = nullptr;   // "Terminator"
    forms::Label* Label2 = nullptr;   // "Parameters"
    forms::Label* Label3 = nullptr;   // "Level"
    forms::Label* Label9 = nullptr;   // "Handshake"
    forms::Label* Label5 = nullptr;   // "Buffer"
    forms::Label* Label7 = nullptr;   // "Text to send"
    forms::Frame* Frame2 = nullptr;   // CTS, the counters and the reply buttons; keeps to the right
    forms::Label* Label6 = nullptr;   // "Cts"
    forms::Label* Label10 = nullptr;  // "Received"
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
    void log(lang::TextName name);
    void showMessage(lang::TextName name, const QString& detail);
    QString lang(lang::TextName name) const { return m_language.text(name); }

    // The tab's controls; the window owns them.
    SerialControls m_controls;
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

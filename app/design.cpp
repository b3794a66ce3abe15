// The window's controls in their design state: kind, container, design
// text, position and size in twips, keyboard order, font.
#include "app/control_builder.h"
#include "app/main_window.h"

#include <QTabBar>

namespace qv::app {

namespace {

using forms::ComboBox;
using forms::FontSpec;
using forms::Label;
using forms::TextBox;

const FontSpec kTahoma{"Tahoma", 8.25, false};
const FontSpec kTahomaBold{"Tahoma", 8.25, true};
const FontSpec kTahoma9Bold{"Tahoma", 9, true};
const FontSpec kLogFont{"Tahoma", 6.75, false};
// Fixedsys is a fixed-pitch face, so columns in received data line up.
const FontSpec kDataFont{"Fixedsys", 9, false};

const Label::Options kAutoSize{.autoSize = true};
const Label::Options kCentred{.centred = true};
const Label::Options kBordered{.centred = true, .border = true};

// Options for an entry box that takes at most maxLength characters, centred unless told otherwise:
// limited(5) has room for the highest TCP port, 65535.
TextBox::Options limited(int maxLength, bool centred = true)
{
    return {.centred = centred, .maxLength = maxLength};
}
const TextBox::Options kFree{};
const TextBox::Options kCentredFree{.centred = true};
const TextBox::Options kLog{.multiLine = true, .wordWrap = true};
// Without wrapping, a long line of received data stays on one line; the logs wrap theirs.
const TextBox::Options kData{.multiLine = true, .wordWrap = false};
// The flag picks the length as well as the alignment: true gives a centred box of 5 characters, as
// for the connection count, and false one of 15, the length of the longest dotted IPv4 address,
// such as 255.255.255.255.
TextBox::Options readOnlyInfo(bool centred)
{
    return {.centred = centred, .readOnly = true, .tabStop = false, .maxLength = centred ? 5 : 15};
}

}  // namespace

// Fills the three control structs tab by tab, containers before their contents, since a control
// needs its container's widget as parent. The keyboard numbers run through the whole window: 0 to
// 34 for the tab bar and the first tab, 35 to 46 for the second, 47 to 62 for the third. The name
// strings matter beyond this function: nameControls() looks controls up by them and silently skips
// one that it cannot find.
void RS232::buildControls()
{
    // The builder lives only for this call; the controls outlive it, with the window as their
    // owner.
    ControlBuilder b(this);
    serial::SerialControls& ser = m_serialControls;
    net::ClientControls& cli = m_clientControls;
    net::ServerControls& srv = m_serverControls;
    m_SSTab1 = new forms::TabControl(QStringLiteral("SSTab1"), this,
                                     {QStringLiteral("RS-232"), QStringLiteral("Cliente TCP/IP"),
                                      QStringLiteral("Servidor TCP/IP")},
                                     this);
    // At 96 dpi a pixel is 15 twips, so this is 669 by 493 pixels. Form_Resize() later sets both
    // sizes from the window's outer size.
    m_SSTab1->move(120, 180, 10035, 7395);
    b.addOrder(0, m_SSTab1->tabBar());
    QWidget* tab0 = m_SSTab1->page(0);
    QWidget* tab1 = m_SSTab1->page(1);
    QWidget* tab2 = m_SSTab1->page(2);

    // Tab 0: the serial terminal.
    ser.Frame1 = b.frame("Frame1", tab0, {300, 420, 5655, 1875}, 12);
    // Positions inside a frame count from the frame's corner, not the page's: Text3 at 1170, 255
    // in a frame at 300, 420 lies at 1470, 675 on the page.
    QWidget* f1 = ser.Frame1->widget();
    ser.Label1 = b.label("Label1", f1, "Puerto", {180, 300, 480, 195}, 23, kTahoma, kAutoSize);
    ser.Text3 = b.textBox("Text3", f1, "1", {1170, 255, 480, 300}, 13, kTahoma9Bold, limited(3));
    ser.CmdAbrir = b.button("CmdAbrir", f1, "Abrir", {2430, 180, 1020, 375}, 14, true);
    ser.Label8 = b.label("Label8", f1, "Baudios", {180, 750, 555, 195}, 28, kTahoma, kAutoSize);
    // The drop-down lists start with an empty text and the editable boxes with their own names;
    // neither is one of the items. The selections are made on the first activation.
    ser.cbBaudios = b.comboBox("cbBaudios", f1, ComboBox::Style::DropDownList,
                               {"150", "300", "600", "1200", "2400", "4800", "9600", "19200",
                                "38400", "57600", "115200"},
                               "", {1170, 705, 1170, 315}, 19);
    // Without autoSize the label keeps its design width: it ends at 2595 + 1080 = 3675, just short
    // of cbTerm at 3720.
    ser.Label4 = b.label("Label4", f1, "Terminador", {2595, 750, 1080, 195}, 26, kTahoma);
    ser.cbTerm = b.comboBox("cbTerm", f1, ComboBox::Style::Editable, {"10", "13"}, "cbTerm",
                            {3720, 705, 750, 315}, 22);
    ser.Check1 = b.checkBox("Check1", f1, "Rts", {4800, 750, 750, 240}, 16);
    ser.Label2 = b.label("Label2", f1, "Parámetros", {180, 1110, 825, 195}, 24, kTahoma, kAutoSize);
    // Each item gives parity, data bits and stop bits: N,8,1 is no parity, eight data bits and one
    // stop bit.
    ser.cbParam = b.comboBox("cbParam", f1, ComboBox::Style::Editable,
                             {"N,8,1", "N,8,2", "N,7,1", "N,7,2", "E,8,1", "E,7,1", "E,7,2",
                              "S,7,1", "O,7,1"},
                             "cbParam", {1170, 1065, 1170, 315}, 21);
    ser.Label3 = b.label("Label3", f1, "Nivel", {2595, 1110, 1080, 195}, 25, kTahoma);
    ser.txtNivel =
        b.textBox("txtNivel", f1, "1", {3720, 1080, 720, 300}, 15, kTahomaBold, kCentredFree);
    ser.Check2 = b.checkBox("Check2", f1, "Dtr", {4800, 1050, 750, 240}, 17);
    ser.Label9 = b.label("Label9", f1, "Protocolo", {180, 1470, 1050, 195}, 29, kTahoma);
    // The leading digit of each item equals its position in the list, counted from 0, so a new
    // item belongs at the end to keep the two in step.
    ser.cbProto = b.comboBox("cbProto", f1, ComboBox::Style::DropDownList,
                             {"0 None", "1 Xon/Xoff", "2 Rts/Cts", "3 Both"}, "",
                             {1170, 1425, 1170, 315}, 20);
    ser.Label5 = b.label("Label5", f1, "Buffer", {2595, 1470, 1080, 195}, 27, kTahoma);
    ser.Buff = b.textBox("Buff", f1, "1024", {3720, 1440, 720, 300}, 18, kTahomaBold, limited(5));

    // Starts disabled, as do CmdEnviar, CmdLeer, CmdHexa and CmdGuardar, while CmdAbrir and
    // CmdImprimir can be used at once. Being disabled does not take a button out of the focus
    // chain.
    ser.CmdCerrar = b.button("CmdCerrar", tab0, "Cerrar", {6120, 600, 1020, 375}, 1, false);
    ser.Label7 = b.label("Label7", tab0, "Comando", {6120, 1200, 3495, 195}, 34, kTahoma, kCentred);
    ser.txtComando =
        b.textBox("txtComando", tab0, "", {6120, 1440, 3555, 300}, 32, kTahomaBold, kFree);
    ser.CmdEnviar = b.button("CmdEnviar", tab0, "Enviar", {8580, 1860, 1080, 360}, 31, false);
    // The log and Text2 end at 300 + 8145 = 8445, left of Frame2 at 8520. Form_Resize() keeps them
    // apart by giving both a width of the outer width less 2370 and moving Frame2 to the outer
    // width less 1980.
    ser.txtMsg = b.textBox("txtMsg", tab0, "", {300, 2400, 8145, 780}, 30, kLogFont, kLog);
    ser.Text2 = b.textBox("Text2", tab0, "", {300, 3255, 8145, 3810}, 33, kDataFont, kData);
    // A child hidden explicitly stays hidden when its window is shown, so Text2 needs its own call
    // to appear, and another to be enabled.
    ser.Text2->setVisible(false);
    ser.Text2->setEnabled(false);

    ser.Frame2 = b.frame("Frame2", tab0, {8520, 2310, 1215, 4770}, 2);
    // The controls below are children of Frame2, so they travel with it when Form_Resize() moves
    // the frame.
    QWidget* f2 = ser.Frame2->widget();
    ser.Label6 = b.label("Label6", f2, "Cts", {240, 180, 705, 195}, 8, kTahomaBold, kCentred);
    ser.Text7 = b.textBox("Text7", f2, "", {180, 420, 810, 300}, 6, kTahoma, kFree);
    ser.Label10 = b.label("Label10", f2, "Read", {180, 1020, 885, 195}, 11, kTahomaBold, kCentred);
    ser.lblMemLeido =
        b.label("lblMemLeido", f2, "", {135, 1290, 930, 300}, 10, kTahoma9Bold, kBordered);
    ser.CmdLeer = b.button("CmdLeer", f2, "Leer", {120, 1680, 960, 510}, 3, false);
    ser.lblLeido = b.label("lblLeido", f2, "", {135, 2280, 930, 300}, 9, kTahoma9Bold, kBordered);
    ser.CmdHexa = b.button("CmdHexa", f2, "ASCII", {120, 3180, 975, 375}, 4, false);
    ser.CmdImprimir = b.button("CmdImprimir", f2, "Print", {120, 3600, 975, 375}, 5, true);
    ser.CmdGuardar = b.button("CmdGuardar", f2, "Guardar", {120, 4020, 975, 375}, 7, false);

    // Tab 1: the TCP client.
    cli.Frame3 = b.frame("Frame3", tab1, {300, 420, 5655, 1875}, 39);
    QWidget* f3 = cli.Frame3->widget();
    cli.cmdIPConectar = b.button("cmdIPConectar", f3, "Conectar", {2430, 180, 1020, 375}, 42, true);
    cli.Label18 = b.label("Label18", f3, "IP Remota", {180, 840, 750, 195}, 41, kTahoma, kAutoSize);
    // Fifteen characters hold any dotted IPv4 address.
    cli.txtRemoteHost = b.textBox("txtRemoteHost", f3, "192.168.1.100", {1230, 795, 1875, 300}, 40,
                                  kTahoma9Bold, limited(15));
    cli.shpGo = b.shape("shpGo", f3, QColor(0, 255, 0), {3540, 750, 615, 375});
    cli.shpWait = b.shape("shpWait", f3, QColor(255, 255, 0), {4260, 750, 495, 375});
    cli.shpError = b.shape("shpError", f3, QColor(255, 0, 0), {4860, 750, 495, 375});
    // The three lights stand side by side and are all hidden before the window is first shown, so
    // none of them is lit at the start.
    for (forms::Shape* light : {cli.shpGo, cli.shpWait, cli.shpError})
        light->setVisible(false);
    cli.Label12 =
        b.label("Label12", f3, "TCP Remoto", {180, 1305, 885, 195}, 44, kTahoma, kAutoSize);
    cli.txtRemotePort =
        b.textBox("txtRemotePort", f3, "23", {1230, 1260, 735, 300}, 43, kTahoma9Bold, limited(5));

    // All three buttons of this tab start enabled, unlike those of the serial tab.
    cli.cmdIPCerrar = b.button("cmdIPCerrar", tab1, "Cerrar", {6120, 600, 1020, 375}, 35, true);
    cli.Label11 =
        b.label("Label11", tab1, "Mensaje", {6120, 1200, 3495, 195}, 38, kTahoma, kCentred);
    cli.txtIPEnviar =
        b.textBox("txtIPEnviar", tab1, "", {6120, 1440, 3555, 300}, 37, kTahomaBold, kFree);
    cli.cmdIPEnviar = b.button("cmdIPEnviar", tab1, "Enviar", {8580, 1860, 1080, 360}, 36, true);
    cli.txtIPMsg = b.textBox("txtIPMsg", tab1, "", {300, 2400, 9345, 780}, 46, kLogFont, kLog);
    cli.txtIPClient =
        b.textBox("txtIPClient", tab1, "", {300, 3255, 9345, 3810}, 45, kDataFont, kData);
    // Hidden like Text2, but left enabled.
    cli.txtIPClient->setVisible(false);

    // Tab 2: the TCP server.
    srv.Frame4 = b.frame("Frame4", tab2, {300, 420, 5655, 1875}, 48);
    QWidget* f4 = srv.Frame4->widget();
    srv.cmdEscuchar = b.button("cmdEscuchar", f4, "Escuchar", {3600, 240, 1020, 375}, 57, true);
    srv.Label16 = b.label("Label16", f4, "Host", {180, 390, 330, 195}, 56, kTahoma, kAutoSize);
    // This box and txtIPLocal stay empty until SSTab1_Click() fills them from Socket(0), which it
    // does each time it finds this tab selected.
    srv.txtHost =
        b.textBox("txtHost", f4, "", {1230, 390, 1875, 300}, 55, kTahoma9Bold, readOnlyInfo(false));
    srv.Label14 = b.label("Label14", f4, "IP Local", {180, 825, 555, 195}, 52, kTahoma, kAutoSize);
    srv.txtIPLocal = b.textBox("txtIPLocal", f4, "", {1230, 825, 1875, 300}, 50, kTahoma9Bold,
                               readOnlyInfo(false));
    srv.Label13 =
        b.label("Label13", f4, "TCP Local", {180, 1290, 690, 195}, 51, kTahoma, kAutoSize);
    srv.txtTCPLocal =
        b.textBox("txtTCPLocal", f4, "23", {1410, 1260, 735, 300}, 49, kTahoma9Bold, limited(5));
    srv.label20 =
        b.label("label20", f4, "Conexiones", {3180, 1290, 840, 195}, 58, kTahoma, kAutoSize);
    srv.txtConnections = b.textBox("txtConnections", f4, "0", {4200, 1290, 735, 300}, 59,
                                   kTahoma9Bold, readOnlyInfo(true));

    srv.Label15 = b.label("Label15", tab2, "Respuesta a Cliente", {6120, 1200, 3495, 195}, 54,
                          kTahoma, kCentred);
    srv.txtResponse =
        b.textBox("txtResponse", tab2, "", {6120, 1440, 3555, 300}, 53, kTahomaBold, kFree);
    srv.Label17 = b.label("Label17", tab2, "Socket", {6120, 1920, 735, 195}, 61, kTahoma);
    // Socket(0) is the listener and connections count from 1, so the initial 1 is the lowest index
    // that serves a client.
    srv.txtSocket =
        b.textBox("txtSocket", tab2, "1", {6720, 1890, 495, 300}, 62, kTahomaBold, limited(2));
    srv.cmdSrvEnviar = b.button("cmdSrvEnviar", tab2, "Enviar", {8580, 1860, 1080, 360}, 60, true);
    srv.txtServerMsg =
        b.textBox("txtServerMsg", tab2, "", {300, 2400, 9465, 4680}, 47, kLogFont, kLog);
    srv.Timer1 = new forms::Timer(QStringLiteral("Timer1"), false, 0, this);

    // Has to stay last: a control added after it would be missing from the focus chain.
    b.finish();
}

}  // namespace qv::app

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
const FontSpec kDataFont{"Fixedsys", 9, false};

const Label::Options kAutoSize{.autoSize = true};
const Label::Options kCentred{.centred = true};
const Label::Options kBordered{.centred = true, .border = true};

TextBox::Options limited(int maxLength, bool centred = true)
{
    return {.centred = centred, .maxLength = maxLength};
}
const TextBox::Options kFree{};
const TextBox::Options kCentredFree{.centred = true};
const TextBox::Options kLog{.multiLine = true, .wordWrap = true};
const TextBox::Options kData{.multiLine = true, .wordWrap = false};
TextBox::Options readOnlyInfo(bool centred)
{
    return {.centred = centred, .readOnly = true, .tabStop = false, .maxLength = centred ? 5 : 15};
}

}  // namespace

// clang-format off
void RS232::buildControls()
{
    ControlBuilder b(this);
    SSTab1 = new forms::TabControl(QStringLiteral("SSTab1"), this,
                                   {QStringLiteral("RS-232"), QStringLiteral("Cliente TCP/IP"),
                                    QStringLiteral("Servidor TCP/IP")},
                                   this);
    SSTab1->move(120, 180, 10035, 7395);
    b.addOrder(0, SSTab1->tabBar());
    QWidget* tab0 = SSTab1->page(0);
    QWidget* tab1 = SSTab1->page(1);
    QWidget* tab2 = SSTab1->page(2);

    // Tab 0: the serial terminal.
    Frame1 = b.frame("Frame1", tab0, {300, 420, 5655, 1875}, 12);
    QWidget* f1 = Frame1->widget();
    Label1 = b.label("Label1", f1, "Puerto", {180, 300, 480, 195}, 23, kTahoma, kAutoSize);
    Text3 = b.textBox("Text3", f1, "1", {1170, 255, 480, 300}, 13, kTahoma9Bold, limited(3));
    CmdAbrir = b.button("CmdAbrir", f1, "Abrir", {2430, 180, 1020, 375}, 14, true);
    Label8 = b.label("Label8", f1, "Baudios", {180, 750, 555, 195}, 28, kTahoma, kAutoSize);
    cbBaudios = b.comboBox("cbBaudios", f1, ComboBox::Style::DropDownList,
                           {"150", "300", "600", "1200", "2400", "4800", "9600", "19200",
                            "38400", "57600", "115200"},
                           "", {1170, 705, 1170, 315}, 19);
    Label4 = b.label("Label4", f1, "Terminador", {2595, 750, 1080, 195}, 26, kTahoma);
    cbTerm = b.comboBox("cbTerm", f1, ComboBox::Style::Editable, {"10", "13"}, "cbTerm",
                        {3720, 705, 750, 315}, 22);
    Check1 = b.checkBox("Check1", f1, "Rts", {4800, 750, 750, 240}, 16);
    Label2 = b.label("Label2", f1, "Parámetros", {180, 1110, 825, 195}, 24, kTahoma, kAutoSize);
    cbParam = b.comboBox("cbParam", f1, ComboBox::Style::Editable,
                         {"N,8,1", "N,8,2", "N,7,1", "N,7,2", "E,8,1", "E,7,1", "E,7,2",
                          "S,7,1", "O,7,1"},
                         "cbParam", {1170, 1065, 1170, 315}, 21);
    Label3 = b.label("Label3", f1, "Nivel", {2595, 1110, 1080, 195}, 25, kTahoma);
    txtNivel = b.textBox("txtNivel", f1, "1", {3720, 1080, 720, 300}, 15, kTahomaBold,
                         kCentredFree);
    Check2 = b.checkBox("Check2", f1, "Dtr", {4800, 1050, 750, 240}, 17);
    Label9 = b.label("Label9", f1, "Protocolo", {180, 1470, 1050, 195}, 29, kTahoma);
    cbProto = b.comboBox("cbProto", f1, ComboBox::Style::DropDownList,
                         {"0 None", "1 Xon/Xoff", "2 Rts/Cts", "3 Both"}, "",
                         {1170, 1425, 1170, 315}, 20);
    Label5 = b.label("Label5", f1, "Buffer", {2595, 1470, 1080, 195}, 27, kTahoma);
    Buff = b.textBox("Buff", f1, "1024", {3720, 1440, 720, 300}, 18, kTahomaBold, limited(5));

    CmdCerrar = b.button("CmdCerrar", tab0, "Cerrar", {6120, 600, 1020, 375}, 1, false);
    Label7 = b.label("Label7", tab0, "Comando", {6120, 1200, 3495, 195}, 34, kTahoma, kCentred);
    txtComando = b.textBox("txtComando", tab0, "", {6120, 1440, 3555, 300}, 32, kTahomaBold,
                           kFree);
    CmdEnviar = b.button("CmdEnviar", tab0, "Enviar", {8580, 1860, 1080, 360}, 31, false);
    txtMsg = b.textBox("txtMsg", tab0, "", {300, 2400, 8145, 780}, 30, kLogFont, kLog);
    Text2 = b.textBox("Text2", tab0, "", {300, 3255, 8145, 3810}, 33, kDataFont, kData);
    Text2->setVisible(false);
    Text2->setEnabled(false);

    Frame2 = b.frame("Frame2", tab0, {8520, 2310, 1215, 4770}, 2);
    QWidget* f2 = Frame2->widget();
    Label6 = b.label("Label6", f2, "Cts", {240, 180, 705, 195}, 8, kTahomaBold, kCentred);
    Text7 = b.textBox("Text7", f2, "", {180, 420, 810, 300}, 6, kTahoma, kFree);
    Label10 = b.label("Label10", f2, "Read", {180, 1020, 885, 195}, 11, kTahomaBold, kCentred);
    lblMemLeido = b.label("lblMemLeido", f2, "", {135, 1290, 930, 300}, 10, kTahoma9Bold,
                          kBordered);
    CmdLeer = b.button("CmdLeer", f2, "Leer", {120, 1680, 960, 510}, 3, false);
    lblLeido = b.label("lblLeido", f2, "", {135, 2280, 930, 300}, 9, kTahoma9Bold, kBordered);
    CmdHexa = b.button("CmdHexa", f2, "ASCII", {120, 3180, 975, 375}, 4, false);
    CmdImprimir = b.button("CmdImprimir", f2, "Print", {120, 3600, 975, 375}, 5, true);
    CmdGuardar = b.button("CmdGuardar", f2, "Guardar", {120, 4020, 975, 375}, 7, false);

    // Tab 1: the TCP client.
    Frame3 = b.frame("Frame3", tab1, {300, 420, 5655, 1875}, 39);
    QWidget* f3 = Frame3->widget();
    cmdIPConectar = b.button("cmdIPConectar", f3, "Conectar", {2430, 180, 1020, 375}, 42, true);
    Label18 = b.label("Label18", f3, "IP Remota", {180, 840, 750, 195}, 41, kTahoma, kAutoSize);
    txtRemoteHost = b.textBox("txtRemoteHost", f3, "192.168.1.100", {1230, 795, 1875, 300}, 40,
                              kTahoma9Bold, limited(15));
    shpGo = b.shape("shpGo", f3, QColor(0, 255, 0), {3540, 750, 615, 375});
    shpWait = b.shape("shpWait", f3, QColor(255, 255, 0), {4260, 750, 495, 375});
    shpError = b.shape("shpError", f3, QColor(255, 0, 0), {4860, 750, 495, 375});
    for (forms::Shape* light : {shpGo, shpWait, shpError})
        light->setVisible(false);
    Label12 = b.label("Label12", f3, "TCP Remoto", {180, 1305, 885, 195}, 44, kTahoma, kAutoSize);
    txtRemotePort = b.textBox("txtRemotePort", f3, "23", {1230, 1260, 735, 300}, 43,
                              kTahoma9Bold, limited(5));

    cmdIPCerrar = b.button("cmdIPCerrar", tab1, "Cerrar", {6120, 600, 1020, 375}, 35, true);
    Label11 = b.label("Label11", tab1, "Mensaje", {6120, 1200, 3495, 195}, 38, kTahoma, kCentred);
    txtIPEnviar = b.textBox("txtIPEnviar", tab1, "", {6120, 1440, 3555, 300}, 37, kTahomaBold,
                            kFree);
    cmdIPEnviar = b.button("cmdIPEnviar", tab1, "Enviar", {8580, 1860, 1080, 360}, 36, true);
    txtIPMsg = b.textBox("txtIPMsg", tab1, "", {300, 2400, 9345, 780}, 46, kLogFont, kLog);
    txtIPClient = b.textBox("txtIPClient", tab1, "", {300, 3255, 9345, 3810}, 45, kDataFont,
                            kData);
    txtIPClient->setVisible(false);

    // Tab 2: the TCP server.
    Frame4 = b.frame("Frame4", tab2, {300, 420, 5655, 1875}, 48);
    QWidget* f4 = Frame4->widget();
    cmdEscuchar = b.button("cmdEscuchar", f4, "Escuchar", {3600, 240, 1020, 375}, 57, true);
    Label16 = b.label("Label16", f4, "Host", {180, 390, 330, 195}, 56, kTahoma, kAutoSize);
    txtHost = b.textBox("txtHost", f4, "", {1230, 390, 1875, 300}, 55, kTahoma9Bold,
                        readOnlyInfo(false));
    Label14 = b.label("Label14", f4, "IP Local", {180, 825, 555, 195}, 52, kTahoma, kAutoSize);
    txtIPLocal = b.textBox("txtIPLocal", f4, "", {1230, 825, 1875, 300}, 50, kTahoma9Bold,
                           readOnlyInfo(false));
    Label13 = b.label("Label13", f4, "TCP Local", {180, 1290, 690, 195}, 51, kTahoma, kAutoSize);
    txtTCPLocal = b.textBox("txtTCPLocal", f4, "23", {1410, 1260, 735, 300}, 49, kTahoma9Bold,
                            limited(5));
    label20 = b.label("label20", f4, "Conexiones", {3180, 1290, 840, 195}, 58, kTahoma, kAutoSize);
    txtConnections = b.textBox("txtConnections", f4, "0", {4200, 1290, 735, 300}, 59,
                               kTahoma9Bold, readOnlyInfo(true));

    Label15 = b.label("Label15", tab2, "Respuesta a Cliente", {6120, 1200, 3495, 195}, 54, kTahoma,
                      kCentred);
    txtResponse = b.textBox("txtResponse", tab2, "", {6120, 1440, 3555, 300}, 53, kTahomaBold,
                            kFree);
    Label17 = b.label("Label17", tab2, "Socket", {6120, 1920, 735, 195}, 61, kTahoma);
    txtSocket = b.textBox("txtSocket", tab2, "1", {6720, 1890, 495, 300}, 62, kTahomaBold,
                          limited(2));
    cmdSrvEnviar = b.button("cmdSrvEnviar", tab2, "Enviar", {8580, 1860, 1080, 360}, 60, true);
    txtServerMsg = b.textBox("txtServerMsg", tab2, "", {300, 2400, 9465, 4680}, 47, kLogFont,
                             kLog);
    Timer1 = new forms::Timer(QStringLiteral("Timer1"), false, 0, this);

    b.finish();
}
// clang-format on

}  // namespace qv::app

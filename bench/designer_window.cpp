// A baseline of bench_startup: the program's window as Qt Designer's
// generated code (uic) would build it from a form of the same design: the
// same controls with the same geometry, fonts and design texts, made one by
// one in setupUi, shown and left to run. It loads no language file and
// connects no handlers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

namespace {

class Ui_RS232 {
public:
    QTabWidget* SSTab1;
    QWidget* tab0;
    QWidget* tab1;
    QWidget* tab2;
    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* Text3;
    QPushButton* CmdAbrir;
    QLabel* Label8;
    QComboBox* cbBaudios;
    QLabel* Label4;
    QComboBox* cbTerm;
    QCheckBox* Check1;
    QLabel* Label2;
    QComboBox* cbParam;
    QLabel* Label3;
    QLineEdit* txtNivel;
    QCheckBox* Check2;
    QLabel* Label9;
    QComboBox* cbProto;
    QLabel* Label5;
    QLineEdit* Buff;
    QPushButton* CmdCerrar;
    QLabel* Label7;
    QLineEdit* txtComando;
    QPushButton* CmdEnviar;
    QPlainTextEdit* txtMsg;
    QPlainTextEdit* Text2;
    QGroupBox* Frame2;
    QLabel* Label6;
    QLineEdit* Text7;
    QLabel* Label10;
    QLabel* lblMemLeido;
    QPushButton* CmdLeer;
    QLabel* lblLeido;
    QPushButton* CmdHexa;
    QPushButton* CmdImprimir;
    QPushButton* CmdGuardar;
    QGroupBox* Frame3;
    QPushButton* cmdIPConectar;
    QLabel* Label18;
    QLineEdit* txtRemoteHost;
    QFrame* shpGo;
    QFrame* shpWait;
    QFrame* shpError;
    QLabel* Label12;
    QLineEdit* txtRemotePort;
    QPushButton* cmdIPCerrar;
    QLabel* Label11;
    QLineEdit* txtIPEnviar;
    QPushButton* cmdIPEnviar;
    QPlainTextEdit* txtIPMsg;
    QPlainTextEdit* txtIPClient;
    QGroupBox* Frame4;
    QPushButton* cmdEscuchar;
    QLabel* Label16;
    QLineEdit* txtHost;
    QLabel* Label14;
    QLineEdit* txtIPLocal;
    QLabel* Label13;
    QLineEdit* txtTCPLocal;
    QLabel* label20;
    QLineEdit* txtConnections;
    QLabel* Label15;
    QLineEdit* txtResponse;
    QLabel* Label17;
    QLineEdit* txtSocket;
    QPushButton* cmdSrvEnviar;
    QPlainTextEdit* txtServerMsg;

    void setupUi(QWidget* RS232)
    {
        if (RS232->objectName().isEmpty())
            RS232->setObjectName(QString::fromUtf8("RS232"));
        RS232->resize(690, 525);
        SSTab1 = new QTabWidget(RS232);
        SSTab1->setObjectName(QString::fromUtf8("SSTab1"));
        SSTab1->setGeometry(QRect(8, 12, 669, 493));
        tab0 = new QWidget();
        tab0->setObjectName(QString::fromUtf8("tab0"));
        tab1 = new QWidget();
        tab1->setObjectName(QString::fromUtf8("tab1"));
        tab2 = new QWidget();
        tab2->setObjectName(QString::fromUtf8("tab2"));

        Frame1 = new QGroupBox(tab0);
        Frame1->setObjectName(QString::fromUtf8("Frame1"));
        Frame1->setGeometry(QRect(19, 4, 377, 125));

        Label1 = new QLabel(Frame1);
        Label1->setObjectName(QString::fromUtf8("Label1"));
        Label1->setGeometry(QRect(12, 20, 32, 13));
        QFont font0;
        font0.setFamilies({QString::fromUtf8("Tahoma")});
        font0.setPointSizeF(8.25);
        Label1->setFont(font0);
        Label1->setText(QString::fromUtf8("Puerto"));

        Text3 = new QLineEdit(Frame1);
        Text3->setObjectName(QString::fromUtf8("Text3"));
        Text3->setGeometry(QRect(78, 17, 32, 20));
        QFont font1;
        font1.setFamilies({QString::fromUtf8("Tahoma")});
        font1.setPointSizeF(9);
        font1.setBold(true);
        Text3->setFont(font1);
        Text3->setMaxLength(3);
        Text3->setAlignment(Qt::AlignCenter);
        Text3->setText(QString::fromUtf8("1"));

        CmdAbrir = new QPushButton(Frame1);
        CmdAbrir->setObjectName(QString::fromUtf8("CmdAbrir"));
        CmdAbrir->setGeometry(QRect(162, 12, 68, 25));
        QFont font2;
        font2.setFamilies({QString::fromUtf8("Tahoma")});
        font2.setPointSizeF(8.25);
        font2.setBold(true);
        CmdAbrir->setFont(font2);
        CmdAbrir->setText(QString::fromUtf8("Abrir"));

        Label8 = new QLabel(Frame1);
        Label8->setObjectName(QString::fromUtf8("Label8"));
        Label8->setGeometry(QRect(12, 50, 37, 13));
        Label8->setFont(font0);
        Label8->setText(QString::fromUtf8("Baudios"));

        cbBaudios = new QComboBox(Frame1);
        cbBaudios->setObjectName(QString::fromUtf8("cbBaudios"));
        cbBaudios->setGeometry(QRect(78, 47, 78, 21));
        cbBaudios->setFont(font2);
        cbBaudios->addItem(QString::fromUtf8("150"));
        cbBaudios->addItem(QString::fromUtf8("300"));
        cbBaudios->addItem(QString::fromUtf8("600"));
        cbBaudios->addItem(QString::fromUtf8("1200"));
        cbBaudios->addItem(QString::fromUtf8("2400"));
        cbBaudios->addItem(QString::fromUtf8("4800"));
        cbBaudios->addItem(QString::fromUtf8("9600"));
        cbBaudios->addItem(QString::fromUtf8("19200"));
        cbBaudios->addItem(QString::fromUtf8("38400"));
        cbBaudios->addItem(QString::fromUtf8("57600"));
        cbBaudios->addItem(QString::fromUtf8("115200"));

        Label4 = new QLabel(Frame1);
        Label4->setObjectName(QString::fromUtf8("Label4"));
        Label4->setGeometry(QRect(173, 50, 72, 13));
        Label4->setFont(font0);
        Label4->setText(QString::fromUtf8("Terminador"));

        cbTerm = new QComboBox(Frame1);
        cbTerm->setObjectName(QString::fromUtf8("cbTerm"));
        cbTerm->setGeometry(QRect(248, 47, 50, 21));
        cbTerm->setFont(font2);
        cbTerm->setEditable(true);
        cbTerm->addItem(QString::fromUtf8("10"));
        cbTerm->addItem(QString::fromUtf8("13"));

        Check1 = new QCheckBox(Frame1);
        Check1->setObjectName(QString::fromUtf8("Check1"));
        Check1->setGeometry(QRect(320, 50, 50, 16));
        Check1->setFont(font0);
        Check1->setText(QString::fromUtf8("Rts"));

        Label2 = new QLabel(Frame1);
        Label2->setObjectName(QString::fromUtf8("Label2"));
        Label2->setGeometry(QRect(12, 74, 55, 13));
        Label2->setFont(font0);
        Label2->setText(QString::fromUtf8("Parámetros"));

        cbParam = new QComboBox(Frame1);
        cbParam->setObjectName(QString::fromUtf8("cbParam"));
        cbParam->setGeometry(QRect(78, 71, 78, 21));
        cbParam->setFont(font2);
        cbParam->setEditable(true);
        cbParam->addItem(QString::fromUtf8("N,8,1"));
        cbParam->addItem(QString::fromUtf8("N,8,2"));
        cbParam->addItem(QString::fromUtf8("N,7,1"));
        cbParam->addItem(QString::fromUtf8("N,7,2"));
        cbParam->addItem(QString::fromUtf8("E,8,1"));
        cbParam->addItem(QString::fromUtf8("E,7,1"));
        cbParam->addItem(QString::fromUtf8("E,7,2"));
        cbParam->addItem(QString::fromUtf8("S,7,1"));
        cbParam->addItem(QString::fromUtf8("O,7,1"));

        Label3 = new QLabel(Frame1);
        Label3->setObjectName(QString::fromUtf8("Label3"));
        Label3->setGeometry(QRect(173, 74, 72, 13));
        Label3->setFont(font0);
        Label3->setText(QString::fromUtf8("Nivel"));

        txtNivel = new QLineEdit(Frame1);
        txtNivel->setObjectName(QString::fromUtf8("txtNivel"));
        txtNivel->setGeometry(QRect(248, 72, 48, 20));
        txtNivel->setFont(font2);
        txtNivel->setAlignment(Qt::AlignCenter);
        txtNivel->setText(QString::fromUtf8("1"));

        Check2 = new QCheckBox(Frame1);
        Check2->setObjectName(QString::fromUtf8("Check2"));
        Check2->setGeometry(QRect(320, 70, 50, 16));
        Check2->setFont(font0);
        Check2->setText(QString::fromUtf8("Dtr"));

        Label9 = new QLabel(Frame1);
        Label9->setObjectName(QString::fromUtf8("Label9"));
        Label9->setGeometry(QRect(12, 98, 70, 13));
        Label9->setFont(font0);
        Label9->setText(QString::fromUtf8("Protocolo"));

        cbProto = new QComboBox(Frame1);
        cbProto->setObjectName(QString::fromUtf8("cbProto"));
        cbProto->setGeometry(QRect(78, 95, 78, 21));
        cbProto->setFont(font2);
        cbProto->addItem(QString::fromUtf8("0 None"));
        cbProto->addItem(QString::fromUtf8("1 Xon/Xoff"));
        cbProto->addItem(QString::fromUtf8("2 Rts/Cts"));
        cbProto->addItem(QString::fromUtf8("3 Both"));

        Label5 = new QLabel(Frame1);
        Label5->setObjectName(QString::fromUtf8("Label5"));
        Label5->setGeometry(QRect(173, 98, 72, 13));
        Label5->setFont(font0);
        Label5->setText(QString::fromUtf8("Buffer"));

        Buff = new QLineEdit(Frame1);
        Buff->setObjectName(QString::fromUtf8("Buff"));
        Buff->setGeometry(QRect(248, 96, 48, 20));
        Buff->setFont(font2);
        Buff->setMaxLength(5);
        Buff->setAlignment(Qt::AlignCenter);
        Buff->setText(QString::fromUtf8("1024"));

        CmdCerrar = new QPushButton(tab0);
        CmdCerrar->setObjectName(QString::fromUtf8("CmdCerrar"));
        CmdCerrar->setGeometry(QRect(407, 16, 68, 25));
        CmdCerrar->setFont(font2);
        CmdCerrar->setEnabled(false);
        CmdCerrar->setText(QString::fromUtf8("Cerrar"));

        Label7 = new QLabel(tab0);
        Label7->setObjectName(QString::fromUtf8("Label7"));
        Label7->setGeometry(QRect(407, 56, 233, 13));
        Label7->setFont(font0);
        Label7->setAlignment(Qt::AlignCenter);
        Label7->setText(QString::fromUtf8("Comando"));

        txtComando = new QLineEdit(tab0);
        txtComando->setObjectName(QString::fromUtf8("txtComando"));
        txtComando->setGeometry(QRect(407, 72, 237, 20));
        txtComando->setFont(font2);

        CmdEnviar = new QPushButton(tab0);
        CmdEnviar->setObjectName(QString::fromUtf8("CmdEnviar"));
        CmdEnviar->setGeometry(QRect(571, 100, 72, 24));
        CmdEnviar->setFont(font2);
        CmdEnviar->setEnabled(false);
        CmdEnviar->setText(QString::fromUtf8("Enviar"));

        txtMsg = new QPlainTextEdit(tab0);
        txtMsg->setObjectName(QString::fromUtf8("txtMsg"));
        txtMsg->setGeometry(QRect(19, 136, 543, 52));
        QFont font3;
        font3.setFamilies({QString::fromUtf8("Tahoma")});
        font3.setPointSizeF(6.75);
        txtMsg->setFont(font3);
        txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

        Text2 = new QPlainTextEdit(tab0);
        Text2->setObjectName(QString::fromUtf8("Text2"));
        Text2->setGeometry(QRect(19, 193, 543, 254));
        QFont font4;
        font4.setFamilies({QString::fromUtf8("Fixedsys")});
        font4.setPointSizeF(9);
        Text2->setFont(font4);
        Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Text2->setLineWrapMode(QPlainTextEdit::NoWrap);
        Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Text2->setVisible(false);
        Text2->setEnabled(false);

        Frame2 = new QGroupBox(tab0);
        Frame2->setObjectName(QString::fromUtf8("Frame2"));
        Frame2->setGeometry(QRect(567, 130, 81, 318));

        Label6 = new QLabel(Frame2);
        Label6->setObjectName(QString::fromUtf8("Label6"));
        Label6->setGeometry(QRect(16, 12, 47, 13));
        Label6->setFont(font2);
        Label6->setAlignment(Qt::AlignCenter);
        Label6->setText(QString::fromUtf8("Cts"));

        Text7 = new QLineEdit(Frame2);
        Text7->setObjectName(QString::fromUtf8("Text7"));
        Text7->setGeometry(QRect(12, 28, 54, 20));
        Text7->setFont(font0);

        Label10 = new QLabel(Frame2);
        Label10->setObjectName(QString::fromUtf8("Label10"));
        Label10->setGeometry(QRect(12, 68, 59, 13));
        Label10->setFont(font2);
        Label10->setAlignment(Qt::AlignCenter);
        Label10->setText(QString::fromUtf8("Read"));

        lblMemLeido = new QLabel(Frame2);
        lblMemLeido->setObjectName(QString::fromUtf8("lblMemLeido"));
        lblMemLeido->setGeometry(QRect(9, 86, 62, 20));
        lblMemLeido->setFont(font1);
        lblMemLeido->setAlignment(Qt::AlignCenter);
        lblMemLeido->setFrameShape(QFrame::Box);
        lblMemLeido->setText(QString::fromUtf8(""));

        CmdLeer = new QPushButton(Frame2);
        CmdLeer->setObjectName(QString::fromUtf8("CmdLeer"));
        CmdLeer->setGeometry(QRect(8, 112, 64, 34));
        CmdLeer->setFont(font2);
        CmdLeer->setEnabled(false);
        CmdLeer->setText(QString::fromUtf8("Leer"));

        lblLeido = new QLabel(Frame2);
        lblLeido->setObjectName(QString::fromUtf8("lblLeido"));
        lblLeido->setGeometry(QRect(9, 152, 62, 20));
        lblLeido->setFont(font1);
        lblLeido->setAlignment(Qt::AlignCenter);
        lblLeido->setFrameShape(QFrame::Box);
        lblLeido->setText(QString::fromUtf8(""));

        CmdHexa = new QPushButton(Frame2);
        CmdHexa->setObjectName(QString::fromUtf8("CmdHexa"));
        CmdHexa->setGeometry(QRect(8, 212, 65, 25));
        CmdHexa->setFont(font2);
        CmdHexa->setEnabled(false);
        CmdHexa->setText(QString::fromUtf8("ASCII"));

        CmdImprimir = new QPushButton(Frame2);
        CmdImprimir->setObjectName(QString::fromUtf8("CmdImprimir"));
        CmdImprimir->setGeometry(QRect(8, 240, 65, 25));
        CmdImprimir->setFont(font2);
        CmdImprimir->setText(QString::fromUtf8("Print"));

        CmdGuardar = new QPushButton(Frame2);
        CmdGuardar->setObjectName(QString::fromUtf8("CmdGuardar"));
        CmdGuardar->setGeometry(QRect(8, 268, 65, 25));
        CmdGuardar->setFont(font2);
        CmdGuardar->setEnabled(false);
        CmdGuardar->setText(QString::fromUtf8("Guardar"));

        Frame3 = new QGroupBox(tab1);
        Frame3->setObjectName(QString::fromUtf8("Frame3"));
        Frame3->setGeometry(QRect(19, 4, 377, 125));

        cmdIPConectar = new QPushButton(Frame3);
        cmdIPConectar->setObjectName(QString::fromUtf8("cmdIPConectar"));
        cmdIPConectar->setGeometry(QRect(162, 12, 68, 25));
        cmdIPConectar->setFont(font2);
        cmdIPConectar->setText(QString::fromUtf8("Conectar"));

        Label18 = new QLabel(Frame3);
        Label18->setObjectName(QString::fromUtf8("Label18"));
        Label18->setGeometry(QRect(12, 56, 50, 13));
        Label18->setFont(font0);
        Label18->setText(QString::fromUtf8("IP Remota"));

        txtRemoteHost = new QLineEdit(Frame3);
        txtRemoteHost->setObjectName(QString::fromUtf8("txtRemoteHost"));
        txtRemoteHost->setGeometry(QRect(82, 53, 125, 20));
        txtRemoteHost->setFont(font1);
        txtRemoteHost->setMaxLength(15);
        txtRemoteHost->setAlignment(Qt::AlignCenter);
        txtRemoteHost->setText(QString::fromUtf8("192.168.1.100"));

        shpGo = new QFrame(Frame3);
        shpGo->setObjectName(QString::fromUtf8("shpGo"));
        shpGo->setGeometry(QRect(236, 50, 41, 25));
        shpGo->setStyleSheet(QString::fromUtf8("background-color: rgb(0, 255, 0);"));
        shpGo->setVisible(false);

        shpWait = new QFrame(Frame3);
        shpWait->setObjectName(QString::fromUtf8("shpWait"));
        shpWait->setGeometry(QRect(284, 50, 33, 25));
        shpWait->setStyleSheet(QString::fromUtf8("background-color: rgb(255, 255, 0);"));
        shpWait->setVisible(false);

        shpError = new QFrame(Frame3);
        shpError->setObjectName(QString::fromUtf8("shpError"));
        shpError->setGeometry(QRect(324, 50, 33, 25));
        shpError->setStyleSheet(QString::fromUtf8("background-color: rgb(255, 0, 0);"));
        shpError->setVisible(false);

        Label12 = new QLabel(Frame3);
        Label12->setObjectName(QString::fromUtf8("Label12"));
        Label12->setGeometry(QRect(12, 87, 59, 13));
        Label12->setFont(font0);
        Label12->setText(QString::fromUtf8("TCP Remoto"));

        txtRemotePort = new QLineEdit(Frame3);
        txtRemotePort->setObjectName(QString::fromUtf8("txtRemotePort"));
        txtRemotePort->setGeometry(QRect(82, 84, 49, 20));
        txtRemotePort->setFont(font1);
        txtRemotePort->setMaxLength(5);
        txtRemotePort->setAlignment(Qt::AlignCenter);
        txtRemotePort->setText(QString::fromUtf8("23"));

        cmdIPCerrar = new QPushButton(tab1);
        cmdIPCerrar->setObjectName(QString::fromUtf8("cmdIPCerrar"));
        cmdIPCerrar->setGeometry(QRect(407, 16, 68, 25));
        cmdIPCerrar->setFont(font2);
        cmdIPCerrar->setText(QString::fromUtf8("Cerrar"));

        Label11 = new QLabel(tab1);
        Label11->setObjectName(QString::fromUtf8("Label11"));
        Label11->setGeometry(QRect(407, 56, 233, 13));
        Label11->setFont(font0);
        Label11->setAlignment(Qt::AlignCenter);
        Label11->setText(QString::fromUtf8("Mensaje"));

        txtIPEnviar = new QLineEdit(tab1);
        txtIPEnviar->setObjectName(QString::fromUtf8("txtIPEnviar"));
        txtIPEnviar->setGeometry(QRect(407, 72, 237, 20));
        txtIPEnviar->setFont(font2);

        cmdIPEnviar = new QPushButton(tab1);
        cmdIPEnviar->setObjectName(QString::fromUtf8("cmdIPEnviar"));
        cmdIPEnviar->setGeometry(QRect(571, 100, 72, 24));
        cmdIPEnviar->setFont(font2);
        cmdIPEnviar->setText(QString::fromUtf8("Enviar"));

        txtIPMsg = new QPlainTextEdit(tab1);
        txtIPMsg->setObjectName(QString::fromUtf8("txtIPMsg"));
        txtIPMsg->setGeometry(QRect(19, 136, 623, 52));
        txtIPMsg->setFont(font3);
        txtIPMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

        txtIPClient = new QPlainTextEdit(tab1);
        txtIPClient->setObjectName(QString::fromUtf8("txtIPClient"));
        txtIPClient->setGeometry(QRect(19, 193, 623, 254));
        txtIPClient->setFont(font4);
        txtIPClient->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtIPClient->setLineWrapMode(QPlainTextEdit::NoWrap);
        txtIPClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtIPClient->setVisible(false);

        Frame4 = new QGroupBox(tab2);
        Frame4->setObjectName(QString::fromUtf8("Frame4"));
        Frame4->setGeometry(QRect(19, 4, 377, 125));

        cmdEscuchar = new QPushButton(Frame4);
        cmdEscuchar->setObjectName(QString::fromUtf8("cmdEscuchar"));
        cmdEscuchar->setGeometry(QRect(240, 16, 68, 25));
        cmdEscuchar->setFont(font2);
        cmdEscuchar->setText(QString::fromUtf8("Escuchar"));

        Label16 = new QLabel(Frame4);
        Label16->setObjectName(QString::fromUtf8("Label16"));
        Label16->setGeometry(QRect(12, 26, 22, 13));
        Label16->setFont(font0);
        Label16->setText(QString::fromUtf8("Host"));

        txtHost = new QLineEdit(Frame4);
        txtHost->setObjectName(QString::fromUtf8("txtHost"));
        txtHost->setGeometry(QRect(82, 26, 125, 20));
        txtHost->setFont(font1);
        txtHost->setReadOnly(true);

        Label14 = new QLabel(Frame4);
        Label14->setObjectName(QString::fromUtf8("Label14"));
        Label14->setGeometry(QRect(12, 55, 37, 13));
        Label14->setFont(font0);
        Label14->setText(QString::fromUtf8("IP Local"));

        txtIPLocal = new QLineEdit(Frame4);
        txtIPLocal->setObjectName(QString::fromUtf8("txtIPLocal"));
        txtIPLocal->setGeometry(QRect(82, 55, 125, 20));
        txtIPLocal->setFont(font1);
        txtIPLocal->setReadOnly(true);

        Label13 = new QLabel(Frame4);
        Label13->setObjectName(QString::fromUtf8("Label13"));
        Label13->setGeometry(QRect(12, 86, 46, 13));
        Label13->setFont(font0);
        Label13->setText(QString::fromUtf8("TCP Local"));

        txtTCPLocal = new QLineEdit(Frame4);
        txtTCPLocal->setObjectName(QString::fromUtf8("txtTCPLocal"));
        txtTCPLocal->setGeometry(QRect(94, 84, 49, 20));
        txtTCPLocal->setFont(font1);
        txtTCPLocal->setMaxLength(5);
        txtTCPLocal->setAlignment(Qt::AlignCenter);
        txtTCPLocal->setText(QString::fromUtf8("23"));

        label20 = new QLabel(Frame4);
        label20->setObjectName(QString::fromUtf8("label20"));
        label20->setGeometry(QRect(212, 86, 56, 13));
        label20->setFont(font0);
        label20->setText(QString::fromUtf8("Conexiones"));

        txtConnections = new QLineEdit(Frame4);
        txtConnections->setObjectName(QString::fromUtf8("txtConnections"));
        txtConnections->setGeometry(QRect(280, 86, 49, 20));
        txtConnections->setFont(font1);
        txtConnections->setAlignment(Qt::AlignCenter);
        txtConnections->setReadOnly(true);
        txtConnections->setText(QString::fromUtf8("0"));

        Label15 = new QLabel(tab2);
        Label15->setObjectName(QString::fromUtf8("Label15"));
        Label15->setGeometry(QRect(407, 56, 233, 13));
        Label15->setFont(font0);
        Label15->setAlignment(Qt::AlignCenter);
        Label15->setText(QString::fromUtf8("Respuesta a Cliente"));

        txtResponse = new QLineEdit(tab2);
        txtResponse->setObjectName(QString::fromUtf8("txtResponse"));
        txtResponse->setGeometry(QRect(407, 72, 237, 20));
        txtResponse->setFont(font2);

        Label17 = new QLabel(tab2);
        Label17->setObjectName(QString::fromUtf8("Label17"));
        Label17->setGeometry(QRect(407, 104, 49, 13));
        Label17->setFont(font0);
        Label17->setText(QString::fromUtf8("Socket"));

        txtSocket = new QLineEdit(tab2);
        txtSocket->setObjectName(QString::fromUtf8("txtSocket"));
        txtSocket->setGeometry(QRect(447, 102, 33, 20));
        txtSocket->setFont(font2);
        txtSocket->setMaxLength(2);
        txtSocket->setAlignment(Qt::AlignCenter);
        txtSocket->setText(QString::fromUtf8("1"));

        cmdSrvEnviar = new QPushButton(tab2);
        cmdSrvEnviar->setObjectName(QString::fromUtf8("cmdSrvEnviar"));
        cmdSrvEnviar->setGeometry(QRect(571, 100, 72, 24));
        cmdSrvEnviar->setFont(font2);
        cmdSrvEnviar->setText(QString::fromUtf8("Enviar"));

        txtServerMsg = new QPlainTextEdit(tab2);
        txtServerMsg->setObjectName(QString::fromUtf8("txtServerMsg"));
        txtServerMsg->setGeometry(QRect(19, 136, 631, 312));
        txtServerMsg->setFont(font3);
        txtServerMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

        SSTab1->addTab(tab0, QString::fromUtf8("RS-232"));
        SSTab1->addTab(tab1, QString::fromUtf8("Cliente TCP/IP"));
        SSTab1->addTab(tab2, QString::fromUtf8("Servidor TCP/IP"));
        SSTab1->setCurrentIndex(0);
        RS232->setWindowTitle(QString::fromUtf8("Designer window"));
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    Ui_RS232 ui;
    ui.setupUi(&window);
    window.show();
    return application.exec();
}

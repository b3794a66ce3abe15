#include "app/main_window.h"

#include "common/pages.h"
#include "forms/help_viewer.h"
#include "forms/text_box.h"
#include "forms/twips.h"
#include "net/socket/local_host.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace qv;
using qv::app::RS232;

namespace {

// The window, built in a program folder of its own.
struct Program : test::ProgramFolder {
    std::unique_ptr<RS232> window;

    explicit Program(const QString& languageFile = test::numberedLanguageSource())
        : ProgramFolder(languageFile), window(std::make_unique<RS232>(services()))
    {}

    bool start()
    {
        if (!window->Form_Load())
            return false;
        window->Form_Activate();
        return true;
    }

    template <class W = QWidget>
    W* widget(const char* name) const
    {
        return window->findChild<W*>(QString::fromLatin1(name));
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void fullDiskIsToldInTheTabsLog_data();
    void fullDiskIsToldInTheTabsLog();
    void everyControlIsNamedAndPlaced_data();
    void everyControlIsNamedAndPlaced();
    void designState();
    void keyboardOrderFollowsOrderNumbers();
    void loadNamesHelpFileAndLoadsLanguage();
    void helpKey_data();
    void helpKey();
    void winHelpViewerRule_data();
    void winHelpViewerRule();
    void loadFailureEndsBeforeTheWindow_data();
    void loadFailureEndsBeforeTheWindow();
    void activationTexts_data();
    void activationTexts();
    void activationTooltipsSelectionsAndTitle();
    void emptyLanguageColumn();
    void activationRunsOnceWhenShown();
    void resize_data();
    void resize();
    void minimizedWindowIsLeftAlone();
    void tabChangeFillsHostAndAddress();
    void onlyCurrentTabIsVisible();
};

// clang-format off
void MainWindowTest::everyControlIsNamedAndPlaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips");
    // A row per container kind: on a tab page, inside a frame, the frames.
    QTest::newRow("Frame1") << "Frame1" << "SSTab1_tab0" << QRect(300, 420, 5655, 1875);
    QTest::newRow("Text3") << "Text3" << "Frame1" << QRect(1170, 255, 480, 300);
    QTest::newRow("cbProto") << "cbProto" << "Frame1" << QRect(1170, 1425, 1170, 315);
    QTest::newRow("CmdCerrar") << "CmdCerrar" << "SSTab1_tab0" << QRect(6120, 600, 1020, 375);
    QTest::newRow("Text2") << "Text2" << "SSTab1_tab0" << QRect(300, 3255, 8145, 3810);
    QTest::newRow("CmdGuardar") << "CmdGuardar" << "Frame2" << QRect(120, 4020, 975, 375);
    QTest::newRow("shpError") << "shpError" << "Frame3" << QRect(4860, 750, 495, 375);
    QTest::newRow("txtIPClient") << "txtIPClient" << "SSTab1_tab1" << QRect(300, 3255, 9345, 3810);
    QTest::newRow("txtConnections") << "txtConnections" << "Frame4" << QRect(4200, 1290, 735, 300);
    QTest::newRow("txtSocket") << "txtSocket" << "SSTab1_tab2" << QRect(6720, 1890, 495, 300);
    QTest::newRow("txtServerMsg") << "txtServerMsg" << "SSTab1_tab2" << QRect(300, 2400, 9465, 4680);
}
// clang-format on

void MainWindowTest::everyControlIsNamedAndPlaced()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    Program program;
    auto* control = program.window->findChild<forms::Control*>(name);
    QVERIFY(control);
    QCOMPARE(QRect(control->left(), control->top(), control->width(), control->height()), twips);
    QCOMPARE(control->widget()->parentWidget()->objectName(), container);
    QCOMPARE(control->widget()->geometry(),
             QRect(forms::twipsToPixels(twips.left()), forms::twipsToPixels(twips.top()),
                   forms::twipsToPixels(twips.width()), forms::twipsToPixels(twips.height())));

    static const char* const all[] =
        {"SSTab1",        "Frame1",        "Label1",      "Text3",         "CmdAbrir",
         "Label8",        "cbBaudios",     "Label2",      "cbParam",       "Label9",
         "cbProto",       "Label4",        "cbTerm",      "Label3",        "txtNivel",
         "Label5",        "Buff",          "Check1",      "Check2",        "CmdCerrar",
         "Label7",        "txtComando",    "CmdEnviar",   "txtMsg",        "Text2",
         "Frame2",        "Label6",        "Text7",       "Label10",       "lblMemLeido",
         "CmdLeer",       "lblLeido",      "CmdHexa",     "CmdImprimir",   "CmdGuardar",
         "Frame3",        "cmdIPConectar", "Label18",     "txtRemoteHost", "Label12",
         "txtRemotePort", "shpGo",         "shpWait",     "shpError",      "cmdIPCerrar",
         "Label11",       "txtIPEnviar",   "cmdIPEnviar", "txtIPMsg",      "txtIPClient",
         "Frame4",        "Label16",       "txtHost",     "Label14",       "txtIPLocal",
         "Label13",       "txtTCPLocal",   "cmdEscuchar", "label20",       "txtConnections",
         "Label15",       "txtResponse",   "Label17",     "txtSocket",     "cmdSrvEnviar",
         "txtServerMsg"};
    for (const char* each : all)
        QVERIFY2(program.widget(each), each);
}

void MainWindowTest::designState()
{
    Program program;
    RS232& w = *program.window;
    const serial::SerialControls& ser = w.serialControls();
    const net::ClientControls& cli = w.clientControls();
    const net::ServerControls& srv = w.serverControls();
    QCOMPARE(w.objectName(), QStringLiteral("RS232"));
    QCOMPARE(w.windowTitle(), QStringLiteral("RS-232"));
    QCOMPARE(w.size(), QSize(690, 525));
    // The icon comes drawn at the title bar's and the task bar's sizes.
    for (int size : {16, 32}) {
        const QImage icon = w.windowIcon().pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.pixelColor(size / 2, size / 2).alpha() > 0);
    }
    QCOMPARE(w.tabControl()->tab(), 0);
    QCOMPARE(w.tabControl()->tabCaption(2), QStringLiteral("Servidor TCP/IP"));
    QCOMPARE(ser.Label2->caption(), QStringLiteral("Parámetros"));
    QCOMPARE(srv.Label17->caption(), QStringLiteral("Socket"));
    QCOMPARE(ser.cbParam->text(), QStringLiteral("cbParam"));
    QCOMPARE(ser.cbTerm->text(), QStringLiteral("cbTerm"));
    QCOMPARE(ser.cbBaudios->listIndex(), -1);
    QCOMPARE(ser.cbBaudios->listCount(), 11);
    QCOMPARE(ser.cbBaudios->list(10), QStringLiteral("115200"));
    QCOMPARE(ser.cbParam->list(8), QStringLiteral("O,7,1"));
    QCOMPARE(ser.cbProto->list(3), QStringLiteral("3 Both"));
    QCOMPARE(ser.Text3->text(), QStringLiteral("1"));
    QCOMPARE(ser.Buff->text(), QStringLiteral("1024"));
    QCOMPARE(srv.txtConnections->text(), QStringLiteral("0"));

    const QList<forms::Control*> enabled{ser.CmdAbrir,      ser.CmdImprimir, ser.Frame1,
                                         cli.cmdIPConectar, cli.cmdIPCerrar, cli.cmdIPEnviar,
                                         srv.cmdEscuchar,   srv.cmdSrvEnviar};
    for (auto* c : enabled)
        QVERIFY2(c->enabled(), qPrintable(c->name()));
    const QList<forms::Control*> disabled{ser.CmdCerrar, ser.CmdEnviar,  ser.CmdLeer,
                                          ser.CmdHexa,   ser.CmdGuardar, ser.Text2};
    for (auto* c : disabled)
        QVERIFY2(!c->enabled(), qPrintable(c->name()));
    const QList<forms::Control*> hidden{ser.Text2, cli.txtIPClient, cli.shpGo, cli.shpWait,
                                        cli.shpError};
    for (auto* c : hidden)
        QVERIFY2(!c->visible(), qPrintable(c->name()));
    QVERIFY(!srv.Timer1->enabled());
    QCOMPARE(srv.Timer1->interval(), 0);
    QCOMPARE(cli.shpWait->fillColor(), QColor(255, 255, 0));

    QCOMPARE(ser.Text3->maxLength(), 3);
    QCOMPARE(srv.txtSocket->maxLength(), 2);
    QCOMPARE(cli.txtRemoteHost->maxLength(), 15);
    QCOMPARE(ser.txtNivel->maxLength(), 0);
    QVERIFY(program.widget<QLineEdit>("txtHost")->isReadOnly());
    QCOMPARE(program.widget("txtIPLocal")->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(program.widget<QLineEdit>("Text3")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QVERIFY(ser.txtMsg->multiLine() && ser.Text2->multiLine() && !ser.txtComando->multiLine());

    const QFont data = program.widget("Text2")->font();
    QVERIFY(QFontInfo(data).fixedPitch());
    QCOMPARE(data.pointSizeF(), 9.0);
    const QFont log = program.widget("txtMsg")->font();
    QCOMPARE(log.pointSizeF(), 6.75);
    QVERIFY(!log.bold());
    QVERIFY(program.widget("CmdAbrir")->font().bold());
    QCOMPARE(program.widget("Text3")->font().pointSizeF(), 9.0);
}

void MainWindowTest::keyboardOrderFollowsOrderNumbers()
{
    Program program;
    // Order numbers 1, 2 (a frame: its first control, 3), 3, 4, 5, 6, 7.
    const char* const chain[] = {"CmdCerrar",   "CmdLeer", "CmdHexa",
                                 "CmdImprimir", "Text7",   "CmdGuardar"};
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        QCOMPARE(program.widget(chain[i])->nextInFocusChain()->objectName(),
                 QString::fromLatin1(chain[i + 1]));
    }
    QCOMPARE(program.widget("SSTab1_tabs")->nextInFocusChain()->objectName(),
             QStringLiteral("CmdCerrar"));
}

void MainWindowTest::loadNamesHelpFileAndLoadsLanguage()
{
    Program program;
    QVERIFY(program.window->Form_Load());
    QCOMPARE(program.window->helpFile(),
             QDir::toNativeSeparators(program.dir.path() + QStringLiteral("/QRVN.HLP")));
    QCOMPARE(program.window->language().index, 2);
    QCOMPARE(program.ends, 0);
    QVERIFY(program.dialogs.msgCalls.isEmpty());
}

// Receives what the program hands to the desktop's viewer.
class Viewer : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

void MainWindowTest::helpKey_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("viewer");  // something takes the file to show it

    QTest::newRow("no help file") << false << true;
    QTest::newRow("no help file, no viewer") << false << false;
    QTest::newRow("a viewer") << true << true;
    QTest::newRow("no viewer") << true << false;
}

// F1 hands the help file to the system's viewer; a file the system cannot
// show is named in one message box; without the file F1 does nothing.
void MainWindowTest::helpKey()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, viewer);

    Program program;
    QVERIFY(program.start());
    program.window->show();
    QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
    const QString file = program.window->helpFile();
    if (fileExists) {
        QFile help(file);
        QVERIFY(help.open(QIODevice::WriteOnly));
    }
    // Where the system is known to have no viewer for Windows Help files
    // (Windows 10 and 11), it is not asked; elsewhere what takes the file is
    // the viewer. Without one, the offscreen platform opens nothing; a real
    // desktop (Wine, which reports itself as Windows 7 and has a viewer of
    // its own) would start its viewer.
    const bool shows = viewer && forms::mayShowWinHelp(file);
    Viewer taker;
    if (viewer)
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &taker, "open");
    else if (fileExists && forms::mayShowWinHelp(file) &&
             QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("this system's desktop would start its own viewer for Windows Help files");

    QTest::keyClick(program.window.get(), Qt::Key_F1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(taker.opened,
             fileExists && shows ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>{});
    if (fileExists && !shows) {
        QCOMPARE(program.dialogs.msgCalls.size(), 1);
        const auto& box = program.dialogs.msgCalls.constFirst();
        QCOMPARE(box.prompt, QStringLiteral("The help file %1 cannot be shown: this system has no "
                                            "viewer for Windows Help files.")
                                 .arg(QDir::toNativeSeparators(file)));
        QCOMPARE(box.icon, forms::MsgIcon::Exclamation);
        QCOMPARE(box.buttons, forms::MsgButtons::Ok);
    } else {
        QVERIFY(program.dialogs.msgCalls.isEmpty());
    }
}

// Whether the program registered for a WinHelp file can show it: anything
// but the system's own winhlp32.exe, and that one before Windows 10 only.
void MainWindowTest::winHelpViewerRule_data()
{
    QTest::addColumn<QString>("registered");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("usable");

    const QString system = QStringLiteral("C:\\Windows\\winhlp32.exe");
    QTest::newRow("none registered") << QString() << 10 << false;
    QTest::newRow("the system's, Windows 10") << system << 10 << false;
    QTest::newRow("the system's, Windows 11 (major version 10)") << system << 10 << false;
    QTest::newRow("the system's in its system folder")
        << QStringLiteral("c:\\windows\\System32\\WINHLP32.EXE") << 10 << false;
    QTest::newRow("the system's, Windows 7") << system << 6 << true;
    QTest::newRow("a copy elsewhere") << QStringLiteral("D:\\Tools\\winhlp32.exe") << 10 << true;
    QTest::newRow("another viewer") << QStringLiteral("C:\\Tools\\HelpViewer.exe") << 10 << true;
}

void MainWindowTest::winHelpViewerRule()
{
    QFETCH(QString, registered);
    QFETCH(int, version);
    QFETCH(bool, usable);

    QCOMPARE(forms::winHelpViewerUsable(registered,
                                        {QStringLiteral("C:\\Windows"),
                                         QStringLiteral("C:\\Windows\\system32")},
                                        version),
             usable);
}

// clang-format off
void MainWindowTest::loadFailureEndsBeforeTheWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QString() << "%1 must be Unicode";
    QString broken = test::numberedLanguageSource();
    broken.replace(QStringLiteral("\n3\n"), QStringLiteral("\n4\n"));
    QTest::newRow("block number") << broken << "QXLANG.IAU Incorrecto\n\n3 <> 4";
}
// clang-format on

void MainWindowTest::loadFailureEndsBeforeTheWindow()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    Program program(file);
    QVERIFY(!program.window->Form_Load());
    QCOMPARE(program.ends, 1);
    QCOMPARE(program.dialogs.msgCalls.size(), 1);
    const auto& box = program.dialogs.msgCalls[0];
    const QString path =
        QDir::toNativeSeparators(program.dir.path() + QStringLiteral("/IAu/QXLang.IAU"));
    QCOMPARE(box.prompt, message.contains(QLatin1String("%1")) ? message.arg(path) : message);
    QCOMPARE(box.icon, forms::MsgIcon::Critical);
    QCOMPARE(box.buttons, forms::MsgButtons::Ok);
    QCOMPARE(box.title, QStringLiteral("Quorvane RS-232"));
    QVERIFY(!program.window->isVisible());
}

// clang-format off
void MainWindowTest::activationTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    const QList<QPair<const char*, const char*>> rows{
        {"Label1", "72/01"}, {"Label2", "72/02"}, {"Label3", "72/03"}, {"Label4", "72/04"},
        {"Label5", "72/05"}, {"Label6", "72/06"}, {"Label7", "72/07"}, {"Label11", "72/07"},
        {"Label8", "72/08"}, {"Label9", "72/09"}, {"Label10", "72/20"}, {"Check1", "72/10"},
        {"Check2", "72/11"}, {"Label18", "72/24"}, {"Label12", "72/25"}, {"Label16", "72/26"},
        {"Label14", "72/27"}, {"Label13", "72/28"}, {"label20", "72/29"}, {"Label15", "72/30"},
        {"CmdAbrir", "73/00"}, {"CmdEnviar", "73/01"}, {"cmdIPEnviar", "73/01"},
        {"cmdSrvEnviar", "73/01"}, {"CmdLeer", "73/02"}, {"CmdCerrar", "73/03"},
        {"cmdIPCerrar", "73/03"}, {"CmdImprimir", "73/04"}, {"CmdHexa", "73/05"},
        {"CmdGuardar", "73/08"}, {"cmdIPConectar", "73/10"}, {"cmdEscuchar", "73/11"},
        {"Label17", nullptr}};
    for (const auto& [control, text] : rows)
        QTest::newRow(control) << control
                               << (text ? QString::fromLatin1(text) + QStringLiteral("/2")
                                        : QStringLiteral("Socket"));
}
// clang-format on

void MainWindowTest::activationTexts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    Program program;
    QVERIFY(program.start());
    QObject* c = program.window->findChild<forms::Control*>(control);
    QVERIFY(c);
    QString caption;
    if (auto* label = qobject_cast<forms::Label*>(c))
        caption = label->caption();
    else if (auto* button = qobject_cast<forms::CommandButton*>(c))
        caption = button->caption();
    else if (auto* check = qobject_cast<forms::CheckBox*>(c))
        caption = check->caption();
    QCOMPARE(caption, text);
}

void MainWindowTest::activationTooltipsSelectionsAndTitle()
{
    Program program;
    QVERIFY(program.start());
    RS232& w = *program.window;
    const serial::SerialControls& ser = w.serialControls();
    QCOMPARE(w.windowTitle(), QStringLiteral("72/00/2  v.2025.0"));
    for (int tab = 0; tab < 3; ++tab)
        QCOMPARE(w.tabControl()->tabCaption(tab), QStringLiteral("72/%1/2").arg(21 + tab));
    QCOMPARE(ser.cbBaudios->text(), QStringLiteral("9600"));
    QCOMPARE(ser.cbParam->text(), QStringLiteral("N,8,1"));
    QCOMPARE(ser.cbProto->text(), QStringLiteral("0 None"));
    QCOMPARE(ser.cbTerm->text(), QStringLiteral("10"));
    const QList<QPair<forms::Control*, QString>>
        tips{{ser.cbBaudios, "72/12/2"}, {ser.cbParam, "72/13/2"}, {ser.cbTerm, "72/14/2"},
             {ser.txtNivel, "72/15/2"},  {ser.Buff, "72/16/2"},    {ser.lblMemLeido, "72/17/2"},
             {ser.lblLeido, "72/18/2"},  {ser.CmdHexa, "72/19/2"}, {ser.cbProto, ""}};
    for (const auto& [control, tip] : tips)
        QCOMPARE(control->toolTipText(), tip);
    // Activation leaves enabled and visible states as designed.
    QVERIFY(!ser.CmdCerrar->enabled());
    QVERIFY(!ser.Text2->visible());
}

void MainWindowTest::emptyLanguageColumn()
{
    Program program(test::numberedLanguageSource(2, 0));
    QVERIFY(program.start());
    QCOMPARE(program.window->windowTitle(), QStringLiteral("  v.2025.0"));
    QCOMPARE(program.window->serialControls().CmdAbrir->caption(), QString());
    QCOMPARE(program.window->serverControls().Label17->caption(), QStringLiteral("Socket"));
}

void MainWindowTest::activationRunsOnceWhenShown()
{
    Program program;
    QVERIFY(program.window->Form_Load());
    program.window->show();
    QTRY_COMPARE(program.window->windowTitle(), QStringLiteral("72/00/2  v.2025.0"));
    program.window->serialControls().CmdEnviar->setCaption(QStringLiteral("73/01/2 3"));
    program.window->hide();
    program.window->show();
    QCoreApplication::processEvents();
    QCOMPARE(program.window->serialControls().CmdEnviar->caption(), QStringLiteral("73/01/2 3"));
}

// clang-format off
void MainWindowTest::resize_data()
{
    QTest::addColumn<QSize>("pixels"); // outer size the user drags to
    QTest::addColumn<QSize>("outer");  // outer size in twips after the handler
    QTest::newRow("design size") << QSize(690, 525) << QSize(10350, 7875);
    QTest::newRow("too small snaps back") << QSize(300, 200) << QSize(6555, 5400);
    QTest::newRow("exact minimum kept") << QSize(437, 360) << QSize(6555, 5400);
    QTest::newRow("narrow only") << QSize(400, 600) << QSize(6555, 9000);
    QTest::newRow("large") << QSize(1000, 800) << QSize(15000, 12000);
}
// clang-format on

void MainWindowTest::resize()
{
    QFETCH(QSize, pixels);
    QFETCH(QSize, outer);
    Program program;
    RS232& w = *program.window;
    const serial::SerialControls& ser = w.serialControls();
    const net::ClientControls& cli = w.clientControls();
    const net::ServerControls& srv = w.serverControls();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize border = w.frameGeometry().size() - w.size();
    w.resize(pixels - border);
    QTRY_COMPARE(QSize(w.outerWidth(), w.outerHeight()), outer);
    w.Form_Resize();
    const int W = outer.width();
    const int H = outer.height();
    QCOMPARE(w.tabControl()->width(), W - 450);
    QCOMPARE(w.tabControl()->height(), H - 900);
    QCOMPARE(ser.Frame2->left(), W - 1980);
    QCOMPARE(ser.txtMsg->width(), W - 2370);
    QCOMPARE(ser.Text2->width(), W - 2370);
    QCOMPARE(cli.txtIPMsg->width(), W - 1050);
    QCOMPARE(cli.txtIPClient->width(), W - 1050);
    QCOMPARE(srv.txtServerMsg->width(), W - 900);
    QCOMPARE(ser.Text2->height(), H - 4350);
    QCOMPARE(srv.txtServerMsg->height(), H - 3600);
    // Nothing else moves or changes size.
    QCOMPARE(ser.txtMsg->height(), 780);
    QCOMPARE(ser.Frame2->height(), 4770);
    QCOMPARE(ser.CmdCerrar->left(), 6120);
    QCOMPARE(ser.txtComando->width(), 3555);
    QCOMPARE(ser.Frame1->width(), 5655);
}

void MainWindowTest::minimizedWindowIsLeftAlone()
{
    Program program;
    RS232& w = *program.window;
    w.resize(300, 200);
    w.setWindowState(Qt::WindowMinimized);
    w.Form_Resize();
    QCOMPARE(w.size(), QSize(300, 200));
    QCOMPARE(w.tabControl()->width(), 10035);
}

void MainWindowTest::tabChangeFillsHostAndAddress()
{
    Program program;
    QVERIFY(program.start());
    RS232& w = *program.window;
    const net::ServerControls& srv = w.serverControls();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* bar = program.widget<QTabBar>("SSTab1_tabs");
    const auto choose = [bar](int tab) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    };

    choose(2);
    QCOMPARE(srv.txtHost->text(), QHostInfo::localHostName());
    QCOMPARE(srv.txtIPLocal->text(), net::localIP());
    QVERIFY(!srv.txtIPLocal->text().isEmpty());

    srv.txtHost->setText(QStringLiteral("a name much longer than fifteen"));
    choose(1);
    choose(0);
    QCOMPARE(srv.txtHost->text(), QStringLiteral("a name much longer than fifteen"));
    choose(2);
    QCOMPARE(srv.txtHost->text(), QHostInfo::localHostName());
}

void MainWindowTest::onlyCurrentTabIsVisible()
{
    Program program;
    QVERIFY(program.start());
    program.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
    QVERIFY(program.widget("CmdAbrir")->isVisible());
    QVERIFY(!program.widget("cmdIPConectar")->isVisible());
    QVERIFY(!program.widget("txtServerMsg")->isVisible());
    program.window->tabControl()->setTab(2);
    QVERIFY(!program.widget("CmdAbrir")->isVisible());
    QVERIFY(program.widget("txtServerMsg")->isVisible());
    QVERIFY(!program.widget("Text2")->isVisible());
}

void MainWindowTest::fullDiskIsToldInTheTabsLog_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("inFront");
    QTest::newRow("the server log") << "txtServerMsg"
                                    << "txtServerMsg" << true;
    QTest::newRow("the client's data") << "txtIPClient"
                                       << "txtIPMsg" << true;
    QTest::newRow("the serial data") << "Text2"
                                     << "txtMsg" << false;
}

// A box that grows while the disk takes no more gives up its oldest text,
// and its tab's log says so in one log line, on top.
void MainWindowTest::fullDiskIsToldInTheTabsLog()
{
    QFETCH(QString, box);
    QFETCH(QString, log);
    QFETCH(bool, inFront);
    Program program;
    RS232& w = *program.window;
    const std::map<QString, forms::TextBox*> boxes{{"txtServerMsg",
                                                    w.serverControls().txtServerMsg},
                                                   {"txtIPClient", w.clientControls().txtIPClient},
                                                   {"txtIPMsg", w.clientControls().txtIPMsg},
                                                   {"Text2", w.serialControls().Text2},
                                                   {"txtMsg", w.serialControls().txtMsg}};
    forms::TextBox& grows = *boxes.at(box);
    forms::TextBox& told = *boxes.at(log);
    PageBudget& budget = PageBudget::instance();
    QTemporaryDir folder;
    budget.setFolder(folder.path());
    budget.setLimit(std::size_t(1) << 20);
    budget.setDiskLimit(16 * 1024);
    QString line;
    for (int k = 0; k < 2000; ++k)
        line += QChar(u'a' + (k * 7919 + k / 26) % 26);
    line += QStringLiteral("\r\n");
    for (int i = 0; i < 2000; ++i) {
        const QString numbered = QString::number(i) + line;
        if (inFront)
            grows.prependText(numbered);
        else
            grows.appendText(numbered);
    }
    const QString notice = QStringLiteral("older lines dropped: the disk is full\r\n");
    QTRY_VERIFY(told.textMid(0, 200).contains(notice));
    QCOMPARE(told.textMid(0, 200).indexOf(notice) + notice.size(),
             told.textMid(0, 200).indexOf(u'\n') + 1);
    QVERIFY(grows.textLength() < 2000 * line.size());
    budget.setDiskLimit(-1);
    budget.setLimit(PageBudget::kDefaultLimit);
    budget.setFolder(QDir::tempPath());
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"

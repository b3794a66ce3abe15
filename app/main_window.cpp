#include "app/main_window.h"

#include "app/accessible_names.h"

#include "common/log_line.h"
#include "forms/dialogs.h"
#include "forms/events.h"
#include "forms/fonts.h"
#include "forms/help_viewer.h"
#include "forms/twips.h"
#include "serial/port/device_backend.h"
#include "serial/port/port_names.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QResizeEvent>
#include <QShortcut>
#include <QUrl>

namespace qv::app {

namespace {

// The activity logs' clock, unless the caller hands in one of its own.
const SystemClock kSystemClock{};

// The window icon at the sizes the title bar and task bar ask for, drawn
// ahead from icon.svg: loading the vector renderer at every start costs more
// than the two small images. They are read as PNG with Qt's own reader: a
// reader left to find the format itself first loads every image format plugin
// of the system (and the libraries they need) to ask each whether it reads
// the file.
QIcon makeWindowIcon()
{
    QIcon icon;
    for (int size : {16, 32}) {
        QImageReader reader(QStringLiteral(":/quorvane/icon-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

}  // namespace

RS232::RS232(forms::AppServices services, std::unique_ptr<serial::SerialBackend> serialBackend,
             QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    if (!m_services.clock)
        m_services.clock = &kSystemClock;
    setObjectName(QStringLiteral("RS232"));
    setWindowTitle(QStringLiteral("RS-232"));
    setWindowIcon(makeWindowIcon());
    setFont(forms::designFont({"MS Sans Serif", 8.25, true}));
    resize(forms::twipsToPixels(10350), forms::twipsToPixels(7875));
    buildControls();
    nameControls(*this);
    buildTabs(std::move(serialBackend));
    routeSerialEvents();
    routeClientEvents();
    routeServerEvents();
    routeWindowEvents();
}

RS232::~RS232()
{
    for (QObject* component :
         {static_cast<QObject*>(m_Comm1.get()), static_cast<QObject*>(m_Winsock1.get()),
          static_cast<QObject*>(m_Socket.get())})
        component->disconnect(this);
}

void RS232::dispatch(const char* handler, const std::function<void()>& body)
{
    forms::runHandler(*m_services.dialogs, objectName(), handler, body);
}

void RS232::buildTabs(std::unique_ptr<serial::SerialBackend> serialBackend)
{
    if (!serialBackend)
        serialBackend = serial::makeDeviceBackend();
    m_Comm1 = std::make_unique<serial::Comm>(
        std::move(serialBackend),
        [folder = m_services.programFolder](int port) {
            return serial::deviceForPort(folder, port);
        },
        this);
    m_Comm1->setObjectName(QStringLiteral("Comm1"));
    m_Winsock1 = std::make_unique<net::Socket>(m_socketContext, this);
    m_Winsock1->setObjectName(QStringLiteral("Winsock1"));
    m_Socket = std::make_unique<net::SocketArray>(m_socketContext, this);
    m_Socket->setObjectName(QStringLiteral("Socket"));

    m_serial = std::make_unique<serial::SerialTab>(m_serialControls, *m_Comm1, m_language,
                                                   m_services, *this);
    m_client =
        std::make_unique<net::ClientTab>(m_clientControls, *m_Winsock1, m_language, m_services);
    m_server = std::make_unique<net::ServerTab>(m_serverControls, *m_Socket, m_language, m_services,
                                                *this);
}

void RS232::tellDroppedText(forms::TextBox* box, forms::TextBox* log)
{
    connect(box, &forms::TextBox::olderTextDropped, log, [this, log](const QString& notice) {
        log->prependText(logLine(*m_services.clock, notice));
    });
}

void RS232::routeWindowEvents()
{
    for (forms::TextBox* box : {m_serialControls.txtMsg, m_serialControls.Text2})
        tellDroppedText(box, m_serialControls.txtMsg);
    for (forms::TextBox* box : {m_clientControls.txtIPMsg, m_clientControls.txtIPClient})
        tellDroppedText(box, m_clientControls.txtIPMsg);
    tellDroppedText(m_serverControls.txtServerMsg, m_serverControls.txtServerMsg);
    const Routes<RS232> on{*this, *this};
    on(m_SSTab1, &forms::TabControl::click, "SSTab1_Click", &RS232::SSTab1_Click);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &RS232::showHelp);
}

void RS232::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dispatch("Form_Resize", [this] { Form_Resize(); });
}

void RS232::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window becomes active once, when it is first shown; activation
    // runs after the first resize has laid the window out.
    if (!m_activated) {
        m_activated = true;
        QMetaObject::invokeMethod(
            this, [this] { dispatch("Form_Activate", [this] { Form_Activate(); }); },
            Qt::QueuedConnection);
    }
}

// F1: the help file in the system's viewer. A help file that the system
// cannot show is named in one message box; without a help file, F1 does
// nothing.
void RS232::showHelp()
{
    if (!QFile::exists(m_helpFile))
        return;
    if (forms::mayShowWinHelp(m_helpFile) &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile)))
        return;
    m_services.dialogs->msgBox(QStringLiteral("The help file %1 cannot be shown: this system has "
                                              "no viewer for Windows Help files.")
                                   .arg(QDir::toNativeSeparators(m_helpFile)),
                               forms::MsgButtons::Ok, forms::MsgIcon::Exclamation);
}

int RS232::outerWidth() const
{
    return forms::pixelsToTwips(frameGeometry().width());
}
int RS232::outerHeight() const
{
    return forms::pixelsToTwips(frameGeometry().height());
}

void RS232::setOuterWidth(int twips)
{
    const int border = frameGeometry().width() - width();
    resize(forms::twipsToPixels(twips) - border, height());
}

void RS232::setOuterHeight(int twips)
{
    const int border = frameGeometry().height() - height();
    resize(width(), forms::twipsToPixels(twips) - border);
}

}  // namespace qv::app

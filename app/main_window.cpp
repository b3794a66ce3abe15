#include "app/main_window.h"

#include "common/log_line.h"
#include "forms/dialogs.h"
#include "forms/events.h"
#include "forms/fonts.h"
#include "forms/twips.h"
#include "serial/port_names.h"
#include "serial/qt_backend.h"

#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QSvgRenderer>
#include <QUrl>

namespace qv::app {

namespace {

// The activity logs' clock, unless the caller hands in one of its own.
const SystemClock kSystemClock{};

QIcon makeWindowIcon()
{
    QSvgRenderer renderer(QStringLiteral(":/quorvane/icon.svg"));
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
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
    buildSerialTab(std::move(serialBackend));
    buildServerTab();
    wireEvents();
    buildClientTab();
}

RS232::~RS232()
{
    // No socket event may reach the server tab while the window comes down.
    Socket->disconnect(this);
}

void RS232::dispatch(const char* handler, const std::function<void()>& body)
{
    forms::runHandler(*m_services.dialogs, objectName(), handler, body);
}

void RS232::buildSerialTab(std::unique_ptr<serial::SerialBackend> backend)
{
    if (!backend)
        backend = std::make_unique<serial::QtSerialBackend>();
    Comm1 = new serial::Comm(
        std::move(backend),
        [folder = m_services.programFolder](int port) {
            return serial::deviceForPort(folder, port);
        },
        this);
    Comm1->setObjectName(QStringLiteral("Comm1"));
    const serial::SerialControls controls{
        .Frame1 = Frame1,
        .Text3 = Text3,
        .cbBaudios = cbBaudios,
        .cbParam = cbParam,
        .txtNivel = txtNivel,
        .Buff = Buff,
        .Check1 = Check1,
        .Check2 = Check2,
        .cbProto = cbProto,
        .cbTerm = cbTerm,
        .CmdAbrir = CmdAbrir,
        .CmdCerrar = CmdCerrar,
        .txtComando = txtComando,
        .CmdEnviar = CmdEnviar,
        .txtMsg = txtMsg,
        .Text2 = Text2,
        .Text7 = Text7,
        .lblMemLeido = lblMemLeido,
        .lblLeido = lblLeido,
        .CmdLeer = CmdLeer,
        .CmdHexa = CmdHexa,
        .CmdGuardar = CmdGuardar,
        .CmdImprimir = CmdImprimir,
    };
    m_serial = std::make_unique<serial::SerialTab>(controls, *Comm1, m_language, m_services, *this);
}

void RS232::wireEvents()
{
    connect(SSTab1, &forms::TabControl::click, this,
            [this](int previous) { dispatch("SSTab1_Click", [&] { SSTab1_Click(previous); }); });

    // The serial tab.
    serial::SerialTab* tab = m_serial.get();
    const auto onClick = [this, tab](forms::CommandButton* button, const char* handler,
                                     void (serial::SerialTab::*method)()) {
        connect(button, &forms::CommandButton::click, this,
                [this, tab, handler, method] { dispatch(handler, [&] { (tab->*method)(); }); });
    };
    onClick(CmdAbrir, "CmdAbrir_Click", &serial::SerialTab::CmdAbrir_Click);
    onClick(CmdCerrar, "CmdCerrar_Click", &serial::SerialTab::CmdCerrar_Click);
    onClick(CmdEnviar, "CmdEnviar_Click", &serial::SerialTab::CmdEnviar_Click);
    onClick(CmdLeer, "CmdLeer_Click", &serial::SerialTab::CmdLeer_Click);
    onClick(CmdHexa, "CmdHexa_Click", &serial::SerialTab::CmdHexa_Click);
    onClick(CmdGuardar, "CmdGuardar_Click", &serial::SerialTab::CmdGuardar_Click);
    onClick(CmdImprimir, "CmdImprimir_Click", &serial::SerialTab::CmdImprimir_Click);
    connect(txtComando, &forms::TextBox::change, this,
            [this, tab] { dispatch("txtComando_Change", [tab] { tab->txtComando_Change(); }); });
    connect(Comm1, &serial::Comm::OnComm, this,
            [this, tab] { dispatch("Comm1_OnComm", [tab] { tab->Comm1_OnComm(); }); });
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

void RS232::showHelp()
{
    if (QFile::exists(m_helpFile))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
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

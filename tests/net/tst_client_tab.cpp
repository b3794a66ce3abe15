#include "app/main_window.h"

#include "tests/support/checks.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_lookup.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

#include <memory>

using namespace qv;
using qv::app::RS232;
using qv::test::LoopbackPeer;

namespace {

constexpr int kWait = 5000;  // ms; generous, so a loaded machine does not fail the test

// The program in a temp folder with the numbered test language, loaded and
// activated, on its client tab; the controls are found by their names.
struct Client : test::ProgramFolder {
    std::unique_ptr<RS232> window;

    Client()
    {
        window = std::make_unique<RS232>(services());
        window->Form_Load();
        window->Form_Activate();
        window->tabControl()->setTab(1);
    }

    template <typename Control>
    Control* find(const char* name) const
    {
        auto* control = window->findChild<Control*>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    forms::TextBox* box(const char* name) const { return find<forms::TextBox>(name); }
    net::Socket& winsock() const { return *find<net::Socket>("Winsock1"); }

    // A click as the user makes it.
    void press(const char* name) const
    {
        static_cast<QAbstractButton*>(find<forms::CommandButton>(name)->widget())->click();
    }

    // The three lights as "go wait error", each 1 when shown.
    QString lights() const
    {
        return QStringLiteral("%1%2%3")
            .arg(int(find<forms::Shape>("shpGo")->visible()))
            .arg(int(find<forms::Shape>("shpWait")->visible()))
            .arg(int(find<forms::Shape>("shpError")->visible()));
    }

    // What the shown light says to a screen reader, through Qt's accessibility API.
    QString said() const
    {
        for (const char* name : {"shpGo", "shpWait", "shpError"}) {
            auto* light = find<forms::Shape>(name);
            if (light->visible())
                return QAccessible::queryAccessibleInterface(light->widget())
                    ->text(QAccessible::Name);
        }
        return QString();
    }

    QString log() const { return box("txtIPMsg")->text(); }
    QString received() const { return box("txtIPClient")->text(); }

    void connectTo(const QString& host, const QString& port)
    {
        box("txtRemoteHost")->setText(host);
        box("txtRemotePort")->setText(port);
        press("cmdIPConectar");
    }
    // Connects to `peer` and waits for the connection's event.
    bool connectTo(LoopbackPeer& peer)
    {
        const int before = peer.connectionCount();
        connectTo(QStringLiteral("127.0.0.1"), QString::number(peer.port()));
        return QTest::qWaitFor([&] { return lights() == QLatin1String("100"); }, kWait) &&
               peer.waitForConnections(before + 1);
    }
    void send(const QString& text)
    {
        box("txtIPEnviar")->setText(text);
        press("cmdIPEnviar");
    }
};

// A log line with the fixed clock's time.
QString line(int entry)
{
    return QStringLiteral("9:15:00 72/%1/2\r\n").arg(entry, 2, 10, QLatin1Char('0'));
}

QString lines(std::initializer_list<int> newestFirst)
{
    QString all;
    for (int entry : newestFirst)
        all += line(entry);
    return all;
}

}  // namespace

class ClientTabTest : public QObject {
    Q_OBJECT
private slots:
    void connectSendReceiveClose();
    void everyByteValueArrivesExactly();
    void peerCloseTurnsTheLightRed();
    void closeWhileNotConnected();
    void failedAttemptTurnsTheLightRed_data();
    void failedAttemptTurnsTheLightRed();
    void portTextMustBeAPort_data();
    void portTextMustBeAPort();
    void blankHostIsRefusedAtOnce();
    void connectWhileConnectedMovesToTheNewPeer();
    void laterConnectionPutsItsDataInFront();
};

void ClientTabTest::connectSendReceiveClose()
{
    Client c;
    LoopbackPeer peer;
    QCOMPARE(c.lights(), QStringLiteral("000"));
    QVERIFY(!c.box("txtIPClient")->visible());

    // The host goes as typed, blanks and all; the port may have blanks around it.
    c.connectTo(QStringLiteral(" 127.0.0.1 "), QStringLiteral(" %1 ").arg(peer.port()));
    QCOMPARE(c.lights(), QStringLiteral("010"));
    QCOMPARE(c.said(), QStringLiteral("73/13/2"));
    QCOMPARE(c.winsock().RemoteHost(), QStringLiteral(" 127.0.0.1 "));
    QCOMPARE(c.log(), QString());  // nothing logged for the attempt
    QTRY_COMPARE_WITH_TIMEOUT(c.lights(), QStringLiteral("100"), kWait);
    QCOMPARE(c.said(), QStringLiteral("73/12/2"));
    QCOMPARE(c.log(), lines({31}));
    QVERIFY(c.box("txtIPClient")->visible());
    QVERIFY(peer.waitForConnections(1));

    // Trimmed at both ends, then expanded; nothing added.
    c.send(QStringLiteral("  AT/013/000 x  "));
    QVERIFY(peer.waitForReceived(6));
    QCOMPARE(peer.received(), QByteArray("AT\r\0 x", 6));
    QCOMPARE(c.box("txtIPEnviar")->text(), QStringLiteral("  AT/013/000 x  "));
    QTRY_COMPARE_WITH_TIMEOUT(c.log(), lines({35, 32, 31}), kWait);
    QCOMPARE(c.lights(), QStringLiteral("100"));

    peer.send("AB");
    QTRY_COMPARE_WITH_TIMEOUT(c.received(), QStringLiteral("AB"), kWait);
    peer.send("CD");
    QTRY_COMPARE_WITH_TIMEOUT(c.received(), QStringLiteral("CDAB"), kWait);
    QCOMPARE(c.log(), lines({34, 34, 35, 32, 31}));

    c.press("cmdIPCerrar");
    QCOMPARE(c.lights(), QStringLiteral("001"));
    QCOMPARE(c.said(), QStringLiteral("73/15/2"));
    QCOMPARE(c.winsock().State(), net::state::kClosed);
    QVERIFY(peer.waitForHangUp());
    QCOMPARE(c.received(), QStringLiteral("CDAB"));  // kept, and still shown
    QVERIFY(c.box("txtIPClient")->visible());
    QCOMPARE(c.log(), lines({34, 34, 35, 32, 31}));  // Close logs nothing
    QVERIFY(c.dialogs.msgCalls.isEmpty());
}

void ClientTabTest::everyByteValueArrivesExactly()
{
    Client c;
    LoopbackPeer peer;
    QVERIFY(c.connectTo(peer));
    const QByteArray bytes = test::allByteValues();
    peer.send(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(c.received().size(), 256, kWait);
    QCOMPARE(c.received(), QString::fromLatin1(bytes));

    // Every byte value goes out as typed, escape codes as their bytes.
    QString typed;
    QByteArray expected;
    for (int v = 1; v < 256; ++v) {
        if (v < 32 || v == 47 || v >= 127) {
            typed += QStringLiteral("/%1").arg(v, 3, 10, QLatin1Char('0'));
        } else {
            typed += QChar(v);
        }
        expected += char(v);
    }
    typed += QStringLiteral("/000");
    expected += '\0';
    c.send(typed);
    QVERIFY(peer.waitForReceived(expected.size()));
    QCOMPARE(peer.received(), expected);
}

void ClientTabTest::peerCloseTurnsTheLightRed()
{
    Client c;
    LoopbackPeer peer;
    QVERIFY(c.connectTo(peer));
    peer.send("last words");
    QTRY_COMPARE_WITH_TIMEOUT(c.received(), QStringLiteral("last words"), kWait);
    const QString logBefore = c.log();

    peer.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(c.lights(), QStringLiteral("001"), kWait);
    QCOMPARE(c.said(), QStringLiteral("73/16/2"));
    QCOMPARE(c.log(), logBefore);  // no line for the peer's close
    QCOMPARE(c.received(), QStringLiteral("last words"));

    // The state is no longer connected: Send refuses and says so.
    c.send(QStringLiteral("anyone?"));
    QCOMPARE(c.lights(), QStringLiteral("001"));
    QCOMPARE(c.said(), QStringLiteral("73/14/2"));
    QCOMPARE(c.log(), line(33) + logBefore);
    QVERIFY(c.dialogs.msgCalls.isEmpty());
}

void ClientTabTest::closeWhileNotConnected()
{
    Client c;
    c.press("cmdIPCerrar");
    QCOMPARE(c.lights(), QStringLiteral("001"));
    QCOMPARE(c.log(), QString());
    c.send(QStringLiteral("hello"));
    QCOMPARE(c.lights(), QStringLiteral("001"));
    QCOMPARE(c.log(), lines({33}));
    QCOMPARE(c.box("txtIPEnviar")->text(), QStringLiteral("hello"));
    QVERIFY(!c.box("txtIPClient")->visible());
    QVERIFY(c.dialogs.msgCalls.isEmpty());
}

void ClientTabTest::failedAttemptTurnsTheLightRed_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("refusedPort");
    QTest::addColumn<QString>("said");  // how the red light's words begin
    QTest::newRow("refused") << "127.0.0.1" << true << "73/17/2 connection refused by 127.0.0.1";
    QTest::newRow("host not found") << "no-such-host.test" << false << "73/17/2 host not found";
}

void ClientTabTest::failedAttemptTurnsTheLightRed()
{
    QFETCH(QString, host);
    QFETCH(bool, refusedPort);
    QFETCH(QString, said);
    test::ScriptedLookup lookup;  // knows no name
    Client c;
    c.winsock().setNameLookup(lookup);
    c.connectTo(host, QString::number(refusedPort ? test::closedPort() : 4242));
    QCOMPARE(c.lights(), QStringLiteral("010"));
    QTRY_COMPARE_WITH_TIMEOUT(c.lights(), QStringLiteral("001"), 15000);
    // The colour is not all: the red light says why, and its tool tip keeps the reason.
    QVERIFY2(c.said().startsWith(said), qPrintable(c.said()));
    const QString reason = c.find<forms::Shape>("shpError")->toolTipText();
    QCOMPARE(QStringLiteral("73/17/2 ") + reason.front().toLower() + reason.mid(1), c.said());
    QCOMPARE(c.winsock().State(), net::state::kError);
    QCOMPARE(c.log(), QString());  // nothing logged
    QVERIFY(c.dialogs.msgCalls.isEmpty());

    // Connect again from the failed state: it closes first and tries anew.
    LoopbackPeer peer;
    QVERIFY(c.connectTo(peer));
    QCOMPARE(c.log(), lines({31}));
}

void ClientTabTest::portTextMustBeAPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::newRow("letters") << "abc" << kErrTypeMismatch;
    QTest::newRow("empty") << "" << kErrTypeMismatch;
    QTest::newRow("digits and more") << "23x" << kErrTypeMismatch;
    QTest::newRow("beyond 32 bits") << "99999999999" << kErrOverflow;
    QTest::newRow("above 65535") << "70000" << kErrInvalidValue;
    QTest::newRow("zero") << "0" << kErrInvalidValue;
    QTest::newRow("negative") << "-5" << kErrInvalidValue;
}

void ClientTabTest::portTextMustBeAPort()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    Client c;
    LoopbackPeer peer;
    QVERIFY(c.connectTo(peer));  // a working connection that the refusal must not touch
    const QString logBefore = c.log();

    c.connectTo(QStringLiteral("127.0.0.1"), port);
    QCOMPARE(c.dialogs.msgCalls.size(), 1);
    const QString prompt = c.dialogs.msgCalls[0].prompt;
    QVERIFY2(prompt.startsWith(QStringLiteral("RS232. cmdIPConectar_Click\n")), qPrintable(prompt));
    QVERIFY2(prompt.contains(QStringLiteral("\n%1.- ").arg(number)), qPrintable(prompt));
    QCOMPARE(c.lights(), QStringLiteral("100"));  // no light moves
    QCOMPARE(c.log(), logBefore);
    QCOMPARE(c.winsock().State(), net::state::kConnected);
    QCOMPARE(peer.connectionCount(), 1);
    QCOMPARE(peer.connection()->state(), QAbstractSocket::ConnectedState);
}

void ClientTabTest::blankHostIsRefusedAtOnce()
{
    Client c;
    c.connectTo(QStringLiteral("   "), QStringLiteral("23"));
    QCOMPARE(c.dialogs.msgCalls.size(), 1);
    const QString prompt = c.dialogs.msgCalls[0].prompt;
    QVERIFY2(prompt.contains(QStringLiteral("\n%1.- ").arg(kErrHostNotFound)), qPrintable(prompt));
    QCOMPARE(c.lights(), QStringLiteral("001"));  // no attempt is under way
    QCOMPARE(c.log(), QString());
    QCOMPARE(c.winsock().State(), net::state::kClosed);
}

void ClientTabTest::connectWhileConnectedMovesToTheNewPeer()
{
    Client c;
    LoopbackPeer first;
    LoopbackPeer second;
    QVERIFY(c.connectTo(first));
    QVERIFY(c.connectTo(second));
    QVERIFY(first.waitForHangUp());
    QCOMPARE(c.log(), lines({31, 31}));
    c.send(QStringLiteral("to the second"));
    QVERIFY(second.waitForReceived(13));
    QCOMPARE(second.received(), QByteArray("to the second"));
    QCOMPARE(first.received(), QByteArray());
}

void ClientTabTest::laterConnectionPutsItsDataInFront()
{
    Client c;
    LoopbackPeer peer;
    QVERIFY(c.connectTo(peer));
    peer.send("old");
    QTRY_COMPARE_WITH_TIMEOUT(c.received(), QStringLiteral("old"), kWait);
    c.press("cmdIPCerrar");

    QVERIFY(c.connectTo(peer));
    peer.send("new");
    QTRY_COMPARE_WITH_TIMEOUT(c.received(), QStringLiteral("newold"), kWait);
    QCOMPARE(c.lights(), QStringLiteral("100"));
}

QTEST_MAIN(ClientTabTest)
#include "tst_client_tab.moc"

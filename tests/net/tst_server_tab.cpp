#include "app/main_window.h"

#include "common/error.h"
#include "net/socket/event_pacer.h"
#include "net/socket/local_host.h"
#include "tests/support/loopback_client.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/program_folder.h"
#include "tests/support/system.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

using namespace qv;
using qv::app::RS232;
using test::LoopbackClient;
using test::LoopbackPeer;

namespace {

const QString kPeer = QStringLiteral("127.0.0.1");

// A log line as the fixed clock writes it, without its CR LF.
QString line(const QString& body)
{
    return QStringLiteral("9:15:00 ") + body;
}

// The program, loaded and activated, with real loopback clients for its
// server tab.
struct Server : test::ProgramFolder {
    std::unique_ptr<RS232> window;
    std::vector<std::unique_ptr<LoopbackClient>> clients;

    Server()
    {
        window = std::make_unique<RS232>(services());
        window->Form_Load();
        window->Form_Activate();
    }

    RS232& w() { return *window; }
    const net::ServerControls& controls() const { return window->serverControls(); }
    net::Socket& Socket(qint16 index) { return (*window->sockets())(index); }
    qint16 count() { return window->serverTab().SocketCount(); }

    static void press(forms::CommandButton* button)
    {
        static_cast<QAbstractButton*>(button->widget())->click();
    }

    // Listens on a port of the system's choosing and returns it.
    quint16 listen()
    {
        controls().txtTCPLocal->setText(QStringLiteral("0"));
        press(controls().cmdEscuchar);
        return quint16(Socket(0).LocalPort());
    }

    // A new client, once the server has accepted it.
    LoopbackClient* connectClient()
    {
        const int accepted = acceptedLines();
        clients.push_back(std::make_unique<LoopbackClient>(quint16(Socket(0).LocalPort())));
        LoopbackClient* client = clients.back().get();
        if (!client->waitConnected() ||
            !QTest::qWaitFor([&] { return acceptedLines() > accepted; }, 5000))
            return nullptr;
        return client;
    }

    // The element that serves `client`, or -1.
    qint16 elementOf(LoopbackClient* client)
    {
        for (qint16 n = 1; n <= 64; ++n) {
            if (window->sockets()->isLoaded(n) &&
                Socket(n).RemotePort() == client->socket().localPort())
                return n;
        }
        return -1;
    }

    // The server log, newest line first.
    QStringList lines()
    {
        QStringList all = controls().txtServerMsg->text().split(QStringLiteral("\r\n"));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }
    int linesWith(const QString& body)
    {
        const QStringList all = lines();
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const QString& l) { return l.contains(body); }));
    }
    int acceptedLines() { return linesWith(QStringLiteral("72/38/2 ")); }
    int closeLines() { return linesWith(QStringLiteral("72/39/2 ")); }

    // Nothing more comes to `client` after `expected`: the client then sends
    // once more, and the automatic reply to that comes down the same
    // connection behind anything the server had still sent it.
    bool receivesExactly(LoopbackClient* client, const QByteArray& expected)
    {
        if (!client->waitForReceived(expected.size()))
            return false;
        const QByteArray end = "end of test";
        const QString response = controls().txtResponse->text();
        controls().txtResponse->setText(QString::fromLatin1(end));
        client->send("?");
        const bool came = client->waitForReceived(expected.size() + end.size());
        controls().txtResponse->setText(response);
        return came && client->takeReceived() == expected + end;
    }

    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& call : dialogs.msgCalls)
            texts << call.prompt;
        return texts;
    }
};

void addBudgetRows()
{
    QTest::addColumn<qint64>("budget");
    QTest::newRow("events at once") << net::EventPacer::kDefaultBudgetNs;
    QTest::newRow("events waiting their turn") << qint64(0);
}

QString trappedBox(const QString& routine, int number, const QString& description)
{
    return QStringLiteral("RS232. ") + routine + QString::fromUtf16(kErrorSource) + u'\n' +
           QString::number(number) + QStringLiteral(".- ") + description;
}

}  // namespace

class ServerTabTest : public QObject {
    Q_OBJECT
private slots:
    void listenFillsTheBoxesAndLogsThePort();
    void threeClientsOnElementsOneTwoThree();
    void busyElementGivesTheLowestFree_data();
    void busyElementGivesTheLowestFree();
    void automaticReply_data();
    void automaticReply();
    void manualSendToOneElementOnly();
    void manualSendFailures_data();
    void manualSendFailures();
    void listenFailures_data();
    void listenFailures();
    void secondClickWhileListening();
    void timerNeverTicks();
    void peersGoneBeforeTheReply_data() { addBudgetRows(); }
    void peersGoneBeforeTheReply();
    void peerThatStopsSendingGetsItsReply_data() { addBudgetRows(); }
    void peerThatStopsSendingGetsItsReply();
    void churn();
    void requestsBeyondTheCountAreRefused();
    void windowGoesWithEventsWaiting();
};

void ServerTabTest::listenFillsTheBoxesAndLogsThePort()
{
    Server s;
    QCOMPARE(s.controls().txtTCPLocal->text(), QStringLiteral("23"));
    s.listen();
    QCOMPARE(s.controls().txtHost->text(), net::localHostName());
    QCOMPARE(s.controls().txtIPLocal->text(), net::localIP());
    QCOMPARE(s.lines(), QStringList{line(QStringLiteral("72/36/2 0"))});
    QCOMPARE(s.Socket(0).State(), net::state::kListening);
    QVERIFY(s.Socket(0).LocalPort() > 0);
    // The port the system chose is shown where the user typed 0; the log
    // line keeps what was asked.
    QCOMPARE(s.controls().txtTCPLocal->text(), QString::number(s.Socket(0).LocalPort()));
    QVERIFY(s.dialogs.msgCalls.isEmpty());
}

// Requests and acceptances carry the same identifier, the accepted line above
// its request line; the count and the element follow each connection.
void ServerTabTest::threeClientsOnElementsOneTwoThree()
{
    Server s;
    s.listen();
    QStringList expected{line(QStringLiteral("72/36/2 0"))};
    for (int n = 1; n <= 3; ++n) {
        LoopbackClient* client = s.connectClient();
        QVERIFY(client);
        QCOMPARE(s.elementOf(client), qint16(n));
        QCOMPARE(s.controls().txtConnections->text(), QString::number(n));
        const QString id = QString::number(n);
        expected.prepend(
            line(QStringLiteral("72/37/2 ") + id + QStringLiteral(" 72/41/2 ") + kPeer));
        expected.prepend(
            line(QStringLiteral("72/38/2 ") + id + QStringLiteral(" 72/41/2 ") + kPeer));
        QCOMPARE(s.lines(), expected);
    }

    s.clients[2]->hangUp();
    QTRY_COMPARE(s.count(), qint16(2));
    QCOMPARE(s.controls().txtConnections->text(), QStringLiteral("2"));
    QVERIFY(!s.w().sockets()->isLoaded(3));
    expected.prepend(line(QStringLiteral("72/39/2 ") + kPeer));
    QCOMPARE(s.lines(), expected);

    LoopbackClient* next = s.connectClient();
    QVERIFY(next);
    QCOMPARE(s.elementOf(next), qint16(3));
    QCOMPARE(s.controls().txtConnections->text(), QStringLiteral("3"));
    QCOMPARE(s.lines().first(), line(QStringLiteral("72/38/2 4 72/41/2 ") + kPeer));
}

// When the element that the count names still serves an older connection,
// the new one gets the lowest free element; no connection is lost or taken
// over, and the count stays the number of open connections.
void ServerTabTest::busyElementGivesTheLowestFree_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("leaving");  // which client (1-based) hangs up
    QTest::addColumn<int>("expectedElement");
    QTest::newRow("1 2 3, 2 leaves: 3 is busy, 2 serves") << 3 << 2 << 2;
    QTest::newRow("1 2, 1 leaves: 2 is busy, 1 serves") << 2 << 1 << 1;
    QTest::newRow("1 2 3, 3 leaves: 3 is free and serves") << 3 << 3 << 3;
}

void ServerTabTest::busyElementGivesTheLowestFree()
{
    QFETCH(int, open);
    QFETCH(int, leaving);
    QFETCH(int, expectedElement);
    Server s;
    s.listen();
    s.controls().txtResponse->setText(QStringLiteral("R"));
    for (int i = 0; i < open; ++i)
        QVERIFY(s.connectClient());
    s.clients[std::size_t(leaving - 1)]->hangUp();
    QTRY_COMPARE(s.count(), qint16(open - 1));
    s.clients.erase(s.clients.begin() + (leaving - 1));

    LoopbackClient* newest = s.connectClient();
    QVERIFY(newest);
    QCOMPARE(s.elementOf(newest), qint16(expectedElement));
    QCOMPARE(s.count(), qint16(open));
    QCOMPARE(s.controls().txtConnections->text(), QString::number(open));

    // Every client is still served, each on an element of its own.
    QList<qint16> elements;
    for (auto& client : s.clients) {
        elements << s.elementOf(client.get());
        client->send("ping");
        QVERIFY(s.receivesExactly(client.get(), "R"));
    }
    std::sort(elements.begin(), elements.end());
    QVERIFY(std::adjacent_find(elements.begin(), elements.end()) == elements.end());
    QVERIFY(!elements.contains(-1));
}

void ServerTabTest::automaticReply_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("hello, OK/013")
        << QStringLiteral("OK/013") << QByteArray("hello") << QByteArray("OK\r");
    QTest::newRow("blanks kept in the log, trimmed on the wire")
        << QStringLiteral("  OK  ") << QByteArray("hello") << QByteArray("OK");
    QTest::newRow("empty response") << QString() << QByteArray("hello") << QByteArray();
    QTest::newRow("line breaks and control characters as received")
        << QStringLiteral("/002x/003") << QByteArray("a\r\nb\x01\xff", 6)
        << QByteArray("\x02x\x03");
}

void ServerTabTest::automaticReply()
{
    QFETCH(QString, response);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, wire);
    Server s;
    s.listen();
    LoopbackClient* client = s.connectClient();
    QVERIFY(client);
    s.controls().txtResponse->setText(response);

    // The arrival line, and above it the reply line, in front of the old text.
    const QString front =
        line(QStringLiteral("72/42/2 ") + response + QStringLiteral(" a ") + kPeer) +
        QStringLiteral("\r\n") +
        line(QStringLiteral("72/40/2 ") + QString::fromLatin1(sent) + QStringLiteral(" 72/41/2 ") +
             kPeer) +
        QStringLiteral("\r\n");
    const QString old = s.controls().txtServerMsg->text();
    client->send(sent);
    QTRY_COMPARE(s.controls().txtServerMsg->text(), front + old);

    if (wire.isEmpty()) {
        // Nothing went out: the next reply is the first thing the client gets.
        s.controls().txtResponse->setText(QStringLiteral("next"));
        client->send("again");
        QVERIFY(s.receivesExactly(client, "next"));
    } else {
        QVERIFY(s.receivesExactly(client, wire));
    }
    QVERIFY(s.dialogs.msgCalls.isEmpty());
}

void ServerTabTest::manualSendToOneElementOnly()
{
    Server s;
    s.listen();
    LoopbackClient* first = s.connectClient();
    LoopbackClient* second = s.connectClient();
    QVERIFY(first && second);
    s.controls().txtResponse->setText(QStringLiteral("OK/013"));
    s.controls().txtSocket->setText(QStringLiteral("2"));
    Server::press(s.controls().cmdSrvEnviar);
    QCOMPARE(s.lines().first(), line(QStringLiteral("72/43/2 OK/013 72/44/2 ") + kPeer));
    QVERIFY(s.receivesExactly(second, "OK\r"));
    // The first client got nothing: what it gets next is its own send.
    s.controls().txtSocket->setText(QStringLiteral("1"));
    s.controls().txtResponse->setText(QStringLiteral("one"));
    Server::press(s.controls().cmdSrvEnviar);
    QVERIFY(s.receivesExactly(first, "one"));
    QVERIFY(s.dialogs.msgCalls.isEmpty());
}

// Each step of the manual send is guarded on its own: a failed log step still
// tries the send; every failure shows one box.
void ServerTabTest::manualSendFailures_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("expectedBoxes");  // each box starts so
    QTest::addColumn<int>("linesAdded");
    const QString route = QStringLiteral("cmdSrvEnviar\n");
    const QString none = QStringLiteral("Control array element '5' doesn't exist");
    QTest::newRow("element 5, two connections")
        << QStringLiteral("5")
        << QStringList{trappedBox(route, kErrNoSuchElement, none),
                       trappedBox(route, kErrNoSuchElement, none)}
        << 0;
    QTest::newRow("not a number")
        << QStringLiteral("x")
        << QStringList{trappedBox(route, 13, QStringLiteral("Type mismatch")),
                       trappedBox(route, 13, QStringLiteral("Type mismatch"))}
        << 0;
    QTest::newRow("element 0, the listener")
        << QStringLiteral("0")
        << QStringList{trappedBox(route, kErrWrongState,
                                  QStringLiteral("Cannot send to local port "))}
        << 1;
}

void ServerTabTest::manualSendFailures()
{
    QFETCH(QString, target);
    QFETCH(QStringList, expectedBoxes);
    QFETCH(int, linesAdded);
    Server s;
    s.listen();
    QVERIFY(s.connectClient() && s.connectClient());
    s.controls().txtResponse->setText(QStringLiteral("OK"));
    s.controls().txtSocket->setText(target);
    const int before = int(s.lines().size());
    Server::press(s.controls().cmdSrvEnviar);

    QCOMPARE(s.boxes().size(), expectedBoxes.size());
    for (int i = 0; i < expectedBoxes.size(); ++i)
        QVERIFY2(s.boxes().at(i).startsWith(expectedBoxes.at(i)), qPrintable(s.boxes().at(i)));
    for (const auto& call : s.dialogs.msgCalls) {
        QCOMPARE(call.icon, forms::MsgIcon::Exclamation);
        QCOMPARE(call.buttons, forms::MsgButtons::Ok);
        QCOMPARE(call.title, forms::kApplicationTitle);
    }
    QCOMPARE(int(s.lines().size()), before + linesAdded);
    if (linesAdded)
        QCOMPARE(s.lines().first(), line(QStringLiteral("72/43/2 OK 72/44/2 ") + kPeer));
    for (auto& client : s.clients)
        QVERIFY(s.receivesExactly(client.get(), ""));
}

// A refused listen shows the error box at the step that fails and leaves the
// program able to listen on the next click.
void ServerTabTest::listenFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("lineFirst");  // the listening line comes before the failure
    QTest::newRow("not a number") << QStringLiteral("abc") << 13 << false;
    QTest::newRow("empty") << QString() << 13 << false;
    QTest::newRow("above 65535") << QStringLiteral("70000") << kErrInvalidValue << false;
    QTest::newRow("negative") << QStringLiteral("-1") << kErrInvalidValue << false;
    QTest::newRow("in use") << QStringLiteral("taken") << kErrAddressInUse << true;
}

void ServerTabTest::listenFailures()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    QFETCH(bool, lineFirst);
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::Any, 0));
    if (port == QStringLiteral("taken"))
        port = QString::number(taken.serverPort());

    Server s;
    s.controls().txtTCPLocal->setText(port);
    Server::press(s.controls().cmdEscuchar);
    QCOMPARE(s.dialogs.msgCalls.size(), 1);
    const QString box = s.dialogs.msgCalls.first().prompt;
    QVERIFY2(box.startsWith(QStringLiteral("RS232. cmdEscuchar_Click\n\n")), qPrintable(box));
    QVERIFY2(box.contains(u'\n' + QString::number(number) + QStringLiteral(".- ")),
             qPrintable(box));
    if (number != 13)
        QVERIFY2(box.contains(port), qPrintable(box));
    QCOMPARE(s.lines(),
             lineFirst ? QStringList{line(QStringLiteral("72/36/2 ") + port)} : QStringList{});

    // The program goes on, and the next click listens.
    s.listen();
    QCOMPARE(s.Socket(0).State(), net::state::kListening);
    QCOMPARE(s.dialogs.msgCalls.size(), 1);
    QVERIFY(s.connectClient());
}

void ServerTabTest::secondClickWhileListening()
{
    Server s;
    const quint16 port = s.listen();
    const QString where = QStringLiteral("local port ") + QString::number(port);

    // The same port: the listening line, then the box that it listens there already.
    s.controls().txtTCPLocal->setText(QString::number(port));
    Server::press(s.controls().cmdEscuchar);
    QCOMPARE(s.lines().first(), line(QStringLiteral("72/36/2 ") + QString::number(port)));
    QCOMPARE(s.boxes().size(), 1);
    QVERIFY2(s.boxes().last().endsWith(QStringLiteral("Already listening on ") + where),
             qPrintable(s.boxes().last()));

    // Another port: refused before the line, naming the port it listens on.
    const int lines = int(s.lines().size());
    s.controls().txtTCPLocal->setText(QStringLiteral("1"));
    Server::press(s.controls().cmdEscuchar);
    QCOMPARE(s.boxes().size(), 2);
    QVERIFY2(s.boxes().last().endsWith(QStringLiteral("already listening on ") + where),
             qPrintable(s.boxes().last()));
    QCOMPARE(int(s.lines().size()), lines);
    // Still serving.
    QVERIFY(s.connectClient());
}

void ServerTabTest::timerNeverTicks()
{
    Server s;
    QVERIFY(!s.controls().Timer1->enabled());
    QCOMPARE(s.controls().Timer1->interval(), 0);
}

// Peers that send and are gone before the reply: the reply is dropped without
// a box, each close is logged and the count comes back to 0.
void ServerTabTest::peersGoneBeforeTheReply()
{
    QFETCH(qint64, budget);
    Server s;
    s.w().socketContext().pacer.setBudget(budget);
    s.listen();
    s.controls().txtResponse->setText(QStringLiteral("OK"));
    constexpr int kPeers = 50;
    for (int i = 0; i < kPeers; ++i) {
        LoopbackClient* client = s.connectClient();
        QVERIFY(client);
        client->send("bye");
        client->socket().flush();
        client->socket().abort();
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.closeLines(), kPeers, 20000);
    QCOMPARE(s.count(), qint16(0));
    QCOMPARE(s.controls().txtConnections->text(), QStringLiteral("0"));
    QCOMPARE(s.boxes(), QStringList{});
}

// The last piece and the end of the peer's sending come together: the reply
// to it still reaches the peer before the close is logged, also when the
// arrival has to wait its turn behind the others.
void ServerTabTest::peerThatStopsSendingGetsItsReply()
{
    QFETCH(qint64, budget);
    Server s;
    s.w().socketContext().pacer.setBudget(budget);
    s.listen();
    s.controls().txtResponse->setText(QStringLiteral("OK/013"));
    constexpr int kPeers = 5;
    std::vector<LoopbackClient*> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(s.connectClient());
        QVERIFY(peers.back());
    }
    for (LoopbackClient* client : peers) {
        client->send("hello");
        QVERIFY(client->socket().flush());
        QVERIFY(test::stopSending(client->socket()));
    }
    for (LoopbackClient* client : peers) {
        QVERIFY(client->waitDisconnected());
        QCOMPARE(client->received(), QByteArray("OK\r"));
    }
    QTRY_COMPARE(s.closeLines(), kPeers);
    QCOMPARE(s.count(), qint16(0));
    QCOMPARE(s.boxes(), QStringList{});
}

// 1000 quick connect and close cycles, some of them overlapping.
void ServerTabTest::churn()
{
    Server s;
    s.listen();
    constexpr int kCycles = 1000;
    constexpr int kAtOnce = 16;
    int started = 0;
    std::vector<std::unique_ptr<LoopbackClient>> live;
    while (started < kCycles || !live.empty()) {
        while (started < kCycles && int(live.size()) < kAtOnce) {
            live.push_back(std::make_unique<LoopbackClient>(quint16(s.Socket(0).LocalPort())));
            LoopbackClient* client = live.back().get();
            connect(&client->socket(), &QAbstractSocket::connected, client,
                    [client] { client->hangUp(); });
            ++started;
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(live.begin(), live.end(),
                                   [](const auto& c) { return c->disconnected(); });
            },
            10000));
        std::erase_if(live, [](const auto& c) { return c->disconnected(); });
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.closeLines(), kCycles, 20000);
    QCOMPARE(s.count(), qint16(0));
    QCOMPARE(s.controls().txtConnections->text(), QStringLiteral("0"));
    QCOMPARE(s.acceptedLines(), kCycles);
    QCOMPARE(s.linesWith(QStringLiteral("72/37/2 ")), kCycles);
    QCOMPARE(s.w().sockets()->count(), 1);
    QCOMPARE(s.boxes(), QStringList{});
}

// The count is 16-bit: a tab whose count may reach 2 stands in for 32767.
// A request beyond it is logged and refused; once a connection closes, the
// next one is served again.
void ServerTabTest::requestsBeyondTheCountAreRefused()
{
    Server s;
    QWidget page;
    const auto box = [&](const char* name, bool multiLine = false) {
        return new forms::TextBox(QString::fromLatin1(name), &page, {.multiLine = multiLine},
                                  &page);
    };
    const net::ServerControls controls{
        .txtHost = box("txtHost"),
        .txtIPLocal = box("txtIPLocal"),
        .txtTCPLocal = box("txtTCPLocal"),
        .txtConnections = box("txtConnections"),
        .txtResponse = box("txtResponse"),
        .txtSocket = box("txtSocket"),
        .txtServerMsg = box("txtServerMsg", true),
    };
    net::SocketContext context;
    net::SocketArray Socket(context);
    net::ServerTab tab(controls, Socket, s.w().language(), s.services(), page, 2);
    QObject routes;  // dies before the tab, and the two events with it
    connect(&Socket, &net::SocketArray::ConnectionRequest, &routes,
            [&](qint16 index, qint32 requestId) {
                tab.Socket_ConnectionRequest(index, requestId);
            });
    connect(&Socket, &net::SocketArray::Closed, &routes,
            [&](qint16 index) { tab.Socket_Close(index); });
    controls.txtTCPLocal->setText(QStringLiteral("0"));
    tab.cmdEscuchar_Click();
    const quint16 port = quint16(Socket(0).LocalPort());

    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(port));
        QVERIFY(clients.back()->waitConnected());
        QTRY_COMPARE(controls.txtServerMsg->text().count(QStringLiteral("72/37/2")), i + 1);
    }
    QVERIFY(clients[2]->waitDisconnected());
    QCOMPARE(tab.SocketCount(), qint16(2));
    QCOMPARE(controls.txtConnections->text(), QStringLiteral("2"));
    QCOMPARE(controls.txtServerMsg->text().count(QStringLiteral("72/38/2")), 2);
    QCOMPARE(Socket.count(), 3);

    clients[0]->hangUp();
    QTRY_COMPARE(tab.SocketCount(), qint16(1));
    clients.push_back(std::make_unique<LoopbackClient>(port));
    QTRY_COMPARE(tab.SocketCount(), qint16(2));
    QCOMPARE(controls.txtServerMsg->text().count(QStringLiteral("72/38/2")), 3);
    QVERIFY(!clients.back()->disconnected());
    QVERIFY(s.dialogs.msgCalls.isEmpty());
}

// The window comes down while connections are open and their events wait
// for a turn: nothing of them runs afterwards (the sanitizer build sees any
// use of what is gone), and every peer sees its connection end.
void ServerTabTest::windowGoesWithEventsWaiting()
{
    auto s = std::make_unique<Server>();
    s->listen();
    s->controls().txtResponse->setText(QStringLiteral("OK"));
    std::vector<LoopbackClient*> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(s->connectClient());
        QVERIFY(peers.back());
    }
    LoopbackPeer remote;
    s->w().clientControls().txtRemoteHost->setText(kPeer);
    s->w().clientControls().txtRemotePort->setText(QString::number(remote.port()));
    Server::press(s->w().clientControls().cmdIPConectar);
    QVERIFY(remote.waitForConnections(1));
    QTRY_COMPARE(s->w().winsock()->State(), net::state::kConnected);

    net::EventPacer& pacer = s->w().socketContext().pacer;
    pacer.setBudget(0);
    for (LoopbackClient* peer : peers)
        peer->send("hi");
    remote.send("hello");
    peers.front()->hangUp();
    // One turn at a time, so that the window is caught with events waiting.
    QElapsedTimer spent;
    spent.start();
    QTimer wake;
    wake.start(10);
    while (pacer.waiting() == 0 && spent.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QVERIFY(pacer.waiting() > 0);

    std::vector<std::unique_ptr<LoopbackClient>> clients = std::move(s->clients);
    s.reset();
    for (std::size_t i = 1; i < clients.size(); ++i)
        QVERIFY(clients[i]->waitDisconnected());
    QVERIFY(remote.waitForHangUp());
}

QTEST_MAIN(ServerTabTest)
#include "tst_server_tab.moc"

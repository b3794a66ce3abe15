#include "net/socket/os_peer_end.h"
#include "net/socket/os_read.h"
#include "net/socket/socket.h"
#include "net/socket/socket_errors.h"
#include "tests/support/checks.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/scripted_lookup.h"
#include "tests/support/system.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace qv;
using namespace qv::net;
using qv::test::allByteValues;
using qv::test::LoopbackPeer;
using qv::test::refusal;

namespace {

constexpr int kWait = 5000;  // ms; generous, so a loaded machine does not fail the test

// Everything that arrives on `socket`, taken in each DataArrival.
struct Collector {
    // The connection lasts as long as the socket while the lambda holds this, so a Collector must
    // stay where it was built and outlast the last DataArrival.
    explicit Collector(Socket& socket)
    {
        // Taking the bytes in each arrival keeps the socket reading; left untaken, they would stop
        // it at its limit, as untakenBytesHoldTheRestBack shows.
        QObject::connect(&socket, &Socket::DataArrival, &socket, [this, &socket](qint32 total) {
            totals.push_back(total);
            pieces.push_back(socket.GetData());
            text += pieces.back();
        });
    }
    // Runs parallel to pieces: totals[i] is the count announced by the arrival whose bytes became
    // pieces[i].
    std::vector<qint32> totals;
    QStringList pieces;
    QString text;
};

// A client element connected to `peer`.
std::unique_ptr<Socket> connectedTo(SocketContext& context, LoopbackPeer& peer)
{
    auto socket = std::make_unique<Socket>(context);
    socket->setRemoteHost(QStringLiteral("127.0.0.1"));
    socket->setRemotePort(peer.port());
    // Made before Connect, so the signal cannot slip by.
    QSignalSpy connected(socket.get(), &Socket::Connected);
    socket->Connect();
    // Both ends are awaited, since the client can be connected before the peer has taken the
    // connection over. Callers must check for null before they use the result.
    if (!connected.wait(kWait) || !peer.waitForConnections(1))
        return nullptr;
    return socket;
}

// The identifier of the request `client` makes to `listener`; 0 when none came.
qint32 requestFrom(Socket& listener, QTcpSocket& client)
{
    QSignalSpy request(&listener, &Socket::ConnectionRequest);
    client.connectToHost(QHostAddress::LocalHost, quint16(listener.LocalPort()));
    // Takes the first argument of the first request raised. Zero can stand for "none" because the
    // tests hold real identifiers to be above zero.
    return request.wait(kWait) ? request.at(0).at(0).toInt() : 0;
}

// An element connected to a plain socket in the test, as an accepted
// element (through `listener`, listening) or as a client (to `server`,
// listening). The far end reads no more than `farReadLimit` bytes until the
// test lets it.
struct Connection {
    std::unique_ptr<Socket> element;
    std::unique_ptr<QTcpSocket> farEnd;
};
Connection connection(SocketContext& context, bool accepted, Socket& listener, QTcpServer& server,
                      qint64 farReadLimit)
{
    Connection made{std::make_unique<Socket>(context), nullptr};
    if (accepted) {
        made.farEnd = std::make_unique<QTcpSocket>();
        made.farEnd->setReadBufferSize(farReadLimit);
        const qint32 id = requestFrom(listener, *made.farEnd);
        if (id == 0)
            return {};
        made.element->Accept(id);
        return made;
    }
    made.element->setRemoteHost(QStringLiteral("127.0.0.1"));
    made.element->setRemotePort(server.serverPort());
    QSignalSpy connected(made.element.get(), &Socket::Connected);
    QSignalSpy incoming(&server, &QTcpServer::newConnection);
    made.element->Connect();
    if (!connected.wait(kWait) || (!server.hasPendingConnections() && !incoming.wait(kWait)))
        return {};
    made.farEnd.reset(server.nextPendingConnection());
    made.farEnd->setParent(nullptr);
    made.farEnd->setReadBufferSize(farReadLimit);
    return made;
}

// Sends back every arrival as it came, and counts what it took.
struct Echo {
    explicit Echo(Socket& socket)
    {
        QObject::connect(&socket, &Socket::DataArrival, &socket, [this, &socket] {
            const QString data = socket.GetData();
            taken += data.size();
            if (socket.State() == state::kConnected)
                socket.SendData(data);
        });
    }
    qint64 taken = 0;
};

}  // namespace

class TestSocket : public QObject {
    Q_OBJECT
private slots:
    void fastPathsAreInUse();
    void connectsThroughItsStates_data();
    void connectsThroughItsStates();
    void everyByteValueBothWays();
    void piecesComeInOrder();
    void aBurstComesInBoundedPieces();
    void sendCompleteComesOnceAllIsHandedOver();
    void sendsBehindHeldBytesKeepTheirOrder();
    void aPeerThatDoesNotReadIsHeldBack_data();
    void aPeerThatDoesNotReadIsHeldBack();
    void emptySendSendsNothing();
    void peerCloseKeepsAddressAndData();
    void untakenBytesHoldTheRestBack();
    void closeDropsWhatWaits();
    void peerResetIsAClose();
    void failedReadIsAnError();
    void endOfSendingComesBehindEveryByte_data();
    void endOfSendingComesBehindEveryByte();
    void closeSendsWhatIsQueued();
    void failedAttemptRaisesError_data();
    void failedAttemptRaisesError();
    void closeDuringAttemptSilencesIt_data();
    void closeDuringAttemptSilencesIt();
    void refusedCalls_data();
    void refusedCalls();
    void listenAndAcceptThroughTheRegistry();
    void acceptLaterTellsWhatCameMeanwhile();
    void bytesBeforeTheAcceptComeFirst();
    void requestsDieWithTheirListener();
    void elementMayGoInsideItsClose();
    void listenOnATakenPort();
    void failuresGetTheControlsNumbers_data();
    void failuresGetTheControlsNumbers();

private:
    // One instance serves every test function, so identifiers run on from test to test and are
    // compared with each other, not with fixed values. A request left waiting by one test would
    // upset the exact waiting() counts in others.
    SocketContext m_context;
};

void TestSocket::connectsThroughItsStates_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<qint16>("firstState");
    QTest::addColumn<QStringList>("lookedUp");
    const QStringList none;
    // Addresses and the loopback names are known without asking anyone.
    QTest::newRow("dotted") << "127.0.0.1" << state::kConnecting << none;
    // The blanks must not hinder finding the address, yet they stay in RemoteHost, which the test
    // compares with the text as it was set.
    QTest::newRow("blanks around") << " 127.0.0.1  " << state::kConnecting << none;
    QTest::newRow("IPv4 as IPv6") << "::ffff:127.0.0.1" << state::kConnecting << none;
    QTest::newRow("localhost") << "localhost" << state::kConnecting << none;
    QTest::newRow("localhost, other case, final dot") << "LocalHost." << state::kConnecting << none;
    QTest::newRow("under localhost") << "peer.localhost" << state::kConnecting << none;
    QTest::newRow("host name") << "peer.test" << state::kResolvingHost
                               << QStringList{QStringLiteral("peer.test")};
    // The first address refuses (nobody listens on 127.0.0.2): the next one is tried.
    QTest::newRow("second address answers")
        << "two.test" << state::kResolvingHost << QStringList{QStringLiteral("two.test")};
}

void TestSocket::connectsThroughItsStates()
{
    QFETCH(QString, host);
    QFETCH(qint16, firstState);
    QFETCH(QStringList, lookedUp);
    LoopbackPeer peer;
    // Declared before the socket that uses it, so it is destroyed after it. Its asked list shows
    // which names were looked up, and must stay empty for rows that go straight to kConnecting.
    test::ScriptedLookup lookup;
    lookup.names.insert(QStringLiteral("peer.test"), {QHostAddress(QHostAddress::LocalHost)});
    lookup.names.insert(QStringLiteral("two.test"), {QHostAddress(QStringLiteral("127.0.0.2")),
                                                     QHostAddress(QHostAddress::LocalHost)});
    Socket socket(m_context);
    socket.setNameLookup(lookup);
    QCOMPARE(socket.State(), state::kClosed);
    socket.setRemoteHost(host);
    socket.setRemotePort(peer.port());
    QSignalSpy connected(&socket, &Socket::Connected);
    // For "two.test" this also proves that the refusal by the first address stays silent while
    // another address is left to try.
    QSignalSpy error(&socket, &Socket::Error);

    socket.Connect();
    // The state changes, and the lookup is asked, inside Connect itself; only the outcome comes
    // later through the event loop.
    QCOMPARE(socket.State(), firstState);
    QCOMPARE(lookup.asked, lookedUp);
    QCOMPARE(connected.count(), 0);  // nothing is raised from inside the call
    QVERIFY(connected.wait(kWait));
    QCOMPARE(socket.State(), state::kConnected);
    QCOMPARE(socket.RemoteHost(), host);  // reads back as set
    QCOMPARE(socket.RemoteHostIP(), QStringLiteral("127.0.0.1"));
    QVERIFY(peer.waitForConnections(1));

    // The element is closed at once, while the peer learns of it only later and so has to be
    // waited for.
    socket.Close();
    QCOMPARE(socket.State(), state::kClosed);
    QVERIFY(peer.waitForHangUp());
    QCOMPARE(error.count(), 0);
}

void TestSocket::everyByteValueBothWays()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    Collector got(*socket);

    const QByteArray bytes = allByteValues();
    // Latin-1 maps byte n to character U+00nn and back, so a string carries one byte per
    // character: 0xE9 becomes U+00E9 and goes out as 0xE9 again.
    socket->SendData(QString::fromLatin1(bytes));
    QVERIFY(peer.waitForReceived(256));
    QCOMPARE(peer.received(), bytes);

    peer.send(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(got.text.size(), 256, kWait);
    QCOMPARE(got.text, QString::fromLatin1(bytes));
    QCOMPARE(got.text.at(0), QChar(0));  // NUL included

    // A character that is no byte goes out as "?", and counts as one.
    socket->SendData(QStringLiteral(u"A\u20ACB\u0100"));
    // The peer's count runs on from the first 256 bytes, and mid(256) leaves the four new ones.
    // U+20AC and U+0100 lie above 0xFF; keeping just their low bytes would give 0xAC and 0x00
    // instead of two question marks.
    QVERIFY(peer.waitForReceived(256 + 4));
    QCOMPARE(peer.received().mid(256), QByteArray("A?B?"));
}

void TestSocket::piecesComeInOrder()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    Collector got(*socket);

    peer.send("AB");
    // The first piece must be in before the second is sent: TCP keeps no message boundaries, so
    // two quick sends could arrive as one "ABCD".
    QTRY_COMPARE_WITH_TIMEOUT(got.pieces.size(), 1, kWait);
    peer.send("CD");
    QTRY_COMPARE_WITH_TIMEOUT(got.pieces.size(), 2, kWait);
    QCOMPARE(got.pieces, QStringList({"AB", "CD"}));
    // The count an arrival carries is what GetData then takes.
    QCOMPARE(got.totals, std::vector<qint32>({2, 2}));
    // With nothing waiting, GetData gives an empty string and is not refused.
    QCOMPARE(socket->GetData(), QString());  // nothing more waits
}

void TestSocket::aBurstComesInBoundedPieces()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    Collector got(*socket);

    QByteArray burst(3 << 20, '\0');
    // i * 31 alone repeats every 256 bytes; the added block number shifts each 4096-byte block by
    // one, so index 0 holds 0 and index 4096 holds 1. Neighbouring blocks that were swapped or
    // lost therefore show up in the comparison.
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char(i * 31 + i / 4096);
    peer.send(burst);
    QTRY_COMPARE_WITH_TIMEOUT(got.text.size(), burst.size(), 20000);
    QCOMPARE(got.text, QString::fromLatin1(burst));
    // No one arrival holds the thread for the whole burst.
    QVERIFY(got.pieces.size() >= 12);
    for (const QString& piece : got.pieces)
        QVERIFY(piece.size() <= 256 * 1024);
}

void TestSocket::sendCompleteComesOnceAllIsHandedOver()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    QSignalSpy complete(socket.get(), &Socket::SendComplete);

    QByteArray big(4 << 20, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    socket->SendData(QString::fromLatin1(big));
    // Even a send the system could take at once must not raise SendComplete from inside SendData.
    QCOMPARE(complete.count(), 0);
    QVERIFY(peer.waitForReceived(big.size(), -1, 20000));
    // One call gives one event, however many partial writes the 4 MiB needed.
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, kWait);
    QCOMPARE(peer.received(), big);

    socket->SendData(QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 2, kWait);
}

void TestSocket::sendsBehindHeldBytesKeepTheirOrder()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    QSignalSpy complete(socket.get(), &Socket::SendComplete);

    // More than the system takes at once: the rest waits in the socket. The
    // peer has read some, so the system has room again, yet the short sends
    // must queue behind what still waits, not pass it.
    const QByteArray big(16 << 20, 'b');
    socket->SendData(QString::fromLatin1(big));
    // Waiting for the first 1 MiB runs the event loop and makes room in the system, which is the
    // moment when a short send could wrongly overtake the held bytes.
    QVERIFY(peer.waitForReceived(1 << 20, -1, 20000));
    socket->SendData(QStringLiteral("x"));
    socket->SendData(QStringLiteral("yz"));
    QVERIFY(peer.waitForReceived(big.size() + 3, -1, 20000));
    // The filler is all 'b', so an "x" or "yz" that had overtaken it would stand out in the
    // middle. The total is 16777216 + 3 = 16777219 bytes.
    QCOMPARE(peer.received(), big + "xyz");
    // The three sends overlap, so the test leaves open how many events they share and asks for at
    // least one.
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() >= 1, kWait);
}

void TestSocket::aPeerThatDoesNotReadIsHeldBack_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("budgetNs");
    const qint64 usual = EventPacer::kDefaultBudgetNs;
    QTest::newRow("accepted element") << true << usual;
    QTest::newRow("client element") << false << usual;
    // Every event waits its turn: an arrival that waits is held back too.
    QTest::newRow("accepted element, events waiting") << true << qint64(0);
}

// A peer that sends and does not read its replies is read no further while
// they wait (TCP holds its sending back), where reading on would pile them
// all up in memory; another connection is served meanwhile, and once the
// peer reads it gets every reply, in order.
void TestSocket::aPeerThatDoesNotReadIsHeldBack()
{
    QFETCH(bool, accepted);
    QFETCH(qint64, budgetNs);
    m_context.pacer.setBudget(budgetNs);
    const auto usualBudget =
        qScopeGuard([this] { m_context.pacer.setBudget(EventPacer::kDefaultBudgetNs); });
    Socket listener(m_context);
    QTcpServer server;
    if (accepted) {
        listener.setLocalPort(0);
        listener.Listen();
    } else {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    }
    Connection slow = connection(m_context, accepted, listener, server, 1);
    QVERIFY(slow.element);
    // What the system holds for the peer, unread, stays small whatever its
    // limits, so that what the element read is bounded by its own holding back.
    slow.farEnd->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
    Connection brisk = connection(m_context, accepted, listener, server, 0);
    QVERIFY(brisk.element);
    Echo slowEcho(*slow.element);
    Echo briskEcho(*brisk.element);

    // Far more than the system's buffers on both sides and the bound together.
    QByteArray burst(48 << 20, '\0');
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char(i * 29 + i / 1021);
    slow.farEnd->write(burst);

    // The other connection gets its round trips answered one after another.
    int roundTrips = 0;
    QByteArray echoed;
    const auto ask = [&] { brisk.farEnd->write(QByteArray::number(roundTrips).append(';')); };
    connect(brisk.farEnd.get(), &QIODevice::readyRead, this, [&] {
        echoed += brisk.farEnd->readAll();
        if (echoed == QByteArray::number(roundTrips).append(';')) {
            echoed.clear();
            if (++roundTrips < 400)
                ask();
        }
    });
    ask();
    QTRY_COMPARE_WITH_TIMEOUT(roundTrips, 400, 20000);
    // The slow peer's sending is held back: the element read only what the
    // bound and the system's buffers let it.
    QVERIFY2(slowEcho.taken < burst.size() / 2, qPrintable(QString::number(slowEcho.taken)));
    QVERIFY(slow.farEnd->bytesToWrite() > 0);

    // Once it reads, everything goes both ways.
    QByteArray replies;
    const auto take = [&] { replies += slow.farEnd->readAll(); };
    connect(slow.farEnd.get(), &QIODevice::readyRead, this, take);
    slow.farEnd->setReadBufferSize(0);
    take();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), burst.size(), 30000);
    QCOMPARE(slowEcho.taken, burst.size());
    QVERIFY(replies == burst);
    QCOMPARE(slow.element->State(), state::kConnected);
}

void TestSocket::emptySendSendsNothing()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    QSignalSpy complete(socket.get(), &Socket::SendComplete);

    socket->SendData(QString());
    QCOMPARE(socket->State(), state::kConnected);
    // What follows shows the empty send put nothing on the wire.
    socket->SendData(QStringLiteral("z"));
    QVERIFY(peer.waitForReceived(1));
    // Both sends were made before the event loop ran again, so a SendComplete for the empty one
    // would add to this count.
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, kWait);
    QCOMPARE(peer.received(), QByteArray("z"));
}

void TestSocket::peerCloseKeepsAddressAndData()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    // The spy counts arrivals without calling GetData, so "bye" is still waiting when the close is
    // told.
    QSignalSpy arrival(socket.get(), &Socket::DataArrival);
    QSignalSpy closed(socket.get(), &Socket::Closed);
    QSignalSpy error(socket.get(), &Socket::Error);
    QString addressInClose;
    // Read inside the handler, because an address that is right afterwards would not prove it was
    // there while Closed was being raised.
    connect(socket.get(), &Socket::Closed, this, [&] { addressInClose = socket->RemoteHostIP(); });

    peer.send("bye");
    peer.hangUp();
    QVERIFY(closed.wait(kWait));
    QCOMPARE(closed.count(), 1);
    QVERIFY(arrival.count() >= 1);  // the data's arrival came first
    QCOMPARE(socket->State(), state::kClosing);
    QCOMPARE(addressInClose, QStringLiteral("127.0.0.1"));
    QCOMPARE(socket->GetData(), QStringLiteral("bye"));  // not read in the event: still there

    // After the peer's close the element is in kClosing: waiting bytes can still be taken, but
    // sending is refused. The result tests false when the call went through, so it is checked
    // before number is read.
    const auto refused = refusal([&] { socket->SendData(QStringLiteral("late")); });
    QVERIFY(refused);
    QCOMPARE(refused->number, kErrWrongState);

    socket->Close();
    QCOMPARE(socket->State(), state::kClosed);
    QCOMPARE(socket->RemoteHostIP(), QStringLiteral("127.0.0.1"));
    QCOMPARE(error.count(), 0);
}

// Bytes nobody takes keep waiting, up to what one arrival announces; the
// rest waits in the system and comes, in order, once they are taken.
void TestSocket::untakenBytesHoldTheRestBack()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    std::vector<qint32> totals;
    // Kept so that this counter can be taken off before the bytes are read; it only notes totals
    // and leaves the bytes waiting.
    const QMetaObject::Connection counting =
        connect(socket.get(), &Socket::DataArrival, this,
                [&](qint32 total) { totals.push_back(total); });
    // 600 KiB is 614400 bytes, more than twice the limit of 262144, so the remainder needs further
    // arrivals of its own.
    QByteArray burst(600 * 1024, '\0');
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char(i * 13 + i / 512);
    peer.send(burst);

    constexpr qint32 kLimit = 256 * 1024;
    // A total is everything that waits, not what is new, so it climbs until it stops at the limit.
    // The test for empty comes first because back() on an empty vector is undefined.
    QTRY_COMPARE_WITH_TIMEOUT(totals.empty() ? 0 : totals.back(), kLimit, kWait);
    // Each arrival told all that waited, more each time.
    for (std::size_t i = 1; i < totals.size(); ++i)
        QVERIFY(totals[i - 1] < totals[i]);
    disconnect(counting);
    // Taking the bytes makes room and lets the socket read on. The Collector is attached right
    // after, before the event loop runs again, so it sees every later arrival.
    QString text = socket->GetData();
    QCOMPARE(text.size(), kLimit);

    Collector got(*socket);
    // The first take gave 262144 bytes, which leaves 614400 - 262144 = 352256 for the Collector.
    // That is over the limit again, so it comes in at least two arrivals.
    QTRY_COMPARE_WITH_TIMEOUT(text.size() + got.text.size(), burst.size(), kWait);
    QCOMPARE(text + got.text, QString::fromLatin1(burst));
    for (qint32 total : got.totals)
        QVERIFY(total <= kLimit);
}

// What nobody took goes with the connection: the element's next one
// starts empty.
void TestSocket::closeDropsWhatWaits()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    QSignalSpy arrival(socket.get(), &Socket::DataArrival);
    peer.send("left over");
    // The bytes must have reached the element before Close; otherwise there would be nothing for
    // it to drop.
    QVERIFY(arrival.wait(kWait));
    socket->Close();
    QCOMPARE(socket->GetData(), QString());

    Collector got(*socket);
    QSignalSpy connected(socket.get(), &Socket::Connected);
    // Remote host and port are still set from connectedTo, so they outlive a Close.
    socket->Connect();
    QVERIFY(connected.wait(kWait));
    // The peer counts the connections it has had so far, the closed one included, so the new one
    // is the second.
    QVERIFY(peer.waitForConnections(2));
    peer.send("fresh");
    // The comparison is exact, so a leftover from the first connection would show as "left
    // overfresh" and fail.
    QTRY_COMPARE_WITH_TIMEOUT(got.text, QStringLiteral("fresh"), kWait);
}

// A peer that resets the connection has closed it: its bytes come, then
// Closed, and no Error.
void TestSocket::peerResetIsAClose()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    Collector got(*socket);
    QSignalSpy closed(socket.get(), &Socket::Closed);
    QSignalSpy error(socket.get(), &Socket::Error);

    QTcpSocket& far = *peer.connection();
    if (!test::resetOnClose(far))
        QSKIP("The system cannot make a close a reset here");
    // The far end speaks and resets once the event loop has nothing left to
    // do and waits, as a peer in another process does while this one sits
    // idle: Qt's Windows event loop sets a socket's notices aside from one
    // notice to its next turn, and Wine drops a reset that comes meanwhile.
    bool spoke = false;
    // Stays false if the idle handler never ran as well as if its write did not go out, so the
    // check after the wait covers both.
    bool sent = false;
    const QMetaObject::Connection idle =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &far,
                [&] {
                    // aboutToBlock is emitted each time the loop is about to sleep; exchange sets
                    // the flag and returns its old value, so only the first time goes on.
                    if (std::exchange(spoke, true))
                        return;
                    far.write("last words");
                    // The bytes must be handed to the system before abort, which throws away
                    // whatever Qt still holds in its write buffer.
                    sent = far.waitForBytesWritten(kWait);
                    far.abort();
                });

    QVERIFY(closed.wait(kWait));
    disconnect(idle);
    QVERIFY(sent);
    QCOMPARE(closed.count(), 1);
    // Adds what may still wait in the element, so the test holds whether the last bytes were taken
    // in an arrival or left behind.
    QCOMPARE(got.text + socket->GetData(), QStringLiteral("last words"));
    QCOMPARE(socket->State(), state::kClosing);
    QCOMPARE(error.count(), 0);
}

// A read that fails (here: the system gave up on a peer that stopped
// reading) raises Error, then the close.
void TestSocket::failedReadIsAnError()
{
    // A bare server leaves the accepted end in the test's own hands, so that it can be made to
    // stop reading.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Socket socket(m_context);
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.setRemotePort(server.serverPort());
    QSignalSpy connected(&socket, &Socket::Connected);
    socket.Connect();
    QVERIFY(connected.wait(kWait));
    // The server may have taken the connection while the loop ran for Connected;
    // waitForNewConnection would then wait for another one, so the pending queue is asked first.
    QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(kWait));
    QTcpSocket* far = server.nextPendingConnection();
    // Reads no more, and holds little: the system's window closes.
    far->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 2048);
    // With a buffer of one byte Qt stops reading from the system almost at once; zero would mean
    // no limit.
    far->setReadBufferSize(1);
    // Reaches the element's inner socket, which works as long as that socket is a QObject child of
    // the element.
    auto* own = socket.findChild<QTcpSocket*>();
    QVERIFY(own);
    if (!test::giveUpUnacknowledgedAfter(*own, 300))
        QSKIP("The system sets no limit on unacknowledged bytes here");
    QSignalSpy error(&socket, &Socket::Error);
    QSignalSpy closed(&socket, &Socket::Closed);

    // Little enough for the system to take it all: nothing waits to be
    // written, and the failure is met by the read.
    socket.SendData(QString(256 * 1024, u'w'));
    QVERIFY(error.wait(kWait));
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toInt(), kErrTimedOut);
    QCOMPARE(error.at(0).at(1).toString(),
             QStringLiteral("Connection to 127.0.0.1:%1 timed out").arg(server.serverPort()));
    // kError holds from the Error event on. Closed may be raised in a later turn of the loop,
    // hence the waiting comparison after it.
    QCOMPARE(socket.State(), state::kError);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, kWait);
}

void TestSocket::endOfSendingComesBehindEveryByte_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::newRow("events at once") << EventPacer::kDefaultBudgetNs;
    // With no budget at all, events are put off rather than raised at once, so the close has a
    // chance to overtake data that is still queued.
    QTest::newRow("events waiting their turn") << qint64(0);
}

// The peer sends more than one arrival takes and then stops sending (a half
// close) before any of it is read: every byte is told before the close, and
// the answer to the last piece still reaches the peer.
void TestSocket::endOfSendingComesBehindEveryByte()
{
    QFETCH(qint64, budget);
    if (test::endOfSendingIsANotice() && !peerEndWatchBuilt())
        QSKIP("the system tells the end of the peer's sending by a notice of its own, on which Qt "
              "closes the socket at once; this build (the portable fallback) has no watch to hold "
              "it back, so the answer is never sent");
    SocketContext context;
    context.pacer.setBudget(budget);
    LoopbackPeer peer;
    auto socket = connectedTo(context, peer);
    QVERIFY(socket);
    Collector got(*socket);
    QByteArray request(300 * 1024, '\0');
    for (qsizetype i = 0; i < request.size(); ++i)
        request[i] = char(i * 7 + i / 1024);
    connect(socket.get(), &Socket::DataArrival, this, [&] {
        if (got.text.size() == request.size())
            socket->SendData(QStringLiteral("done"));
    });
    QSignalSpy closed(socket.get(), &Socket::Closed);

    // All of it is with the system before this thread reads any.
    QTcpSocket& far = *peer.connection();
    far.write(request);
    while (far.bytesToWrite() > 0 && far.waitForBytesWritten(kWait)) {
    }
    QCOMPARE(far.bytesToWrite(), qint64(0));
    QVERIFY(test::stopSending(far));

    QVERIFY(closed.wait(kWait));
    QCOMPARE(got.text, QString::fromLatin1(request));
    QVERIFY(got.pieces.size() >= 2);
    QVERIFY(peer.waitForReceived(4));
    QCOMPARE(peer.received(), QByteArray("done"));
}

void TestSocket::closeSendsWhatIsQueued()
{
    LoopbackPeer peer;
    auto socket = connectedTo(m_context, peer);
    QVERIFY(socket);
    const QByteArray tail(1 << 20, 'q');
    socket->SendData(QString::fromLatin1(tail));
    // Called before the event loop runs again, so bytes the system has not yet taken are still
    // queued. The state is kClosed at once, and the peer must see the hang-up only after the full
    // 1 MiB.
    socket->Close();
    QCOMPARE(socket->State(), state::kClosed);
    QVERIFY(peer.waitForHangUp(-1, 20000));
    QCOMPARE(peer.received().size(), tail.size());
}

void TestSocket::failedAttemptRaisesError_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("refusedPort");
    QTest::addColumn<int>("number");
    QTest::newRow("refused") << "127.0.0.1" << true << kErrConnectionRefused;
    QTest::newRow("host not found") << "no-such-host.test" << false << kErrHostNotFound;
    // Two addresses are tried and both refuse, yet the test wants one Error for the whole attempt.
    QTest::newRow("every address refuses") << "closed.test" << true << kErrConnectionRefused;
}

void TestSocket::failedAttemptRaisesError()
{
    QFETCH(QString, host);
    QFETCH(bool, refusedPort);
    QFETCH(int, number);
    // The row that fails in the lookup never gets as far as a port, so any valid number does
    // there.
    const quint16 port = refusedPort ? test::closedPort() : 4242;
    test::ScriptedLookup lookup;  // knows no-such-host.test not
    lookup.names.insert(QStringLiteral("closed.test"), {QHostAddress(QStringLiteral("127.0.0.2")),
                                                        QHostAddress(QHostAddress::LocalHost)});
    Socket socket(m_context);
    socket.setNameLookup(lookup);
    socket.setRemoteHost(host);
    socket.setRemotePort(port);
    QSignalSpy error(&socket, &Socket::Error);
    QSignalSpy connected(&socket, &Socket::Connected);

    socket.Connect();  // the attempt fails later, not here
    QVERIFY(error.wait(15000));
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toInt(), number);
    const QString description = error.at(0).at(1).toString();
    // The text names the host as it was set, such as "closed.test" with its port, and not the
    // address that refused.
    QVERIFY2(description.contains(host + u':' + QString::number(port)), qPrintable(description));
    QCOMPARE(socket.State(), state::kError);
    QCOMPARE(connected.count(), 0);

    // The socket stays in error until closed; then it connects anew.
    const auto again = refusal([&] { socket.Connect(); });
    QVERIFY(again);
    QCOMPARE(again->number, kErrInvalidOperation);
    socket.Close();
    QCOMPARE(socket.State(), state::kClosed);
    LoopbackPeer peer;
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.setRemotePort(peer.port());
    socket.Connect();
    QVERIFY(connected.wait(kWait));
    // Still the one from the first attempt: neither the Close nor the new connection raised
    // another.
    QCOMPARE(error.count(), 1);
}

void TestSocket::closeDuringAttemptSilencesIt_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("connecting") << "127.0.0.1";
    QTest::newRow("looking the name up") << "peer.test";
}

void TestSocket::closeDuringAttemptSilencesIt()
{
    QFETCH(QString, host);
    test::ScriptedLookup lookup;
    lookup.names.insert(QStringLiteral("peer.test"), {QHostAddress(QHostAddress::LocalHost)});
    Socket socket(m_context);
    socket.setNameLookup(lookup);
    socket.setRemoteHost(host);
    // Nobody listens on this port, so an attempt that survived the Close would be bound to raise
    // an Error for the spy to see.
    socket.setRemotePort(test::closedPort());
    QSignalSpy error(&socket, &Socket::Error);
    socket.Connect();
    socket.Close();
    QCOMPARE(socket.State(), state::kClosed);
    // A second attempt made the same way is refused: the first one's refusal,
    // had it been kept, would have come before it.
    Socket marker(m_context);
    marker.setNameLookup(lookup);
    marker.setRemoteHost(host);
    marker.setRemotePort(test::closedPort());
    QSignalSpy refused(&marker, &Socket::Error);
    marker.Connect();
    QVERIFY(refused.wait(kWait));
    QCOMPARE(error.count(), 0);
    QCOMPARE(socket.State(), state::kClosed);
}

using Setup = std::function<void(Socket&, LoopbackPeer&)>;
using Act = std::function<void(Socket&)>;
// QTest columns carry their values through Qt's meta-type system, and this macro must stand at
// global scope.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Act)

void TestSocket::refusedCalls_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Act>("act");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("mentions");

    const Setup closed = [](Socket&, LoopbackPeer&) {};
    const Setup connected = [](Socket& s, LoopbackPeer& peer) {
        s.setRemoteHost(QStringLiteral("127.0.0.1"));
        s.setRemotePort(peer.port());
        QSignalSpy done(&s, &Socket::Connected);
        s.Connect();
        QVERIFY(done.wait(kWait));
    };
    const Setup listening = [](Socket& s, LoopbackPeer&) {
        s.setLocalPort(0);
        s.Listen();
    };
    const auto port = [](qint32 p) { return [p](Socket& s) { s.setRemotePort(p); }; };

    QTest::newRow("send while closed")
        << closed << Act([](Socket& s) { s.SendData(QStringLiteral("x")); }) << kErrWrongState
        << "not connected";
    QTest::newRow("send while listening")
        << listening << Act([](Socket& s) { s.SendData(QStringLiteral("x")); }) << kErrWrongState
        << "not connected";
    QTest::newRow("connect without host") << closed << Act([](Socket& s) {
        s.setRemotePort(23);
        s.Connect();
    }) << kErrHostNotFound << "23";
    QTest::newRow("connect without port") << closed << Act([](Socket& s) {
        s.setRemoteHost(QStringLiteral("10.1.2.3"));
        s.Connect();
    }) << kErrAddressNotAvailable << "10.1.2.3";
    QTest::newRow("remote port 0") << closed << Act(port(0)) << kErrInvalidValue << "0";
    QTest::newRow("remote port 65536") << closed << Act(port(65536)) << kErrInvalidValue << "65536";
    QTest::newRow("remote port -1") << closed << Act(port(-1)) << kErrInvalidValue << "-1";
    QTest::newRow("local port 70000")
        << closed << Act([](Socket& s) { s.setLocalPort(70000); }) << kErrInvalidValue << "70000";
    QTest::newRow("accept an unknown request")
        << closed << Act([](Socket& s) { s.Accept(987654); }) << kErrInvalidArgument << "987654";
    QTest::newRow("connect while connected")
        << connected << Act([](Socket& s) { s.Connect(); }) << kErrInvalidOperation << "127.0.0.1:";
    QTest::newRow("listen while connected")
        << connected << Act([](Socket& s) { s.Listen(); }) << kErrInvalidOperation << "local port";
    QTest::newRow("accept while connected")
        << connected << Act([](Socket& s) { s.Accept(1); }) << kErrInvalidOperation << "1";
    QTest::newRow("listen while listening")
        << listening << Act([](Socket& s) { s.Listen(); }) << kErrInvalidOperation << "local port";
    QTest::newRow("local port while listening")
        << listening << Act([](Socket& s) { s.setLocalPort(5000); }) << kErrInvalidOperation
        << "local port 5000";
    QTest::newRow("connect while listening") << listening << Act([](Socket& s) {
        s.setRemoteHost(QStringLiteral("127.0.0.1"));
        s.setRemotePort(9);
        s.Connect();
    }) << kErrInvalidOperation << "127.0.0.1:9";
    // A host's name is put into the text as it is, a % in it too.
    const QString oddHost = QStringLiteral("a%1b%2.test");
    QTest::newRow("send to a host named with %1") << closed << Act([oddHost](Socket& s) {
        s.setRemoteHost(oddHost);
        s.setRemotePort(23);
        s.SendData(QStringLiteral("x"));
    }) << kErrWrongState << "Cannot send to a%1b%2.test:23: not connected (state 0)";
    QTest::newRow("connect again to a host named with %1")
        << Setup([oddHost](Socket& s, LoopbackPeer&) {
               static const test::ScriptedLookup nobody;
               s.setNameLookup(nobody);
               s.setRemoteHost(oddHost);
               s.setRemotePort(23);
               s.Connect();
           })
        << Act([](Socket& s) { s.Connect(); }) << kErrInvalidOperation
        << "Cannot connect to a%1b%2.test:23: the socket is not closed (state 4)";
}

void TestSocket::refusedCalls()
{
    QFETCH(Setup, setup);
    QFETCH(Act, act);
    QFETCH(int, number);
    QFETCH(QString, mentions);
    LoopbackPeer peer;
    Socket socket(m_context);
    setup(socket, peer);
    // Taken after the setup, so the comparison at the end covers the refused call alone. The local
    // port shows that a refused 70000 or 5000 did not stick.
    const qint16 before = socket.State();
    const qint32 localPort = socket.LocalPort();

    const auto refused = refusal([&] { act(socket); });
    QVERIFY(refused);
    QCOMPARE(refused->number, number);
    QVERIFY2(refused->description.contains(mentions), qPrintable(refused->description));
    QCOMPARE(socket.State(), before);  // a refused call changes nothing
    QCOMPARE(socket.LocalPort(), localPort);
}

void TestSocket::listenAndAcceptThroughTheRegistry()
{
    Socket listener(m_context);
    listener.setLocalPort(0);
    listener.Listen();
    QCOMPARE(listener.State(), state::kListening);
    QVERIFY(listener.LocalPort() > 0);  // the port the system chose

    // Each request is taken over at once by an element of its own.
    std::vector<std::unique_ptr<Socket>> elements;
    std::vector<qint32> ids;
    QStringList addressInRequest;
    std::vector<qint16> stateInRequest;
    // The request is accepted inside the event, while the listener is in kConnectionPending and
    // shows the caller's address. Once the handler is done it is back in kListening, ready for the
    // next.
    connect(&listener, &Socket::ConnectionRequest, this, [&](qint32 id) {
        ids.push_back(id);
        addressInRequest << listener.RemoteHostIP();
        stateInRequest.push_back(listener.State());
        elements.push_back(std::make_unique<Socket>(m_context));
        elements.back()->setLocalPort(0);
        elements.back()->Accept(id);
    });

    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(listener.LocalPort()));
        // Each request is awaited before the next client starts, so clients[i] and elements[i] are
        // the two ends of one connection.
        QTRY_COMPARE_WITH_TIMEOUT(int(ids.size()), i + 1, kWait);
    }
    QCOMPARE(listener.State(), state::kListening);
    QCOMPARE(addressInRequest, QStringList({"127.0.0.1", "127.0.0.1", "127.0.0.1"}));
    QCOMPARE(stateInRequest, std::vector<qint16>(3, state::kConnectionPending));
    QVERIFY(ids[0] < ids[1] && ids[1] < ids[2]);  // never one twice
    // Accept took each request out of the registry as it came, so none is left over.
    QCOMPARE(m_context.requests.waiting(), 0);

    for (int i = 0; i < 3; ++i) {
        Socket& element = *elements[i];
        QCOMPARE(element.State(), state::kConnected);
        QCOMPARE(element.RemoteHostIP(), QStringLiteral("127.0.0.1"));
        // The two ends mirror each other: the client's local port is the element's remote one. The
        // element's own local port is the listener's, although it was set to 0 before Accept.
        QCOMPARE(element.RemotePort(), qint32(clients[i]->localPort()));
        QCOMPARE(element.LocalPort(), listener.LocalPort());
        Collector got(element);
        const QByteArray word = "to element " + QByteArray::number(i);
        clients[i]->write(word);
        QTRY_COMPARE_WITH_TIMEOUT(got.text, QString::fromLatin1(word), kWait);
        element.SendData(QStringLiteral("back %1").arg(i));
        QByteArray reply;
        // The macro evaluates its first argument anew on each try, so += gathers a reply that
        // comes in several parts; a further evaluation with nothing to read adds nothing.
        QTRY_COMPARE_WITH_TIMEOUT(reply += clients[i]->readAll(), "back " + QByteArray::number(i),
                                  kWait);
    }

    QSignalSpy closed(elements[1].get(), &Socket::Closed);
    clients[1]->disconnectFromHost();
    QVERIFY(closed.wait(kWait));
    // Closing one accepted connection must leave the other elements and the listener as they were.
    QCOMPARE(elements[1]->State(), state::kClosing);
    QCOMPARE(elements[1]->RemoteHostIP(), QStringLiteral("127.0.0.1"));
    QCOMPARE(elements[0]->State(), state::kConnected);
    QCOMPARE(listener.State(), state::kListening);
}

void TestSocket::acceptLaterTellsWhatCameMeanwhile()
{
    Socket listener(m_context);
    listener.Listen();
    QTcpSocket client;
    const qint32 id = requestFrom(listener, client);
    QVERIFY(id > 0);
    QCOMPARE(m_context.requests.waiting(), 1);

    // The peer talks, then leaves, before anyone accepts.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::ConnectedState, kWait);
    client.write("early");
    // disconnectFromHost lets pending writes go out first, so "early" travels ahead of the close.
    client.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, kWait);

    Socket element(m_context);
    QSignalSpy closed(&element, &Socket::Closed);
    Collector got(element);
    // The peer has already gone, yet the element starts out in kConnected; the bytes and then the
    // close are told afterwards, in the order they happened.
    element.Accept(id);
    QCOMPARE(element.State(), state::kConnected);
    QCOMPARE(element.RemoteHostIP(), QStringLiteral("127.0.0.1"));
    QVERIFY(got.text.isEmpty());  // nothing is raised from inside Accept
    QVERIFY(closed.wait(kWait));
    QCOMPARE(got.text, QStringLiteral("early"));
    QCOMPARE(element.State(), state::kClosing);
    QCOMPARE(element.RemoteHostIP(), QStringLiteral("127.0.0.1"));

    // A request is taken once.
    Socket other(m_context);
    const auto twice = refusal([&] { other.Accept(id); });
    QVERIFY(twice);
    QCOMPARE(twice->number, kErrInvalidArgument);
}

// What a client sends while its request waits comes first, then what it
// sends once it is accepted.
void TestSocket::bytesBeforeTheAcceptComeFirst()
{
    Socket listener(m_context);
    listener.Listen();
    QTcpSocket client;
    const qint32 id = requestFrom(listener, client);
    QVERIFY(id > 0);
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::ConnectedState, kWait);
    client.write("early, ");
    // The waiting connection has read it before anyone accepts.
    auto* waiting = listener.findChild<QTcpSocket*>();
    QVERIFY(waiting);
    // "early, " is 7 bytes. Qt has then taken them from the system, so no fresh notice will
    // announce them, and the element has to tell of them itself after Accept.
    QTRY_COMPARE_WITH_TIMEOUT(waiting->bytesAvailable(), qint64(7), kWait);

    Socket element(m_context);
    Collector got(element);
    element.Accept(id);
    QVERIFY(got.text.isEmpty());  // nothing is raised from inside Accept
    QTRY_COMPARE_WITH_TIMEOUT(got.text, QStringLiteral("early, "), kWait);
    // Sent only after the first text was seen, so this checks that the element goes on reading
    // once the early bytes are out.
    client.write("then late");
    QTRY_COMPARE_WITH_TIMEOUT(got.text, QStringLiteral("early, then late"), kWait);
    QCOMPARE(element.State(), state::kConnected);
}

void TestSocket::requestsDieWithTheirListener()
{
    Socket listener(m_context);
    listener.Listen();
    QTcpSocket client;
    const qint32 id = requestFrom(listener, client);
    QVERIFY(id > 0);

    listener.Close();
    QCOMPARE(listener.State(), state::kClosed);
    // Closing the listener also hangs up on a caller that was still waiting to be accepted.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, kWait);
    Socket element(m_context);
    const auto refused = refusal([&] { element.Accept(id); });
    QVERIFY(refused);
    QCOMPARE(refused->number, kErrInvalidArgument);

    // The closed listener listens again, and the identifiers go on counting.
    listener.setLocalPort(0);
    listener.Listen();
    QTcpSocket next;
    // Because the count goes on, an identifier kept from before the Close cannot match a newer
    // request.
    QVERIFY(requestFrom(listener, next) > id);
}

void TestSocket::elementMayGoInsideItsClose()
{
    LoopbackPeer peer;
    // release hands the element over to the Closed handler below, which disposes of it. The
    // QPointer turns null when the element is destroyed, and that is what the test waits for.
    QPointer<Socket> socket = connectedTo(m_context, peer).release();
    QVERIFY(socket);
    connect(socket.data(), &Socket::Closed, this, [&] {
        socket->Close();
        // Deletion is put off to the event loop, since the element is still in the middle of
        // raising Closed at this point.
        socket->deleteLater();
    });
    peer.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), kWait);
}

void TestSocket::listenOnATakenPort()
{
    Socket first(m_context);
    first.Listen();
    Socket second(m_context);
    second.setLocalPort(first.LocalPort());
    // The clash is reported by Listen itself, not by a later Error event, and the second element
    // stays closed.
    const auto refused = refusal([&] { second.Listen(); });
    QVERIFY(refused);
    QCOMPARE(refused->number, kErrAddressInUse);
    QVERIFY2(refused->description.contains(QString::number(first.LocalPort())),
             qPrintable(refused->description));
    QCOMPARE(second.State(), state::kClosed);
}

void TestSocket::failuresGetTheControlsNumbers_data()
{
    QTest::addColumn<QAbstractSocket::SocketError>("error");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("number");
    QTest::newRow("refused") << QAbstractSocket::ConnectionRefusedError << "Connection refused"
                             << kErrConnectionRefused;
    QTest::newRow("no such host") << QAbstractSocket::HostNotFoundError << "Host not found"
                                  << kErrHostNotFound;
    // The number follows Qt's error code, whatever language its text is in.
    QTest::newRow("timed out") << QAbstractSocket::SocketTimeoutError << "Zeitüberschreitung"
                               << kErrTimedOut;
    QTest::newRow("timed out, no text")
        << QAbstractSocket::SocketTimeoutError << "" << kErrTimedOut;
    // Together with the two rows before it, this shows that the text has no say in the number: the
    // code is NetworkError, so it gives kErrNetworkUnreachable despite the wording.
    QTest::newRow("network error that reads like a time-out")
        << QAbstractSocket::NetworkError << "Connection timed out" << kErrNetworkUnreachable;
    QTest::newRow("unreachable") << QAbstractSocket::NetworkError << "Network unreachable"
                                 << kErrNetworkUnreachable;
    QTest::newRow("anything else")
        << QAbstractSocket::UnknownSocketError << "Unknown error" << kErrConnectionReset;
}

void TestSocket::failuresGetTheControlsNumbers()
{
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(QString, detail);
    QFETCH(int, number);
    // Called directly, so codes that are hard to provoke on a real connection can be checked. The
    // target must appear in the description even when detail is empty.
    const SocketFailure failure = socketFailure(error, QStringLiteral("10.9.8.7:23"), detail);
    QCOMPARE(failure.number, number);
    QVERIFY2(failure.description.contains(QStringLiteral("10.9.8.7:23")),
             qPrintable(failure.description));
}

// The component's own paths past Qt, which lean on where Qt's socket engine
// keeps its read notice, are in use on both ends of a connection wherever
// they are built: a Qt that keeps it elsewhere fails here, rather than the
// program falling back to Qt's ways without a word.
void TestSocket::fastPathsAreInUse()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::ConnectedState, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    net::ReadySet set;
    for (QTcpSocket* socket : {&client, accepted.get()}) {
        std::unique_ptr<net::DirectRead> reader(net::readDirectly(*socket, set, [] {}));
        QCOMPARE(reader != nullptr, net::directReadBuilt());
        std::unique_ptr<net::PeerEndWatch> watch(net::watchPeerEnd(*socket, [] {}));
        QCOMPARE(watch && watch->watching(), net::peerEndWatchBuilt());
    }
}

// Timers and sockets need only a core event loop, so no GUI is started. The class with Q_OBJECT is
// declared in a .cpp file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestSocket)
#include "tst_socket.moc"

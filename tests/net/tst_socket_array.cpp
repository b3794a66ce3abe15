#include "common/error.h"
#include "common/error_numbers.h"
#include "net/socket/os_accept.h"
#include "net/socket/socket_array.h"
#include "net/socket/socket_errors.h"
#include "tests/support/loopback_client.h"
#include "tests/support/system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace qv;
using net::SocketArray;
using test::LoopbackClient;

namespace {

// Socket(0) listening on a port of the system's choosing.
struct Listening {
    net::SocketContext context;
    SocketArray Socket{context};
    QSignalSpy requests{&Socket, &SocketArray::ConnectionRequest};
    QSignalSpy arrivals{&Socket, &SocketArray::DataArrival};
    QSignalSpy closes{&Socket, &SocketArray::Closed};

    Listening()
    {
        Socket(0).setLocalPort(0);
        Socket(0).Listen();
    }
    quint16 port() { return quint16(Socket(0).LocalPort()); }

    // Waits for the next request and returns its identifier (0: none came).
    qint32 nextRequest(int seen)
    {
        if (!QTest::qWaitFor([&] { return requests.size() > seen; }, 5000))
            return 0;
        return requests.at(seen).at(1).toInt();
    }

    // Element `element` takes the next request in; false when none came.
    bool acceptNext(int seen, qint16 element = 1)
    {
        const qint32 id = nextRequest(seen);
        if (id <= 0)
            return false;
        Socket.Load(element);
        Socket(element).Accept(id);
        return true;
    }
};

int errorNumber(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PlatformError& error) {
        return error.number;
    }
    return 0;
}

}  // namespace

class SocketArrayTest : public QObject {
    Q_OBJECT
private slots:
    void requestAcceptAndTalk();
    void identifiersAreNeverReused();
    void identifiersCountRoundPastTheirTop();
    void indexErrors();
    void lowestFree();
    void destroyInsideClose_data();
    void destroyInsideClose();
    void reloadedIndexGetsOnlyItsOwnEvents();
    void refusedRequestIsDisconnected();
    void portInUse();
    void peerGoneInTheMiddleOfAReply();
    void outOfDescriptorsGoesOnServing();
    void burstsSpreadOverTurns();
    void manyQuietAndAFewBusy();
};

void SocketArrayTest::requestAcceptAndTalk()
{
    Listening l;
    LoopbackClient client(l.port());
    const qint32 id = l.nextRequest(0);
    QVERIFY(id > 0);
    QCOMPARE(l.requests.at(0).at(0).value<qint16>(), qint16(0));
    QCOMPARE(l.Socket(0).RemoteHostIP(), QStringLiteral("127.0.0.1"));

    l.Socket.Load(1);
    QCOMPARE(l.Socket.count(), 2);
    l.Socket(1).Accept(id);
    QCOMPARE(l.Socket(1).State(), net::state::kConnected);
    QCOMPARE(l.Socket(1).RemoteHostIP(), QStringLiteral("127.0.0.1"));

    client.send(QByteArray("hello\0\xff", 7));
    QTRY_COMPARE(l.arrivals.size(), 1);
    QCOMPARE(l.arrivals.at(0).at(0).value<qint16>(), qint16(1));
    QCOMPARE(l.Socket(1).GetData(), QString::fromLatin1("hello\0\xff", 7));

    l.Socket(1).SendData(QStringLiteral("OK\r"));
    QVERIFY(client.waitForReceived(3));
    QCOMPARE(client.received(), QByteArray("OK\r"));

    client.hangUp();
    QTRY_COMPARE(l.closes.size(), 1);
    QCOMPARE(l.closes.at(0).at(0).value<qint16>(), qint16(1));
    QCOMPARE(l.Socket(1).RemoteHostIP(), QStringLiteral("127.0.0.1"));
}

// A native descriptor is reused as soon as it is free; the identifiers are not.
void SocketArrayTest::identifiersAreNeverReused()
{
    Listening l;
    std::set<qint32> ids;
    for (int i = 0; i < 20; ++i) {
        auto client = std::make_unique<LoopbackClient>(l.port());
        const qint32 id = l.nextRequest(i);
        QVERIFY(id > 0);
        QVERIFY2(ids.insert(id).second, qPrintable(QString::number(id)));
        l.Socket.Load(1);
        l.Socket(1).Accept(id);
        client->hangUp();
        QTRY_COMPARE(l.closes.size(), i + 1);
        l.Socket(1).Close();
        l.Socket.Unload(1);
    }
    // An identifier taken once cannot be accepted twice.
    l.Socket.Load(1);
    QCOMPARE(errorNumber([&] { l.Socket(1).Accept(*ids.begin()); }), kErrInvalidArgument);
}

// Past 2^31 - 1 requests the count starts again at 1, never at 0 or below.
void SocketArrayTest::identifiersCountRoundPastTheirTop()
{
    net::PendingConnections registry(std::numeric_limits<qint32>::max() - 1);
    QTcpSocket a, b, c;
    QCOMPARE(registry.add(&a, QStringLiteral("127.0.0.1"), 1), std::numeric_limits<qint32>::max());
    QCOMPARE(registry.add(&b, QStringLiteral("127.0.0.1"), 2), 1);
    QCOMPARE(registry.add(&c, QStringLiteral("127.0.0.1"), 3), 2);
    QCOMPARE(registry.take(std::numeric_limits<qint32>::max()).socket.data(), &a);
    QCOMPARE(registry.take(1).peerPort, quint16(2));
}

void SocketArrayTest::indexErrors()
{
    net::SocketContext context;
    SocketArray Socket(context);
    QCOMPARE(Socket.count(), 1);
    QCOMPARE(errorNumber([&] { Socket(5); }), kErrNoSuchElement);
    QCOMPARE(errorNumber([&] { Socket(-1); }), kErrNoSuchElement);
    QCOMPARE(errorNumber([&] { Socket.Unload(5); }), kErrNoSuchElement);
    QCOMPARE(errorNumber([&] { Socket.Unload(0); }), kErrCannotUnload);
    QCOMPARE(errorNumber([&] { Socket.Load(0); }), kErrAlreadyLoaded);
    Socket.Load(3);
    QCOMPARE(errorNumber([&] { Socket.Load(3); }), kErrAlreadyLoaded);
    QCOMPARE(Socket(3).State(), net::state::kClosed);
    QCOMPARE(Socket(3).LocalPort(), 0);
    Socket.Unload(3);
    QCOMPARE(errorNumber([&] { Socket(3); }), kErrNoSuchElement);
    QCOMPARE(Socket.count(), 1);
}

void SocketArrayTest::lowestFree()
{
    net::SocketContext context;
    SocketArray Socket(context);
    QCOMPARE(Socket.lowestFree(), qint16(1));
    for (qint16 i : {1, 2, 3})
        Socket.Load(i);
    QCOMPARE(Socket.lowestFree(), qint16(4));
    Socket.Unload(2);
    QCOMPARE(Socket.lowestFree(), qint16(2));
    Socket.Unload(1);
    QCOMPARE(Socket.lowestFree(), qint16(1));
    Socket.Load(SocketArray::kMaxIndex);
    QCOMPARE(Socket.lowestFree(), qint16(1));
}

// The element is closed and unloaded inside its own Close event, as the
// server does; whatever the peer did before, nothing of the element is
// delivered afterwards and its memory goes once the event loop has it back.
void SocketArrayTest::destroyInsideClose_data()
{
    QTest::addColumn<bool>("dataFirst");
    QTest::addColumn<bool>("closeBeforeAccept");
    QTest::newRow("close") << false << false;
    QTest::newRow("data, then close") << true << false;
    QTest::newRow("close before the accept") << false << true;
    QTest::newRow("data and close before the accept") << true << true;
}

void SocketArrayTest::destroyInsideClose()
{
    QFETCH(bool, dataFirst);
    QFETCH(bool, closeBeforeAccept);
    Listening l;
    QPointer<net::Socket> element;
    QList<QString> events;
    // An event for an index with no element is noted, not handled.
    const auto unloaded = [&](qint16 index) {
        if (l.Socket.isLoaded(index))
            return false;
        events << QStringLiteral("event of unloaded %1").arg(index);
        return true;
    };
    connect(&l.Socket, &SocketArray::DataArrival, this, [&](qint16 index, qint32) {
        if (!unloaded(index))
            events << QStringLiteral("data %1 %2").arg(index).arg(l.Socket(index).GetData());
    });
    connect(&l.Socket, &SocketArray::Closed, this, [&](qint16 index) {
        if (unloaded(index))
            return;
        events << QStringLiteral("close %1 %2").arg(index).arg(l.Socket(index).RemoteHostIP());
        l.Socket(index).Close();
        l.Socket.Unload(index);
        QVERIFY(!l.Socket.isLoaded(index));
    });

    LoopbackClient client(l.port());
    const qint32 id = l.nextRequest(0);
    QVERIFY(id > 0);
    auto peerActs = [&] {
        if (dataFirst)
            client.send("bye");
        client.hangUp();
        QVERIFY(client.waitDisconnected());
    };
    if (closeBeforeAccept) {
        peerActs();
        // The waiting connection, a child of the listener, has heard the hang-up.
        const QList<QTcpSocket*> waiting = l.Socket(0).findChildren<QTcpSocket*>();
        QCOMPARE(waiting.size(), 1);
        QTRY_VERIFY(waiting.first()->state() != QAbstractSocket::ConnectedState);
    }
    l.Socket.Load(1);
    element = &l.Socket(1);
    l.Socket(1).Accept(id);
    if (!closeBeforeAccept)
        peerActs();

    QTRY_COMPARE(events.size(), dataFirst ? 2 : 1);
    if (dataFirst)
        QCOMPARE(events.at(0), QStringLiteral("data 1 bye"));
    QCOMPARE(events.last(), QStringLiteral("close 1 127.0.0.1"));
    QTRY_VERIFY(element.isNull());
    // A second client's data comes through the same path behind anything of
    // element 1 that was still on its way: past it, nothing else has come.
    LoopbackClient next(l.port());
    QVERIFY(l.acceptNext(1, 2));
    next.send("next");
    QTRY_VERIFY(events.last().startsWith(QStringLiteral("data 2")));
    QCOMPARE(events.size(), dataFirst ? 3 : 2);
    QCOMPARE(events.last(), QStringLiteral("data 2 next"));
}

// An index loaded again at once (the server's next connection) hears only
// from its new element.
void SocketArrayTest::reloadedIndexGetsOnlyItsOwnEvents()
{
    Listening l;
    LoopbackClient first(l.port());
    QVERIFY(l.acceptNext(0));
    first.send("old");
    QTRY_COMPARE(l.arrivals.size(), 1);
    // More is on its way to the old element when it goes.
    first.send("more");
    QVERIFY(first.socket().waitForBytesWritten(1000));
    l.Socket.Unload(1);

    LoopbackClient second(l.port());
    QVERIFY(l.acceptNext(1));
    second.send("new");
    QTRY_COMPARE(l.arrivals.size(), 2);
    QCOMPARE(l.Socket(1).GetData(), QStringLiteral("new"));
    // The old client goes on sending, if it has not yet seen its connection
    // reset: none of it reaches the new element, and the client learns that
    // the connection is gone (Wine tells a client of this process the reset
    // only once it sends again).
    if (!first.disconnected()) {
        first.send("late");
        first.socket().flush();
    }
    QVERIFY(first.waitDisconnected());
    // The new client sends once more: its arrival comes behind anything of
    // the old element that was still on its way, and is the only one since.
    second.send("next");
    QTRY_COMPARE(l.arrivals.size(), 3);
    QCOMPARE(l.arrivals.last().at(0).value<qint16>(), qint16(1));
    QCOMPARE(l.Socket(1).GetData(), QStringLiteral("next"));
    QCOMPARE(l.closes.size(), 0);
}

void SocketArrayTest::refusedRequestIsDisconnected()
{
    Listening l;
    LoopbackClient client(l.port());
    const qint32 id = l.nextRequest(0);
    QVERIFY(client.waitConnected());
    l.Socket.Refuse(id);
    QVERIFY(client.waitDisconnected());
    l.Socket.Load(1);
    QCOMPARE(errorNumber([&] { l.Socket(1).Accept(id); }), kErrInvalidArgument);
    l.Socket.Refuse(id);  // nothing left to refuse
}

void SocketArrayTest::portInUse()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::Any, 0));
    net::SocketContext context;
    SocketArray Socket(context);
    Socket(0).setLocalPort(taken.serverPort());
    try {
        Socket(0).Listen();
        QFAIL("listened on a taken port");
    } catch (const PlatformError& error) {
        QCOMPARE(error.number, kErrAddressInUse);
        QVERIFY2(error.description.contains(QString::number(taken.serverPort())),
                 qPrintable(error.description));
    }
    // It goes on: another port listens.
    Socket(0).setLocalPort(0);
    Socket(0).Listen();
    QCOMPARE(Socket(0).State(), net::state::kListening);
}

// The peer hangs up while a large reply is still going out: the element
// reports the close and goes without a fault.
void SocketArrayTest::peerGoneInTheMiddleOfAReply()
{
    Listening l;
    auto client = std::make_unique<LoopbackClient>(l.port());
    QVERIFY(l.acceptNext(0));
    connect(&l.Socket, &SocketArray::Closed, this, [&](qint16 index) {
        l.Socket(index).Close();
        l.Socket.Unload(index);
    });
    l.Socket(1).SendData(QString(8 << 20, u'x'));
    QVERIFY(client->waitForReceived(1));
    client->socket().abort();
    client.reset();
    QTRY_COMPARE(l.closes.size(), 1);
    QVERIFY(!l.Socket.isLoaded(1));
    QCOMPARE(l.Socket.count(), 1);
}

// With every descriptor taken, the system cannot hand the listener a new
// connection: the connections already made are served on, the listener does
// not spin on the refusal, and it takes the waiting client in once
// descriptors are free again.
void SocketArrayTest::outOfDescriptorsGoesOnServing()
{
    if (!test::hasDescriptorLimit())
        QSKIP("this system sets no per-process limit of descriptors to run out of");
    if (!net::acceptsOnItsOwn())
        QSKIP("Qt accepts here, and holds no client back for want of descriptors");
    Listening l;
    LoopbackClient served(l.port());
    QVERIFY(l.acceptNext(0));

    std::vector<std::unique_ptr<QFile>> taken;
    for (;;) {
        auto file = std::make_unique<QFile>(QStringLiteral("/dev/null"));
        if (!file->open(QIODevice::ReadOnly))
            break;
        taken.push_back(std::move(file));
    }
    QVERIFY(!taken.empty());
    taken.pop_back();  // the last one is for the client's own socket
    LoopbackClient waiting(l.port());
    QVERIFY(waiting.waitConnected());  // the system completes it in the backlog

    // Five tries of the listener (each counts the descriptors anew, a tenth
    // of a second apart) take little CPU: it waits between them.
    const double cpuBefore = test::processCpuMs();
    QElapsedTimer spent;
    spent.start();
    const qint64 counted = l.context.descriptors.timesCounted();
    QTRY_VERIFY(l.context.descriptors.timesCounted() >= counted + 5);
    const double cpuMs = test::processCpuMs() - cpuBefore;
    QCOMPARE(l.requests.size(), 1);
    QVERIFY2(cpuMs < 0.4 * double(spent.elapsed()),
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpuMs).arg(spent.elapsed())));

    served.send("ping");
    QTRY_COMPARE(l.arrivals.size(), 1);
    QCOMPARE(l.Socket(1).GetData(), QStringLiteral("ping"));

    taken.clear();
    QVERIFY(l.nextRequest(1) > 0);
}

// A burst of connection requests, then a burst of closes. With a budget of
// nothing the pacer runs one event a turn: each request and each close comes
// in a turn of its own, the requests in the order the clients came.
void SocketArrayTest::burstsSpreadOverTurns()
{
    Listening l;
    l.context.pacer.setBudget(0);
    int turn = 0;
    std::vector<int> requestTurns, closeTurns;
    std::vector<quint16> acceptedPorts;
    qint16 next = 1;
    connect(&l.Socket, &SocketArray::ConnectionRequest, this, [&](qint16, qint32 id) {
        requestTurns.push_back(turn);
        l.Socket.Load(next);
        l.Socket(next).Accept(id);
        acceptedPorts.push_back(quint16(l.Socket(next).RemotePort()));
        ++next;
    });
    connect(&l.Socket, &SocketArray::Closed, this, [&](qint16 index) {
        closeTurns.push_back(turn);
        l.Socket(index).Close();
        l.Socket.Unload(index);
    });
    // One turn of the event loop at a time, each counted.
    QTimer wake;
    wake.start(5);
    const auto turnsUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer spent;
        spent.start();
        while (!done() && spent.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ++turn;
        }
        return done();
    };
    const auto oneATurn = [](std::vector<int> turns) {
        return std::adjacent_find(turns.begin(), turns.end()) == turns.end();
    };

    constexpr int kBurst = 8;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    std::vector<quint16> clientPorts;
    for (int i = 0; i < kBurst; ++i) {
        clients.push_back(test::connectedNow(l.port()));
        QVERIFY(clients.back());
        clientPorts.push_back(clients.back()->localPort());
    }
    QVERIFY(turnsUntil([&] { return requestTurns.size() == kBurst; }));
    QCOMPARE(acceptedPorts, clientPorts);
    QVERIFY(oneATurn(requestTurns));

    for (auto& client : clients)
        client->abort();
    QVERIFY(turnsUntil([&] { return closeTurns.size() == kBurst; }));
    QVERIFY(oneATurn(closeTurns));
    QCOMPARE(l.Socket.count(), 1);
}

QTEST_GUILESS_MAIN(SocketArrayTest)
#include "tst_socket_array.moc"

// Thousands of connections held, a few of them busy: every busy one's bytes
// come in order and whole, and its replies go back whole; a quiet one that
// closes, resets or stops sending is noticed at once; the others hear
// nothing. Where the system has a set to watch them all through, the
// connections' own notifiers rest.
void SocketArrayTest::manyQuietAndAFewBusy()
{
    constexpr int kBusy = 4, kMessages = 300;
    const qint64 limitBefore = net::descriptorLimit();
    const qint64 limit = test::setDescriptorLimit(8192);
    const auto restore = qScopeGuard([&] {
        if (limitBefore > 0)
            test::setDescriptorLimit(limitBefore);
    });
    // Two descriptors a connection in this process, and some to spare.
    const int quiet = limit < 0 ? 3000 : int(std::min<qint64>(3000, (limit - 200) / 2 - kBusy));
    QVERIFY(quiet >= 200);

    Listening l;
    qint16 next = 1;
    connect(&l.Socket, &SocketArray::ConnectionRequest, this, [&](qint16, qint32 id) {
        l.Socket.Load(next);
        l.Socket(next++).Accept(id);
    });
    std::map<qint16, QByteArray> got;
    connect(&l.Socket, &SocketArray::DataArrival, this, [&](qint16 index, qint32) {
        const QByteArray bytes = l.Socket(index).GetBytes();
        got[index] += bytes;
        l.Socket(index).SendData(QString::fromLatin1(bytes));
    });

    std::vector<std::unique_ptr<QTcpSocket>> quietOnes;
    while (int(quietOnes.size()) < quiet) {
        // In steps the listen queue holds.
        for (int i = 0; i < 500 && int(quietOnes.size()) < quiet; ++i) {
            quietOnes.push_back(test::connectedNow(l.port()));
            QVERIFY(quietOnes.back());
        }
        QTRY_COMPARE(int(next) - 1, int(quietOnes.size()));
    }
    std::vector<std::unique_ptr<LoopbackClient>> busy;
    for (int b = 0; b < kBusy; ++b)
        busy.push_back(std::make_unique<LoopbackClient>(l.port()));
    QTRY_COMPARE(int(next) - 1, quiet + kBusy);
    // Where the set watches them, no connection's own read notifier is on,
    // before the traffic or after it.
    const bool inSet = l.context.ready.watched() > 0;
    const auto noOwnNotices = [&] {
        for (qint16 i = 1; i < next; ++i)
            for (const QSocketNotifier* n : l.Socket(i).findChildren<QSocketNotifier*>())
                if (n->type() == QSocketNotifier::Read && n->isEnabled())
                    return false;
        return true;
    };
    if (inSet) {
        QCOMPARE(l.context.ready.watched(), quiet + kBusy);
        QVERIFY(noOwnNotices());
    }

    // The busy ones send their numbered lines in turn, each line a write.
    std::vector<QByteArray> sent(kBusy);
    for (int m = 0; m < kMessages; ++m) {
        for (int b = 0; b < kBusy; ++b) {
            const QByteArray line = QByteArray::number(b) + ':' + QByteArray::number(m) + '\n';
            sent[std::size_t(b)] += line;
            busy[std::size_t(b)]->send(line);
        }
        if (m % 50 == 0)
            QCoreApplication::processEvents();
    }
    for (int b = 0; b < kBusy; ++b) {
        const QByteArray& expected = sent[std::size_t(b)];
        QVERIFY(busy[std::size_t(b)]->waitForReceived(expected.size(), 10000));
        QCOMPARE(busy[std::size_t(b)]->received(), expected);
        // The element that took it in is among the last ones, the busy ones'.
        const auto element = std::find_if(got.begin(), got.end(), [&](const auto& e) {
            return e.second.startsWith(QByteArray::number(b) + ':');
        });
        QVERIFY(element != got.end());
        QVERIFY(element->first > quiet);
        QCOMPARE(element->second, expected);
    }
    QCOMPARE(got.size(), std::size_t(kBusy));
    QCOMPARE(l.closes.size(), 0);
    if (inSet)
        QVERIFY(noOwnNotices());

    // Three quiet ones end, each its own way, far apart in the set.
    const int closing = 0, resetting = quiet / 2, halfClosing = quiet - 1;
    QVERIFY(test::resetOnClose(*quietOnes[std::size_t(resetting)]));
    QElapsedTimer since;
    since.start();
    quietOnes[std::size_t(closing)]->disconnectFromHost();
    quietOnes[std::size_t(resetting)]->close();
    QVERIFY(test::stopSending(*quietOnes[std::size_t(halfClosing)]));
    QTRY_COMPARE(l.closes.size(), 3);
    QVERIFY2(since.elapsed() < 1000, qPrintable(QString::number(since.elapsed())));
    std::set<qint16> closed;
    for (const QList<QVariant>& c : l.closes)
        closed.insert(c.at(0).value<qint16>());
    QCOMPARE(closed, (std::set<qint16>{qint16(closing + 1), qint16(resetting + 1),
                                       qint16(halfClosing + 1)}));
    QCOMPARE(got.size(), std::size_t(kBusy));
    QCOMPARE(l.Socket(qint16(quiet / 3)).State(), net::state::kConnected);
    // The ended ones have left the set.
    if (inSet)
        QCOMPARE(l.context.ready.watched(), quiet + kBusy - 3);
}

#include "net/socket/event_pacer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

using qv::net::EventPacer;

namespace {

// A pacer on a clock that only the events move: each event "takes" what it
// adds to `now`.
struct Paced {
    qint64 now = 0;
    EventPacer pacer;
    QObject owner;
    QStringList ran;

    explicit Paced(qint64 budget) : pacer(budget, [this] { return now; }) {}

    EventPacer::Event event(const QString& name, qint64 cost)
    {
        return [this, name, cost] {
            ran << name;
            now += cost;
        };
    }

    // Event-loop turns until nothing waits (each processEvents() is one turn).
    int turnsToDrain()
    {
        int turns = 0;
        while (pacer.waiting() > 0 && turns < 100) {
            QCoreApplication::processEvents();
            ++turns;
        }
        return turns;
    }
};

}  // namespace

class EventPacerTest : public QObject {
    Q_OBJECT
private slots:
    void pastTheBudgetEventsWaitInOrder();
    void waitingEventsSpreadOverTurns_data();
    void waitingEventsSpreadOverTurns();
    void eventsOfAGoneOwnerAreDropped();
    void aNestedEventLoopKeepsThemGoing();
};

// Events run at once while the turn has room; the first past it waits, and so
// does every later one, also in a fresh turn, until the waiting ones have run.
void EventPacerTest::pastTheBudgetEventsWaitInOrder()
{
    Paced p(10);
    QVERIFY(p.pacer.run(&p.owner, p.event(QStringLiteral("a"), 6)));
    QVERIFY(p.pacer.run(&p.owner, p.event(QStringLiteral("b"), 6)));
    QVERIFY(!p.pacer.run(&p.owner, p.event(QStringLiteral("c"), 12)));
    QVERIFY(!p.pacer.run(&p.owner, p.event(QStringLiteral("d"), 1)));
    QCOMPARE(p.ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    QCoreApplication::processEvents();  // c alone fills the next turn
    QCOMPARE(p.ran.size(), 3);
    QVERIFY(!p.pacer.run(&p.owner, p.event(QStringLiteral("e"), 1)));
    QCOMPARE(p.turnsToDrain(), 1);
    QCOMPARE(p.ran, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                 QStringLiteral("d"), QStringLiteral("e")}));

    QCoreApplication::processEvents();
    QVERIFY(p.pacer.run(&p.owner, p.event(QStringLiteral("f"), 1)));
}

void EventPacerTest::waitingEventsSpreadOverTurns_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("cost");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("turns");
    // clang-format off
    QTest::newRow("two a turn")        << qint64(10)  << qint64(6) << 6 << 3;
    QTest::newRow("all in one turn")   << qint64(100) << qint64(6) << 6 << 1;
    QTest::newRow("one over budget")   << qint64(10)  << qint64(50) << 3 << 3;
    QTest::newRow("budget 0: one a turn") << qint64(0) << qint64(0) << 4 << 4;
    // clang-format on
}

void EventPacerTest::waitingEventsSpreadOverTurns()
{
    QFETCH(qint64, budget);
    QFETCH(qint64, cost);
    QFETCH(int, events);
    QFETCH(int, turns);
    Paced p(budget);
    QStringList expected;
    for (int i = 0; i < events; ++i) {
        expected << QString::number(i);
        p.pacer.post(&p.owner, p.event(expected.last(), cost));
    }
    QCOMPARE(p.ran, QStringList{});
    QCOMPARE(p.turnsToDrain(), turns);
    QCOMPARE(p.ran, expected);
}

void EventPacerTest::eventsOfAGoneOwnerAreDropped()
{
    Paced p(0);
    auto gone = std::make_unique<QObject>();
    p.pacer.post(gone.get(), p.event(QStringLiteral("gone 1"), 0));
    p.pacer.post(&p.owner, p.event(QStringLiteral("kept"), 0));
    p.pacer.post(gone.get(), p.event(QStringLiteral("gone 2"), 0));
    gone.reset();
    QCOMPARE(p.turnsToDrain(), 1);  // the dead ones take no turn of their own
    QCOMPARE(p.ran, QStringList{QStringLiteral("kept")});
}

// An event that runs a nested event loop (a message box) does not hold up
// the ones waiting behind it.
void EventPacerTest::aNestedEventLoopKeepsThemGoing()
{
    Paced p(0);
    bool secondRan = false;
    bool secondRanInsideFirst = false;
    QEventLoop* inner = nullptr;
    p.pacer.post(&p.owner, [&] {
        QEventLoop loop;
        inner = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        inner = nullptr;
        secondRanInsideFirst = secondRan;
    });
    p.pacer.post(&p.owner, [&] {
        secondRan = true;
        if (inner)
            inner->quit();
    });
    QTRY_VERIFY(p.pacer.waiting() == 0 && secondRanInsideFirst);
}

QTEST_GUILESS_MAIN(EventPacerTest)
#include "tst_event_pacer.moc"

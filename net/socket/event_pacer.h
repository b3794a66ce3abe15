#pragma once

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <vector>

namespace qv::net {

// Spreads the sockets' events over turns of the event loop, so that timers,
// paints and input get their turn however many connections are busy.
//
// A turn lasts from the moment the event loop wakes until it waits again. An
// event runs at once while nothing is waiting and the turn has used less than
// its budget; past that, events wait in the order they came and run from the
// event loop, a budget's worth a turn (at least one, so that all of them go).
// The events of an owner that is gone by then are dropped.
//
// One pacer serves the thread that made it; the sockets of one thread share
// one (see SocketContext).
class EventPacer {
public:
    using Event = std::function<void()>;
    using Clock = std::function<qint64()>;  // a steady clock, in nanoseconds

    static constexpr qint64 kDefaultBudgetNs = 2'000'000;

    explicit EventPacer(qint64 budgetNs = kDefaultBudgetNs, Clock clock = {});
    EventPacer(const EventPacer&) = delete;
    EventPacer& operator=(const EventPacer&) = delete;

    // Runs `event` now if the turn has room for it, else queues it; true when it ran.
    bool run(QObject* owner, Event event);
    // Whether an event may run now: nothing waits and the turn has room.
    bool mayRunNow();
    // Queues `event` for the event loop, behind any that wait.
    void post(QObject* owner, Event event);
    // Runs `event` once the turn ends, before the event loop waits again
    // (at once where there is no event loop); dropped when `owner` is gone.
    void atTurnEnd(QObject* owner, Event event);

    std::size_t waiting() const { return m_waiting.size(); }
    // 0 makes every event wait for the event loop, one a turn.
    void setBudget(qint64 ns) { m_budgetNs = ns; }
    qint64 budget() const { return m_budgetNs; }

private:
    struct Waiting {
        QPointer<QObject> owner;
        Event event;
    };

    void hearTurnEnds();
    void endTurn();
    bool turnHasRoom();
    void scheduleDrain();
    void drain();

    QObject m_context;  // where the drains are posted, and the turn's end is heard
    QPointer<QAbstractEventDispatcher> m_dispatcher;
    Clock m_clock;
    qint64 m_budgetNs;
    qint64 m_turnStart = -1;  // -1: no event has run in this turn yet
    bool m_drainPosted = false;
    std::deque<Waiting> m_waiting;
    std::vector<Waiting> m_atTurnEnd;
};

}  // namespace qv::net

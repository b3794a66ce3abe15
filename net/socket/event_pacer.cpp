#include "net/socket/event_pacer.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>

#include <chrono>

namespace qv::net {

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

EventPacer::EventPacer(qint64 budgetNs, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyNs)), m_budgetNs(budgetNs)
{}

bool EventPacer::run(QObject* owner, Event event)
{
    if (!mayRunNow()) {
        post(owner, std::move(event));
        return false;
    }
    event();
    return true;
}

bool EventPacer::mayRunNow()
{
    return m_waiting.empty() && turnHasRoom();
}

void EventPacer::post(QObject* owner, Event event)
{
    m_waiting.push_back({owner, std::move(event)});
    scheduleDrain();
}

// The turn ends when the event loop is about to wait again, or wakes.
void EventPacer::hearTurnEnds()
{
    if (m_dispatcher)
        return;
    m_dispatcher = QAbstractEventDispatcher::instance();
    if (!m_dispatcher)
        return;
    const auto endTurn = [this] { this->endTurn(); };
    QObject::connect(m_dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_context, endTurn);
    QObject::connect(m_dispatcher, &QAbstractEventDispatcher::awake, &m_context, endTurn);
}

void EventPacer::endTurn()
{
    m_turnStart = -1;
    // What runs at the turn's end may ask for the next turn's end.
    std::vector<Waiting> due;
    due.swap(m_atTurnEnd);
    for (Waiting& next : due) {
        if (next.owner)
            next.event();
    }
    // Its room serves the next turn, with no allocation, unless that turn
    // already has one of its own.
    if (m_atTurnEnd.empty()) {
        due.clear();
        due.swap(m_atTurnEnd);
    }
}

void EventPacer::atTurnEnd(QObject* owner, Event event)
{
    hearTurnEnds();
    if (!m_dispatcher) {
        event();
        return;
    }
    m_atTurnEnd.push_back({owner, std::move(event)});
}

bool EventPacer::turnHasRoom()
{
    hearTurnEnds();
    const qint64 now = m_clock();
    if (m_turnStart < 0)
        m_turnStart = now;
    return now - m_turnStart < m_budgetNs;
}

void EventPacer::scheduleDrain()
{
    if (m_drainPosted)
        return;
    m_drainPosted = true;
    QMetaObject::invokeMethod(
        &m_context, [this] { drain(); }, Qt::QueuedConnection);
}

// Runs waiting events while the turn has room, at least one. A drain stays
// posted while any wait, so that an event running a nested event loop (a
// message box) does not hold up the ones behind it.
void EventPacer::drain()
{
    m_drainPosted = false;
    for (bool first = true;; first = false) {
        while (!m_waiting.empty() && !m_waiting.front().owner)
            m_waiting.pop_front();
        if (m_waiting.empty() || !(turnHasRoom() || first))
            break;
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!m_waiting.empty())
            scheduleDrain();
        next.event();
    }
    if (!m_waiting.empty())
        scheduleDrain();
}

}  // namespace qv::net

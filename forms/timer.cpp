#include "forms/timer.h"

namespace qv::forms {

Timer::Timer(const QString& name, bool enabled, int intervalMs, QObject* owner)
    : QObject(owner), m_enabled(enabled), m_interval(intervalMs)
{
    setObjectName(name);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timer);
    apply();
}

void Timer::setEnabled(bool on)
{
    m_enabled = on;
    apply();
}

void Timer::setInterval(int ms)
{
    m_interval = ms;
    apply();
}

void Timer::apply()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

}  // namespace qv::forms

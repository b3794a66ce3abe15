#include "common/log_line.h"

#include <QDateTime>

namespace qv {

QTime SystemClock::timeOfDay() const
{
    constexpr qint64 kMinuteMs = 60'000;
    constexpr qint64 kDayMs = 24 * 60 * kMinuteMs;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = now - now % kMinuteMs;
    if (minute != m_minuteMs) {
        m_offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc()) * 1000;
        m_minuteMs = minute;
    }
    const qint64 local = ((now + m_offsetMs) % kDayMs + kDayMs) % kDayMs;
    return QTime::fromMSecsSinceStartOfDay(int(local));
}

QString logLine(const Clock& clock, QStringView body)
{
    QTime t = clock.timeOfDay();
    if (!t.isValid())
        t = QTime(0, 0);
    QString line;
    line.reserve(body.size() + 11);
    auto twoDigits = [&line](int v) {
        line += QChar(u'0' + v / 10);
        line += QChar(u'0' + v % 10);
    };
    if (t.hour() >= 10)
        line += QChar(u'0' + t.hour() / 10);
    line += QChar(u'0' + t.hour() % 10);
    line += u':';
    twoDigits(t.minute());
    line += u':';
    twoDigits(t.second());
    line += u' ';
    line += body;
    line += u"\r\n";
    return line;
}

}  // namespace qv

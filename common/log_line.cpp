#include "common/log_line.h"

#include <QDateTime>

#include <algorithm>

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
    return logLine(clock.timeOfDay(), {body});
}

QString logLine(QTime t, std::initializer_list<QStringView> body)
{
    if (!t.isValid())
        t = QTime(0, 0);
    qsizetype length = 0;
    for (QStringView piece : body)
        length += piece.size();
    QString line(length + 11, Qt::Uninitialized);  // "23:59:59 " and CR LF at most
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    auto digit = [&out](int v) { *out++ = char16_t(u'0' + v); };
    if (t.hour() >= 10)
        digit(t.hour() / 10);
    digit(t.hour() % 10);
    *out++ = u':';
    digit(t.minute() / 10);
    digit(t.minute() % 10);
    *out++ = u':';
    digit(t.second() / 10);
    digit(t.second() % 10);
    *out++ = u' ';
    for (QStringView piece : body)
        out = std::copy_n(piece.utf16(), piece.size(), out);
    *out++ = u'\r';
    *out++ = u'\n';
    line.truncate(out - reinterpret_cast<const char16_t*>(line.constData()));
    return line;
}

}  // namespace qv

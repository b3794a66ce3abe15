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

namespace {

// The most a line's text adds to its body: "23:59:59 " and CR LF.
constexpr qsizetype kFrameChars = 11;

qsizetype bodyLength(std::initializer_list<QStringView> body)
{
    qsizetype length = 0;
    for (QStringView piece : body)
        length += piece.size();
    return length;
}

// The second of the day of `t`, an invalid one counting as midnight: read
// once, as each of QTime's hour(), minute() and second() is a call of its own
// that checks and divides again.
int secondOfDay(QTime t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
}

// Writes "h:mm:ss " of second `s` of the day at `out` (9 characters at
// most); returns its end.
char16_t* writeTime(char16_t* out, int s)
{
    const int hour = s / 3600;
    const int minute = s / 60 % 60;
    const int second = s % 60;
    auto digit = [&out](int v) { *out++ = char16_t(u'0' + v); };
    if (hour >= 10)
        digit(hour / 10);
    digit(hour % 10);
    *out++ = u':';
    digit(minute / 10);
    digit(minute % 10);
    *out++ = u':';
    digit(second / 10);
    digit(second % 10);
    *out++ = u' ';
    return out;
}

// Writes the body and CR LF at `out`; returns the end.
char16_t* writeBody(char16_t* out, std::initializer_list<QStringView> body)
{
    for (QStringView piece : body)
        out = std::copy_n(piece.utf16(), piece.size(), out);
    *out++ = u'\r';
    *out++ = u'\n';
    return out;
}

}  // namespace

QString logLine(QTime t, std::initializer_list<QStringView> body)
{
    QString line(bodyLength(body) + kFrameChars, Qt::Uninitialized);
    char16_t* start = reinterpret_cast<char16_t*>(line.data());
    line.truncate(writeBody(writeTime(start, secondOfDay(t)), body) - start);
    return line;
}

void LogTime::set(QTime t)
{
    const int s = secondOfDay(t);
    if (s == m_second)
        return;
    m_second = s;
    m_length = writeTime(m_chars, s) - m_chars;
}

}  // namespace qv

#pragma once

#include <QString>
#include <QStringView>
#include <QTime>

#include <initializer_list>

namespace qv {

// Where the activity logs take the time of day from; tests hand in a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QTime timeOfDay() const = 0;
};

// The local time of day, as QTime::currentTime() gives it. The offset from
// UTC is looked up once a minute (it changes only on a minute boundary): the
// lookup checks the system's time zone file each time, and the logs of a busy
// server ask for the time twice a message.
class SystemClock final : public Clock {
public:
    QTime timeOfDay() const override;

private:
    mutable qint64 m_minuteMs = -1;  // the UTC minute the offset was looked up in
    mutable qint64 m_offsetMs = 0;
};

// One activity-log line: "h:mm:ss " (24-hour clock, hour without a leading
// zero), the body, CR LF.
QString logLine(const Clock& clock, QStringView body);
// The same at time `t` (an invalid one counts as midnight), the body given in
// pieces that follow one another: the line is built in one piece of memory.
QString logLine(QTime t, std::initializer_list<QStringView> body);

// The "h:mm:ss " that starts a line of time `t`, for a line given in parts
// (the time, the body's parts, kLogLineEnd) to a log that takes text in
// parts: such a handler builds no line of its own. Kept from line to line,
// it writes its text again only when the second changes.
class LogTime {
public:
    LogTime() { set(QTime()); }
    explicit LogTime(QTime t) { set(t); }
    void set(QTime t);
    operator QStringView() const { return QStringView(m_chars, m_length); }

private:
    char16_t m_chars[9];
    qsizetype m_length = 0;
    int m_second = -1;  // of the day, that m_chars shows
};

// What ends every log line.
inline constexpr QStringView kLogLineEnd(u"\r\n", 2);

}  // namespace qv

#pragma once

#include <QString>
#include <QStringView>
#include <QTime>
#include <QVarLengthArray>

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

// Lines as logLine builds them, all at one time of day, one after another in
// one buffer: a handler that logs several lines at once makes no string per
// line (a short arrival's lines fit without any allocation).
class LogLines {
public:
    explicit LogLines(QTime t);
    void add(std::initializer_list<QStringView> body);
    // The i-th line added, valid while this lives and nothing more is added.
    QStringView line(qsizetype i) const;

private:
    char16_t m_time[9];  // "h:mm:ss ", the same for every line
    qsizetype m_timeLength = 0;
    QVarLengthArray<char16_t, 256> m_chars;
    QVarLengthArray<qsizetype, 4> m_ends;  // where each line ends in m_chars
};

}  // namespace qv

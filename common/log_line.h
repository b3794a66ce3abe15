#pragma once

#include <QString>
#include <QStringView>
#include <QTime>

namespace qv {

// Where the activity logs take the time of day from; tests hand in a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QTime timeOfDay() const = 0;
};

class SystemClock final : public Clock {
public:
    QTime timeOfDay() const override;  // QTime::currentTime()
};

// One activity-log line: "h:mm:ss " (24-hour clock, hour without a leading
// zero), the body, CR LF.
QString logLine(const Clock& clock, QStringView body);

}  // namespace qv

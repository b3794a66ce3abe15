#include "common/log_line.h"

namespace qv {

QTime SystemClock::timeOfDay() const
{
    return QTime::currentTime();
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
    line += QString::number(t.hour());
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

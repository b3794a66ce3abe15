#pragma once

#include <QObject>
#include <QTimer>

namespace qv::forms {

// A timer that ticks only while it is enabled and has a non-zero interval.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(const QString& name, bool enabled, int intervalMs, QObject* owner);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    int interval() const { return m_interval; }
    void setInterval(int ms);

signals:
    void timer();

private:
    void apply();

    QTimer m_timer;
    bool m_enabled;
    int m_interval;
};

}  // namespace qv::forms

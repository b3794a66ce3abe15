#pragma once

#include <QAccessible>
#include <QString>

#include <vector>

namespace qv::test {

// Stands in for a screen reader while it lives: the controls take assistive
// technology as listening and tell it their text events, which it records.
// One at a time.
class AssistiveRecorder {
public:
    struct Event {
        QAccessible::Event type;
        int position;  // of the change, or of the caret
        QString inserted;
        QString removed;
    };

    AssistiveRecorder();
    ~AssistiveRecorder();
    AssistiveRecorder(const AssistiveRecorder&) = delete;
    AssistiveRecorder& operator=(const AssistiveRecorder&) = delete;

    std::vector<Event> ofType(QAccessible::Event type) const;

    std::vector<Event> seen;

private:
    static void record(QAccessibleEvent* event);
    static inline AssistiveRecorder* s_current = nullptr;
};

}  // namespace qv::test

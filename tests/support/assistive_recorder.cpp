#include "tests/support/assistive_recorder.h"

#include "forms/assistive_client.h"

namespace qv::test {

AssistiveRecorder::AssistiveRecorder()
{
    s_current = this;
    forms::setAssistiveClient(&record);
}

AssistiveRecorder::~AssistiveRecorder()
{
    forms::setAssistiveClient(nullptr);
    s_current = nullptr;
}

void AssistiveRecorder::record(QAccessibleEvent* event)
{
    std::vector<Event>& seen = s_current->seen;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        seen.push_back({e->type(), e->changePosition(), e->textInserted(), {}});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        seen.push_back({e->type(), e->changePosition(), {}, e->textRemoved()});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        seen.push_back({e->type(), e->changePosition(), e->textInserted(), e->textRemoved()});
        break;
    }
    case QAccessible::TextCaretMoved: {
        auto* e = static_cast<QAccessibleTextCursorEvent*>(event);
        seen.push_back({e->type(), e->cursorPosition(), {}, {}});
        break;
    }
    default:
        break;
    }
}

std::vector<AssistiveRecorder::Event> AssistiveRecorder::ofType(QAccessible::Event type) const
{
    std::vector<Event> out;
    for (const Event& e : seen) {
        if (e.type == type)
            out.push_back(e);
    }
    return out;
}

}  // namespace qv::test

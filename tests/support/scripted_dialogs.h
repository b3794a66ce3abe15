#pragma once

#include "forms/dialogs.h"

#include <QList>

#include <deque>

namespace qv::test {

// Dialog service for tests and benches: records every box and answers from a script.
// With no scripted answer left, a message box answers OK and an input box
// answers with its default text.
class ScriptedDialogs final : public forms::DialogService {
public:
    struct MsgCall {
        QString prompt;
        forms::MsgButtons buttons;
        forms::MsgIcon icon;
        QString title;  // as shown, the application title filled in
    };
    struct InputCall {
        QString prompt;
        QString title;
        QString defaultText;
    };

    std::deque<forms::MsgResult> msgAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    QList<MsgCall> msgCalls;
    QList<InputCall> inputCalls;

    forms::MsgResult msgBox(const QString& prompt, forms::MsgButtons buttons, forms::MsgIcon icon,
                            const QString& title = {}) override
    {
        msgCalls.append({prompt, buttons, icon, forms::titleOrApplication(title)});
        if (msgAnswers.empty())
            return forms::MsgResult::Ok;
        const forms::MsgResult answer = msgAnswers.front();
        msgAnswers.pop_front();
        return answer;
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override
    {
        inputCalls.append({prompt, forms::titleOrApplication(title), defaultText});
        if (inputAnswers.empty())
            return defaultText;
        const bool cancelled = !inputAnswers.front().has_value();
        const QString text = inputAnswers.front().value_or(QString());
        inputAnswers.pop_front();
        if (cancelled)
            return std::nullopt;
        return text;
    }
};

}  // namespace qv::test

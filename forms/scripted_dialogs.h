#pragma once

#include "forms/dialogs.h"

#include <QList>

#include <deque>

namespace qv::forms {

// Dialog service for tests: records every box and answers from a script.
// With no scripted answer left, a message box answers OK and an input box
// answers with its default text.
class ScriptedDialogs final : public DialogService {
public:
    struct MsgCall {
        QString prompt;
        MsgButtons buttons;
        MsgIcon icon;
        QString title;  // as shown, the application title filled in
    };
    struct InputCall {
        QString prompt;
        QString title;
        QString defaultText;
    };

    std::deque<MsgResult> msgAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    QList<MsgCall> msgCalls;
    QList<InputCall> inputCalls;

    MsgResult msgBox(const QString& prompt, MsgButtons buttons, MsgIcon icon,
                     const QString& title = {}) override
    {
        msgCalls.append({prompt, buttons, icon, titleOrApplication(title)});
        if (msgAnswers.empty())
            return MsgResult::Ok;
        const MsgResult answer = msgAnswers.front();
        msgAnswers.pop_front();
        return answer;
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override
    {
        inputCalls.append({prompt, titleOrApplication(title), defaultText});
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

}  // namespace qv::forms

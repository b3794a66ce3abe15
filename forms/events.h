#pragma once

#include <QString>

#include <functional>

namespace qv::forms {

class DialogService;

// Runs one event handler to completion. An error that the handler does not
// trap itself must not end the program: it is shown in a message box that
// names the window, the handler, and the error's source, number and
// description.
void runHandler(DialogService& dialogs, const QString& formName, const char* handlerName,
                const std::function<void()>& handler);

}  // namespace qv::forms

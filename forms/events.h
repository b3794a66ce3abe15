#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace qv {
struct PlatformError;
}

namespace qv::forms {

class DialogService;

// Runs one event handler to completion. An error that the handler does not
// trap itself must not end the program: it is shown in a message box that
// names the window, the handler, and the error's source, number and
// description.
void runHandler(DialogService& dialogs, const QString& formName, const char* handlerName,
                const std::function<void()>& handler);

// The text of a message box that shows a trapped error: the window's name,
// ". ", the routine, the separator, then the error's source, a line feed,
// its number, ".- " and its description.
QString trappedErrorText(const QString& formName, const QString& routine, QStringView separator,
                         const PlatformError& error);

}  // namespace qv::forms

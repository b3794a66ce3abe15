/*
 * Runs event handlers so that a PlatformError or std::exception ends in a critical message box
 * instead of reaching the caller. runHandler has trappedErrorText format the first kind; the
 * second shows only its what() text.
 */
#include "forms/events.h"

#include "common/error.h"
#include "forms/dialogs.h"

#include <exception>

namespace qv::forms {

QString trappedErrorText(const QString& formName, const QString& routine, QStringView separator,
                         const PlatformError& error)
{
    // Form "Main", routine "Load", separator ": ", source "Port", number 5 and description
    // "Denied" give "Main. Load: Port", a line feed, then "5.- Denied".
    QString text = formName + QStringLiteral(". ") + routine;
    text += separator;
    return text + error.source + u'\n' + QString::number(error.number) + QStringLiteral(".- ") +
           error.description;
}

// Exceptions of other types still pass through to the caller.
void runHandler(DialogService& dialogs, const QString& formName, const char* handlerName,
                const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const PlatformError& error) {
        dialogs.msgBox(trappedErrorText(formName, QString::fromLatin1(handlerName), u"\n\n", error),
                       MsgButtons::Ok, MsgIcon::Critical);
    } catch (const std::exception& error) {
        dialogs.msgBox(formName + QStringLiteral(". ") + QLatin1StringView(handlerName) +
                           QStringLiteral("\n\n") + QString::fromUtf8(error.what()),
                       MsgButtons::Ok, MsgIcon::Critical);
    }
}

}  // namespace qv::forms

#include "forms/events.h"

#include "common/error.h"
#include "forms/dialogs.h"

#include <exception>

namespace qv::forms {

void runHandler(DialogService& dialogs, const QString& formName, const char* handlerName,
                const std::function<void()>& handler)
{
    const QString where = formName + QStringLiteral(". ") + QString::fromLatin1(handlerName);
    try {
        handler();
    } catch (const PlatformError& error) {
        dialogs.msgBox(where + QStringLiteral("\n\n") + error.source + QLatin1Char('\n') +
                           QString::number(error.number) + QStringLiteral(".- ") +
                           error.description,
                       MsgButtons::Ok, MsgIcon::Critical);
    } catch (const std::exception& error) {
        dialogs.msgBox(where + QStringLiteral("\n\n") + QString::fromUtf8(error.what()),
                       MsgButtons::Ok, MsgIcon::Critical);
    }
}

}  // namespace qv::forms

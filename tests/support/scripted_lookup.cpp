#include "tests/support/scripted_lookup.h"

#include <QTimer>

namespace qv::test {

void ScriptedLookup::lookUp(const QString& host, QObject* context, Answer answer) const
{
    asked.append(host);
    QTimer::singleShot(0, context,
                       [answer = std::move(answer), found = names.value(host)] { answer(found); });
}

}  // namespace qv::test

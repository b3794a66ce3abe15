#pragma once

#include "net/socket/name_lookup.h"

#include <QHash>
#include <QStringList>

namespace qv::test {

// A name lookup that answers from its own table and asks nobody: a name not
// in `names` is unknown. It answers from the event loop, as the system's
// resolver does, and keeps every name it was asked.
class ScriptedLookup final : public net::NameLookup {
public:
    QHash<QString, QList<QHostAddress>> names;
    mutable QStringList asked;

    void lookUp(const QString& host, QObject* context, Answer answer) const override;
};

}  // namespace qv::test

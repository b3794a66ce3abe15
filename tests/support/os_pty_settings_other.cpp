// Where the program's side is a port of the system's own, its settings are
// the system's to keep and are not read here.
#include "tests/support/pty_pair.h"

namespace qv::test {

bool PtyPair::isPseudoTerminal()
{
    return false;
}

bool PtyPair::settingsReadable()
{
    return false;
}

QString PtyPair::settings() const
{
    return {};
}

QByteArray PtyPair::rawSettings() const
{
    return {};
}

}  // namespace qv::test

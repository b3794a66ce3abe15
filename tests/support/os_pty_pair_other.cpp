// Systems without pseudo-terminals here: no pair, and the tests that need
// one fail at its isValid().
#include "tests/support/pty_pair.h"

namespace qv::test {

PtyPair::PtyPair() = default;

PtyPair::~PtyPair() = default;

bool PtyPair::write(const QByteArray&)
{
    return false;
}

QByteArray PtyPair::readAvailable()
{
    return {};
}

void PtyPair::closeMaster()
{}

// A child is handed no device here.
bool startHolder(QProcess&, const PtyPair&, bool)
{
    return false;
}

}  // namespace qv::test

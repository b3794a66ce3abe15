/*
 * Runs an action and hands a thrown PlatformError back as a value; exceptions of other types pass
 * through to the caller.
 */
#include "tests/support/checks.h"

namespace qv::test {

std::optional<PlatformError> refusal(const std::function<void()>& act)
{
    try {
        act();
    } catch (const PlatformError& e) {
        return e;
    }
    return std::nullopt;
}

QByteArray allByteValues()
{
    QByteArray bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

}  // namespace qv::test

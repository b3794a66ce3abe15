#include "app/desktop_session.h"

namespace qv::app {

// Systems whose desktop is always there for a program started in it,
// Windows among them.
QString missingDesktopSession(int, const char* const*)
{
    return {};
}

}  // namespace qv::app

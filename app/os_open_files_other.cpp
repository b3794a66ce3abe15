#include "app/open_files.h"

namespace qv::app {

// Systems that set no per-process limit of open files, Windows among them:
// nothing to raise.
qint64 raiseOpenFileLimit()
{
    return -1;
}

}  // namespace qv::app

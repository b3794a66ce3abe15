#include "app/open_files.h"

namespace qv::app {

// Windows sets no per-process limit of open sockets.
qint64 raiseOpenFileLimit()
{
    return -1;
}

}  // namespace qv::app

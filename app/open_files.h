#pragma once

#include <QtGlobal>

namespace qv::app {

// Raises the limit of files (sockets included) that the program may hold open
// to the most the system grants it, so that the server tab can serve a
// thousand clients and more. Returns the limit in force afterwards, or -1 where
// the system sets no such per-process limit.
qint64 raiseOpenFileLimit();

}  // namespace qv::app

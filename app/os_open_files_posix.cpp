/*
 * Lifts the process's soft descriptor limit to its hard limit where it lies below, and reports the
 * soft limit then in force.
 */
#include "app/open_files.h"

#include <sys/resource.h>

#include <climits>

namespace qv::app {

qint64 raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
#ifdef OPEN_MAX
        // Some systems refuse an unlimited soft limit beyond OPEN_MAX.
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0 && raised.rlim_cur > OPEN_MAX)
            raised.rlim_cur = OPEN_MAX;
#endif
        // Only an accepted value is copied back, so after a refusal the old soft limit is
        // returned.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? -1 : qint64(limit.rlim_cur);
}

}  // namespace qv::app

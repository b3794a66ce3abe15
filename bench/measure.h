// Small measuring helpers that the benchmarks share.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <vector>

#include <sys/resource.h>

namespace bench {

// The value below which a share p (0..1) of the samples lies; 0 for none.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The process's peak resident set so far, in KiB.
inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lets the event loop run for a while (start-up, settling between rounds).
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace bench

#include "net/socket/descriptor_reserve.h"

#include "net/socket/os_accept.h"

#include <chrono>

namespace qv::net {

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void DescriptorReserve::recount(qint64 now)
{
    m_counted = openDescriptorCount();
    m_countedAtMs = now;
    m_change = 0;
    m_takenSinceCount = 0;
    ++m_timesCounted;
}

bool DescriptorReserve::hasRoom()
{
    const qint64 limit = descriptorLimit();
    if (limit < 0)
        return true;
    const qint64 now = steadyMs();
    // Far from the limit a count between the timed ones only costs: it walks
    // every descriptor open, thousands while thousands of clients come.
    const bool nearLimit = limit - (m_counted + m_change + 1) - m_reserve < kNearLimit;
    if (m_counted < 0 || now - m_countedAtMs >= kRecountMs ||
        (nearLimit && m_takenSinceCount >= kRecountEvery))
        recount(now);
    if (m_counted < 0)
        return true;  // the system cannot tell: its own refusal is the limit
    const qint64 open = m_counted + m_change;
    return limit - (open + 1) >= m_reserve;
}

void DescriptorReserve::taken()
{
    ++m_change;
    ++m_takenSinceCount;
}

void DescriptorReserve::returned()
{
    --m_change;
}

}  // namespace qv::net

#include "serial/port/capture_store.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace qv::serial {

void CaptureStore::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        if (m_chunks.empty() || m_chunks.back().size == m_chunk)
            m_chunks.add(std::size_t(m_chunk)).cap = m_chunk;
        Page& last = m_chunks.back();
        const qsizetype room = std::min(m_chunk - last.size, bytes.size());
        std::memcpy(reinterpret_cast<char*>(m_chunks.lastMemory()) + last.size, bytes.data(),
                    std::size_t(room));
        last.size += room;
        bytes = bytes.sliced(room);
        m_size += room;
    }
}

void CaptureStore::clearMemory()
{
    m_chunks.clear();
    m_size = 0;
    m_readPos = 0;
    m_dropped = 0;
}

bool CaptureStore::shedOldest()
{
    PageBudget& budget = PageBudget::instance();
    bool shed = false;
    while (budget.mustShed() && m_dropped / m_chunk < m_chunks.size() - 1) {
        m_chunks.drop(m_dropped / m_chunk);
        m_dropped += m_chunk;
        m_readPos = std::max(m_readPos, m_dropped);
        shed = true;
        budget.settle();
    }
    if (!shed || budget.failingSpells() == m_toldSpell)
        return false;
    m_toldSpell = budget.failingSpells();
    return true;
}

qsizetype CaptureStore::indexOfPending(char c) const
{
    qsizetype at = m_readPos;
    while (at < m_size) {
        const qsizetype i = at / m_chunk;
        const qsizetype offset = at % m_chunk;
        const char* from = chunk(i) + offset;
        const void* hit = std::memchr(from, c, size_t(m_chunks[i].size - offset));
        if (hit)
            return at + (static_cast<const char*>(hit) - from) - m_readPos;
        at += m_chunks[i].size - offset;
    }
    return -1;
}

QByteArray CaptureStore::takePending(qsizetype count)
{
    count = std::clamp<qsizetype>(count, 0, pendingSize());
    QByteArray front = copy(m_readPos, count);
    m_readPos += count;
    return front;
}

QByteArray CaptureStore::copy(qsizetype from, qsizetype count) const
{
    QByteArray out;
    out.reserve(count);
    while (count > 0) {
        const qsizetype i = from / m_chunk;
        const qsizetype offset = from % m_chunk;
        const qsizetype n = std::min(m_chunks[i].size - offset, count);
        out.append(chunk(i) + offset, n);
        from += n;
        count -= n;
    }
    return out;
}

bool CaptureStore::writeMemory(QIODevice& device) const
{
    for (qsizetype i = m_dropped / m_chunk; i < m_chunks.size(); ++i)
        if (device.write(chunk(i), m_chunks[i].size) != m_chunks[i].size)
            return false;
    return true;
}

}  // namespace qv::serial

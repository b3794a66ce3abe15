#include "serial/port/capture_store.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace qv::serial {

void CaptureStore::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        if (m_chunks.empty() || m_chunks.back().size() == m_chunk) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(m_chunk);
        }
        QByteArray& last = m_chunks.back();
        const qsizetype room = std::min(m_chunk - last.size(), bytes.size());
        last.append(bytes.first(room));
        bytes = bytes.sliced(room);
        m_size += room;
    }
}

void CaptureStore::clearMemory()
{
    m_chunks.clear();
    m_size = 0;
    m_readPos = 0;
}

qsizetype CaptureStore::indexOfPending(char c) const
{
    qsizetype at = m_readPos;
    while (at < m_size) {
        const QByteArray& chunk = m_chunks[size_t(at / m_chunk)];
        const qsizetype offset = at % m_chunk;
        const void* hit = std::memchr(chunk.constData() + offset, c, size_t(chunk.size() - offset));
        if (hit)
            return at + (static_cast<const char*>(hit) - (chunk.constData() + offset)) - m_readPos;
        at += chunk.size() - offset;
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
        const QByteArray& chunk = m_chunks[size_t(from / m_chunk)];
        const qsizetype offset = from % m_chunk;
        const qsizetype n = std::min(chunk.size() - offset, count);
        out.append(chunk.constData() + offset, n);
        from += n;
        count -= n;
    }
    return out;
}

bool CaptureStore::writeMemory(QIODevice& device) const
{
    for (const QByteArray& chunk : m_chunks)
        if (device.write(chunk) != chunk.size())
            return false;
    return true;
}

}  // namespace qv::serial

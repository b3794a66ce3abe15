#pragma once

#include "common/pages.h"

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace qv::serial {

// The received bytes of the serial tab: the capture memory (everything
// received since the port was opened) and the pending buffer (what Read has
// not taken yet). Received bytes go to both, so while the port is open the
// pending buffer is always the tail of the memory; one copy serves both.
// Bytes are kept in fixed-size chunks, so that growing never copies what is
// already stored and a long stream costs one byte of memory per byte. The
// chunks are pages (common/pages.h): within the program's memory budget, the
// ones not used for longest go to the spill file and come back when read.
class CaptureStore {
public:
    static constexpr qsizetype kDefaultChunk = qsizetype(1) << 20;
    explicit CaptureStore(qsizetype chunkSize = kDefaultChunk) : m_chunk(chunkSize) {}

    qsizetype memorySize() const { return m_size - m_dropped; }
    qsizetype pendingSize() const { return m_size - m_readPos; }

    void append(QByteArrayView bytes);
    // Empties the memory, and with it the pending buffer.
    void clearMemory();
    // Empties the pending buffer; the memory keeps every byte.
    void clearPending() { m_readPos = m_size; }

    // Index of the first pending byte `c`, counted from the pending front, or -1.
    qsizetype indexOfPending(char c) const;
    // Removes and returns the first `count` pending bytes.
    QByteArray takePending(qsizetype count);

    // Copies, for a look at the whole: their cost is their size.
    QByteArray memory() const { return copy(m_dropped, memorySize()); }
    QByteArray pending() const { return copy(m_readPos, pendingSize()); }
    // Writes the whole memory; false when the device refuses a part.
    bool writeMemory(QIODevice& device) const;

    // The one trim ever made, when the spill file takes no more and memory
    // is over its budget (PageBudget::mustShed): the oldest chunks go, read
    // or not, till the budget holds or only the newest is left. Returns
    // whether to tell of it: once a spell of failing (see TextView).
    bool shedOldest();

private:
    QByteArray copy(qsizetype from, qsizetype count) const;
    const char* chunk(qsizetype i) const
    {
        return reinterpret_cast<const char*>(m_chunks.memory(i));
    }

    qsizetype m_chunk;
    Pages m_chunks;  // each full but the last
    // Positions count every byte since the memory was emptied, those
    // given up included.
    qsizetype m_size = 0;
    qsizetype m_readPos = 0;
    qsizetype m_dropped = 0;  // the first bytes, given up whole chunks at a time
    quint64 m_toldSpell = 0;
};

}  // namespace qv::serial

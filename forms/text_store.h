#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace qv::forms {

// Grow-only array kept in fixed-size chunks: adding never moves the elements
// already stored and never copies a big block. Only the first chunk grows by
// doubling (up to one chunk), so small boxes stay small.
template <typename T, int ChunkBits>
class ChunkedArray {
public:
    static constexpr qsizetype kChunk = qsizetype(1) << ChunkBits;

    qsizetype size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](qsizetype i) const
    {
        return m_chunks[i >> ChunkBits].data[i & (kChunk - 1)];
    }
    T& operator[](qsizetype i) { return m_chunks[i >> ChunkBits].data[i & (kChunk - 1)]; }
    T& back() { return (*this)[m_size - 1]; }

    void push_back(T v)
    {
        *room() = v;
        ++m_chunks.back().size;
        ++m_size;
    }

    // Appends p[n-1], p[n-2], ..., p[0].
    void appendReversed(const T* p, qsizetype n)
    {
        while (n > 0) {
            T* w = room();
            Chunk& c = m_chunks.back();
            const qsizetype k = std::min(n, c.cap - c.size);
            for (qsizetype i = 0; i < k; ++i)
                w[i] = p[n - 1 - i];
            c.size += k;
            m_size += k;
            n -= k;
        }
    }

    void append(const T* p, qsizetype n)
    {
        while (n > 0) {
            T* w = room();
            Chunk& c = m_chunks.back();
            const qsizetype k = std::min(n, c.cap - c.size);
            std::copy(p, p + k, w);
            c.size += k;
            m_size += k;
            p += k;
            n -= k;
        }
    }

    void clear()
    {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_size = 0;
    }

    // Calls f(const T *data, qsizetype count) for the elements [from, from + count).
    template <typename F>
    void forEachSpan(qsizetype from, qsizetype count, F&& f) const
    {
        while (count > 0) {
            const Chunk& c = m_chunks[from >> ChunkBits];
            const qsizetype off = from & (kChunk - 1);
            const qsizetype n = std::min(count, c.size - off);
            f(c.data.get() + off, n);
            from += n;
            count -= n;
        }
    }

    std::size_t bytes() const
    {
        std::size_t b = m_chunks.capacity() * sizeof(Chunk);
        for (const Chunk& c : m_chunks)
            b += std::size_t(c.cap) * sizeof(T);
        return b;
    }

private:
    struct Chunk {
        std::unique_ptr<T[]> data;
        qsizetype size = 0;
        qsizetype cap = 0;
    };

    // Where the next element goes, making room for at least one.
    T* room()
    {
        if (m_chunks.empty() || m_chunks.back().size == kChunk) {
            Chunk c;
            c.cap = m_chunks.empty() ? std::min<qsizetype>(64, kChunk) : kChunk;
            c.data.reset(new T[std::size_t(c.cap)]);
            m_chunks.push_back(std::move(c));
        } else if (m_chunks.back().size == m_chunks.back().cap) {
            Chunk& c = m_chunks.back();  // only the first chunk is ever short
            const qsizetype cap = std::min(c.cap * 2, kChunk);
            std::unique_ptr<T[]> bigger(new T[std::size_t(cap)]);
            std::copy(c.data.get(), c.data.get() + c.size, bigger.get());
            c.data = std::move(bigger);
            c.cap = cap;
        }
        Chunk& c = m_chunks.back();
        return c.data.get() + c.size;
    }

    std::vector<Chunk> m_chunks;
    qsizetype m_size = 0;
};

// The text of a multi-line box, cheap to grow at both ends.
//
// The text is front + back: `front` holds the characters put in front, stored
// reversed (so putting text in front is appending to it), `back` holds the
// characters added at the end in order. Line starts are kept as distances from
// the seam between the two parts, so they stay valid whatever is added at
// either end. CR LF, a lone CR and a lone LF each end a line; CR LF is one
// break. Positions are character indices from the start of the text.
class TextStore {
public:
    int length() const { return m_frontLen + m_backLen; }
    int lineCount() const;

    // Start of a line, and end of its content (before its line break).
    int lineStart(int line) const;
    int lineEnd(int line) const;
    // The line that holds `pos` (a position inside a line break belongs to the
    // line the break ends).
    int lineOf(int pos) const;

    QChar at(int pos) const { return QChar(charAt(pos)); }
    QString mid(int pos, int len) const;
    QString text() const { return mid(0, length()); }
    QString lineText(int line) const
    {
        return mid(lineStart(line), lineEnd(line) - lineStart(line));
    }

    void clear();
    void setText(QStringView s);
    // Both return how many lines the text gained.
    int prepend(QStringView piece);
    int append(QStringView piece);

    // Memory held by the store, text included.
    std::size_t bytes() const;

private:
    char16_t charAt(int pos) const
    {
        return pos < m_frontLen ? m_front[m_frontLen - 1 - pos] : m_back[pos - m_frontLen];
    }
    bool seamStartsLine() const;

    ChunkedArray<char16_t, 16> m_front;  // reversed
    ChunkedArray<char16_t, 16> m_back;
    // Line starts in the front part as (frontLen - start), increasing; the start
    // at the seam itself is never stored (see seamStartsLine()).
    ChunkedArray<qint32, 14> m_frontStarts;
    // Line starts in the back part as (start - frontLen), increasing, all > 0.
    ChunkedArray<qint32, 14> m_backStarts;
    int m_frontLen = 0;
    int m_backLen = 0;
};

}  // namespace qv::forms

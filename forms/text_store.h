#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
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
        if (m_chunks.empty() || m_chunks.back().size == m_chunks.back().cap)
            grow();
        Chunk& c = m_chunks.back();
        c.data[c.size++] = v;
        ++m_size;
    }

    void clear()
    {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_size = 0;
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

    // Makes room for at least one more element.
    void grow()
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
    }

    std::vector<Chunk> m_chunks;
    qsizetype m_size = 0;
};

// Characters kept in chunks of 64 Ki: a chunk whose characters are all below
// 256 keeps one byte a character, a chunk with any other character keeps
// UTF-16 (it is widened in place when the first such character comes). What
// goes in comes out unchanged.
//
// An array that grows downward fills each chunk from its end towards its
// start: element i of a chunk sits at cap - 1 - i. Appending a piece reversed
// then copies it as it is, and the elements read from the last to the first
// lie in memory in order.
class CharChunks {
public:
    static constexpr int kChunkBits = 16;
    static constexpr qsizetype kChunk = qsizetype(1) << kChunkBits;
    enum Growth { kUpward, kDownward };

    explicit CharChunks(Growth growth = kUpward) : m_down(growth == kDownward) {}

    qsizetype size() const { return m_size; }

    char16_t operator[](qsizetype i) const
    {
        const Chunk& c = m_chunks[std::size_t(i >> kChunkBits)];
        const qsizetype k = offset(c, i & (kChunk - 1));
        return c.wide ? c.utf16()[k] : char16_t(c.latin1()[k]);
    }

    // Char is char16_t (UTF-16) or uchar (Latin-1).
    template <typename Char>
    void append(const Char* p, qsizetype n);
    // Appends p[n-1], p[n-2], ..., p[0].
    template <typename Char>
    void appendReversed(const Char* p, qsizetype n);
    // Appends, growing downward, the parts' characters (group by group) from
    // the last one of the last part to the first one of the first, written
    // straight into the last chunk's memory (which holds them in the parts'
    // order). Returns
    // where they lie, one byte or two a character, or a null pointer (and
    // appends nothing) when they do not fit in the last chunk.
    struct Written {
        const void* at = nullptr;
        bool wide = false;
    };
    using Parts = std::initializer_list<std::initializer_list<QStringView>>;
    Written appendPartsReversed(Parts parts, qsizetype n);
    void clear();

    // Calls latin1(const uchar*, qsizetype count) or utf16(const char16_t*,
    // qsizetype count) for the elements [from, from + count), span by span in
    // the order they lie in memory: from the first element to the last, or,
    // growing downward, from the last to the first.
    template <typename Latin1, typename Utf16>
    void forEachSpan(qsizetype from, qsizetype count, Latin1&& latin1, Utf16&& utf16) const
    {
        const auto span = [&](const Chunk& c, qsizetype at, qsizetype n) {
            if (c.wide)
                utf16(c.utf16() + at, n);
            else
                latin1(c.latin1() + at, n);
        };
        if (m_down) {
            for (qsizetype end = from + count; end > from;) {
                const Chunk& c = m_chunks[std::size_t((end - 1) >> kChunkBits)];
                const qsizetype base = (end - 1) & ~(kChunk - 1);
                const qsizetype start = std::max(from, base);
                span(c, offset(c, end - 1 - base), end - start);
                end = start;
            }
            return;
        }
        while (count > 0) {
            const Chunk& c = m_chunks[std::size_t(from >> kChunkBits)];
            const qsizetype off = from & (kChunk - 1);
            const qsizetype n = std::min(count, c.size - off);
            span(c, off, n);
            from += n;
            count -= n;
        }
    }

    std::size_t bytes() const;

private:
    struct Chunk {
        std::unique_ptr<char16_t[]> data;  // 2 * cap bytes; read as bytes while narrow
        qsizetype size = 0;
        qsizetype cap = 0;
        bool wide = false;
        uchar* latin1() const { return reinterpret_cast<uchar*>(data.get()); }
        char16_t* utf16() const { return data.get(); }
        std::size_t capBytes() const { return std::size_t(cap) * (wide ? 2 : 1); }
    };

    // Where element k of chunk c sits in its memory.
    qsizetype offset(const Chunk& c, qsizetype k) const { return m_down ? c.cap - 1 - k : k; }
    // The chunk the next characters go to, with room for at least one.
    Chunk& room();
    void resize(Chunk& c, qsizetype cap, bool wide) const;
    // Puts p[0..k) at the chunk's memory from `at`, last one first if `reversed`.
    template <typename Char>
    void put(Chunk& c, qsizetype at, const Char* p, qsizetype k, bool reversed) const;

    std::vector<Chunk> m_chunks;
    qsizetype m_size = 0;
    bool m_down = false;
};

// The text of a multi-line box, cheap to grow at both ends.
//
// The text is front + back: `front` holds the characters put in front, indexed
// backwards from the seam (so putting text in front is appending to it, and
// as it grows downward a piece goes in as one copy), `back` holds the
// characters added at the end in order. Line starts are kept as distances from
// the seam between the two parts, so they stay valid whatever is added at
// either end. CR LF, a lone CR and a lone LF each end a line; CR LF is one
// break. Positions are character indices from the start of the text, 64-bit.
class TextStore {
public:
    qsizetype length() const { return m_frontLen + m_backLen; }
    qsizetype lineCount() const;

    // Start of a line, and end of its content (before its line break).
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineEnd(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const { return lineEnd(line) - lineStart(line); }
    // The line that holds `pos` (a position inside a line break belongs to the
    // line the break ends).
    qsizetype lineOf(qsizetype pos) const;

    QChar at(qsizetype pos) const { return QChar(charAt(pos)); }
    QString mid(qsizetype pos, qsizetype len) const;
    QString text() const { return mid(0, length()); }
    QString lineText(qsizetype line) const
    {
        return mid(lineStart(line), lineEnd(line) - lineStart(line));
    }

    void clear();
    void setText(QStringView s);
    // Both return how many lines the text gained. Latin-1 text (received
    // bytes) goes in without a UTF-16 copy.
    qsizetype prepend(QStringView piece) { return prependChars(piece.utf16(), piece.size()); }
    qsizetype prepend(QLatin1StringView piece) { return prependChars(latin1(piece), piece.size()); }
    // Puts the parts in front, given in groups (a group a log line, say), the
    // first of them on top, as prepend() of them joined would: each is copied
    // once, straight into the store's memory.
    qsizetype prepend(CharChunks::Parts parts);
    qsizetype append(QStringView piece) { return appendChars(piece.utf16(), piece.size()); }
    qsizetype append(QLatin1StringView piece) { return appendChars(latin1(piece), piece.size()); }

    // Memory held by the store, text included.
    std::size_t bytes() const;

    // Where the text put in front meets the text added at the end. A
    // position taken relative to it keeps pointing at the same character
    // while text is put in front or added at the end.
    qsizetype seam() const { return m_frontLen; }

private:
    char16_t charAt(qsizetype pos) const
    {
        return pos < m_frontLen ? m_front[m_frontLen - 1 - pos] : m_back[pos - m_frontLen];
    }
    bool seamStartsLine() const;
    static const uchar* latin1(QLatin1StringView s)
    {
        return reinterpret_cast<const uchar*>(s.data());
    }
    template <typename Char>
    qsizetype prependChars(const Char* p, qsizetype m);
    template <typename Char>
    qsizetype appendChars(const Char* p, qsizetype m);
    // Takes the line breaks of the m characters at p, just put in front (the
    // front's length not yet counting them), into the line starts; `oldFirst`
    // was the text's first character.
    template <typename Char>
    void noteFrontStarts(const Char* p, qsizetype m, char16_t oldFirst);

    CharChunks m_front{CharChunks::kDownward};  // element 0: the character before the seam
    CharChunks m_back;
    // Line starts in the front part as (frontLen - start), increasing; the start
    // at the seam itself is never stored (see seamStartsLine()).
    ChunkedArray<qint64, 14> m_frontStarts;
    // Line starts in the back part as (start - frontLen), increasing, all > 0.
    ChunkedArray<qint64, 14> m_backStarts;
    qsizetype m_frontLen = 0;
    qsizetype m_backLen = 0;
};

}  // namespace qv::forms

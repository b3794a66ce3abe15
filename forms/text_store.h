#pragma once

#include "common/pages.h"

#include <QAnyStringView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qv::forms {

// Grow-only array kept in fixed-size chunks: adding never moves the elements
// already stored and never copies a big block. Only the first chunk grows by
// doubling (up to one chunk), so small boxes stay small. The chunks are pages
// (common/pages.h): full ones may be moved out to the spill file and are read
// back when used. The first element of each chunk stays in memory, so that a
// search of an increasing array reads one chunk. An increasing array can give
// up its first elements and have a number taken off the rest (dropFront),
// without touching them: they are kept as they were and read through the
// offsets.
template <typename T, int ChunkBits>
class ChunkedArray {
public:
    static constexpr qsizetype kChunk = qsizetype(1) << ChunkBits;

    qsizetype size() const { return m_size - m_skip; }
    bool empty() const { return size() == 0; }

    T operator[](qsizetype i) const
    {
        i += m_skip;
        return chunk(i >> ChunkBits)[i & (kChunk - 1)] - m_bias;
    }
    T back() const { return last()[m_pages.back().size - 1] - m_bias; }
    // Adds d to the last element.
    void addToBack(T d)
    {
        Page& c = m_pages.back();
        last()[c.size - 1] += d;
        if (c.size == 1)
            m_firsts.back() += d;
    }

    void push_back(T v)
    {
        if (m_pages.empty() || m_pages.back().size == m_pages.back().cap)
            grow();
        Page& c = m_pages.back();
        v += m_bias;
        if (c.size == 0)
            m_firsts.push_back(v);
        last()[c.size++] = v;
        ++m_size;
    }

    // Gives up the first n elements and takes `less` off the others. The
    // chunks given up whole leave memory and the spill file.
    void dropFront(qsizetype n, T less)
    {
        m_skip += n;
        m_bias += less;
        for (; m_droppedChunks < m_pages.size() - 1 && (m_droppedChunks + 1) * kChunk <= m_skip;
             ++m_droppedChunks)
            m_pages.drop(m_droppedChunks);
    }

    // Of an increasing array: the index of the first element >= v, and of
    // the first element > v.
    qsizetype lowerBound(T v) const
    {
        return std::max<qsizetype>(0, search(v + m_bias, [](T a, T b) { return a < b; }) - m_skip);
    }
    qsizetype upperBound(T v) const
    {
        return std::max<qsizetype>(0, search(v + m_bias, [](T a, T b) { return a <= b; }) - m_skip);
    }

    void clear()
    {
        m_pages.clear();
        m_firsts.clear();
        m_firsts.shrink_to_fit();
        m_size = 0;
        m_skip = 0;
        m_bias = 0;
        m_droppedChunks = 0;
    }

    std::size_t bytes() const { return m_pages.bytes() + m_firsts.capacity() * sizeof(T); }

private:
    const T* chunk(qsizetype c) const { return reinterpret_cast<const T*>(m_pages.memory(c)); }
    T* last() const { return reinterpret_cast<T*>(m_pages.lastMemory()); }

    // The first index whose element is not before(element, v).
    template <typename Before>
    qsizetype search(T v, Before before) const
    {
        // The last chunk whose first element is before v holds the answer,
        // or the answer is the start of the chunk after it.
        qsizetype c = std::partition_point(m_firsts.begin(), m_firsts.end(),
                                           [&](T first) { return before(first, v); }) -
                      m_firsts.begin() - 1;
        if (c < 0)
            return 0;
        // A chunk given up holds only elements before v: the answer is in
        // the first one kept, at its start at the latest.
        c = std::max<qsizetype>(c, m_droppedChunks);
        const T* data = chunk(c);
        const T* end = data + m_pages[c].size;
        return c * kChunk +
               (std::partition_point(data, end, [&](T e) { return before(e, v); }) - data);
    }

    // Makes room for at least one more element.
    void grow()
    {
        if (m_pages.empty() || m_pages.back().size == kChunk) {
            const qsizetype cap = m_pages.empty() ? std::min<qsizetype>(64, kChunk) : kChunk;
            m_pages.add(std::size_t(cap) * sizeof(T)).cap = cap;
        } else {
            Page& c = m_pages.back();  // only the first chunk is ever short
            const qsizetype cap = std::min(c.cap * 2, kChunk);
            m_pages.reallocLast(std::size_t(cap) * sizeof(T), [&](std::byte* from, std::byte* to) {
                std::memcpy(to, from, std::size_t(c.size) * sizeof(T));
            });
            c.cap = cap;
        }
    }

    Pages m_pages{sizeof(T) == 8 ? Pages::kAscending64 : Pages::kBytes};
    std::vector<T> m_firsts;  // as stored, before the offsets
    qsizetype m_size = 0;     // stored, the given-up ones included
    qsizetype m_skip = 0;     // elements given up at the front
    T m_bias = 0;             // taken off each element read
    qsizetype m_droppedChunks = 0;
};

// Characters kept in chunks of 64 Ki: a chunk whose characters are all below
// 256 keeps one byte a character, a chunk with any other character keeps
// UTF-16 (it is widened in place when the first such character comes). What
// goes in comes out unchanged. The chunks are pages (common/pages.h): full
// ones may be moved out to the spill file and are read back when used.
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
        const qsizetype ci = (i >> kChunkBits) + m_skip;
        const Page& c = m_pages[ci];
        const qsizetype k = offset(c, i & (kChunk - 1));
        const std::byte* m = m_pages.memory(ci);
        return c.wide ? reinterpret_cast<const char16_t*>(m)[k] : char16_t(uchar(m[k]));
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
    // Each part is Latin-1 (received bytes, one a character) or UTF-16.
    using Parts = std::initializer_list<std::initializer_list<QAnyStringView>>;
    // The parts of a group joined, or of all groups.
    static QString joined(std::initializer_list<QAnyStringView> group);
    static QString joined(Parts parts);
    Written appendPartsReversed(Parts parts, qsizetype n);
    void clear();
    // Gives up the first chunk, kChunk elements (the ones of index 0 up),
    // when it is not the last one. The others keep their places in memory.
    bool dropFirstChunk();

    // Calls latin1(const uchar*, qsizetype count) or utf16(const char16_t*,
    // qsizetype count) for the elements [from, from + count), span by span in
    // the order they lie in memory: from the first element to the last, or,
    // growing downward, from the last to the first.
    template <typename Latin1, typename Utf16>
    void forEachSpan(qsizetype from, qsizetype count, Latin1&& latin1, Utf16&& utf16) const
    {
        const auto span = [&](qsizetype ci, qsizetype at, qsizetype n) {
            const std::byte* m = m_pages.memory(ci);
            if (m_pages[ci].wide)
                utf16(reinterpret_cast<const char16_t*>(m) + at, n);
            else
                latin1(reinterpret_cast<const uchar*>(m) + at, n);
        };
        if (m_down) {
            for (qsizetype end = from + count; end > from;) {
                const qsizetype ci = ((end - 1) >> kChunkBits) + m_skip;
                const qsizetype base = (end - 1) & ~(kChunk - 1);
                const qsizetype start = std::max(from, base);
                span(ci, offset(m_pages[ci], end - 1 - base), end - start);
                end = start;
            }
            return;
        }
        while (count > 0) {
            const qsizetype ci = (from >> kChunkBits) + m_skip;
            const qsizetype off = from & (kChunk - 1);
            const qsizetype n = std::min(count, m_pages[ci].size - off);
            span(ci, off, n);
            from += n;
            count -= n;
        }
    }

    std::size_t bytes() const { return m_pages.bytes(); }

private:
    // Where element k of chunk c sits in its memory.
    qsizetype offset(const Page& c, qsizetype k) const { return m_down ? c.cap - 1 - k : k; }
    uchar* lastLatin1() const { return reinterpret_cast<uchar*>(m_pages.lastMemory()); }
    char16_t* lastUtf16() const { return reinterpret_cast<char16_t*>(m_pages.lastMemory()); }
    // The chunk the next characters go to, the last one, with room for at least one.
    Page& room();
    void resizeLast(qsizetype cap, bool wide);
    // Puts p[0..k) into the last chunk's memory from `at`, last one first if `reversed`.
    template <typename Char>
    void put(qsizetype at, const Char* p, qsizetype k, bool reversed);

    Pages m_pages;
    qsizetype m_size = 0;
    qsizetype m_skip = 0;  // chunks given up at the start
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

    // The one trim ever made, when the spill file takes no more and memory
    // is over its budget (PageBudget::mustShed): the oldest text, where the
    // text grows at one end only, is given up a chunk at a time (64 Ki
    // characters) till the budget holds or only the newest chunk is left.
    // The text put in front loses its end, the text added at the end its
    // start. Returns what went.
    struct Shed {
        qsizetype fromStart = 0;  // characters given up at the start
        qsizetype linesFromStart = 0;
        qsizetype fromEnd = 0;  // characters given up at the end
    };
    Shed shedOldest();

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

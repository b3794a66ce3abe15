#include "forms/text_store.h"

#include <cstring>

namespace qv::forms {

namespace {

// Index of the first element >= v (elements increasing).
template <typename A>
qsizetype lowerBound(const A& a, qint64 v)
{
    qsizetype lo = 0, hi = a.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (a[mid] < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Index of the first element > v.
template <typename A>
qsizetype upperBound(const A& a, qint64 v)
{
    qsizetype lo = 0, hi = a.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (a[mid] <= v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool allLatin1(const char16_t* p, qsizetype n)
{
    char16_t bits = 0;
    for (qsizetype i = 0; i < n; ++i)
        bits |= p[i];
    return bits < 256;
}

bool allLatin1(const uchar*, qsizetype)
{
    return true;
}

}  // namespace

// ---------------------------------------------------------------- chunks

void CharChunks::resize(Chunk& c, qsizetype cap, bool wide)
{
    std::unique_ptr<char16_t[]> data(new char16_t[std::size_t(wide ? cap : (cap + 1) / 2)]);
    if (wide && !c.wide) {
        const uchar* from = c.latin1();
        char16_t* to = data.get();
        for (qsizetype i = 0; i < c.size; ++i)
            to[i] = from[i];
    } else if (c.size > 0) {
        std::memcpy(data.get(), c.data.get(), std::size_t(c.size) * (wide ? 2 : 1));
    }
    c.data = std::move(data);
    c.cap = cap;
    c.wide = wide;
}

CharChunks::Chunk& CharChunks::room()
{
    if (m_chunks.empty() || m_chunks.back().size == kChunk) {
        m_chunks.emplace_back();
        resize(m_chunks.back(), m_chunks.size() == 1 ? 64 : kChunk, false);
    } else if (m_chunks.back().size == m_chunks.back().cap) {
        Chunk& c = m_chunks.back();  // only the first chunk is ever short
        resize(c, std::min(c.cap * 2, kChunk), c.wide);
    }
    return m_chunks.back();
}

template <typename Char>
void CharChunks::append(const Char* p, qsizetype n)
{
    while (n > 0) {
        Chunk& c = room();
        const qsizetype k = std::min(n, c.cap - c.size);
        if (!c.wide && !allLatin1(p, k))
            resize(c, c.cap, true);
        if (c.wide) {
            std::copy(p, p + k, c.utf16() + c.size);
        } else {
            uchar* w = c.latin1() + c.size;
            for (qsizetype i = 0; i < k; ++i)
                w[i] = uchar(p[i]);
        }
        c.size += k;
        m_size += k;
        p += k;
        n -= k;
    }
}

template <typename Char>
void CharChunks::appendReversed(const Char* p, qsizetype n)
{
    while (n > 0) {
        Chunk& c = room();
        const qsizetype k = std::min(n, c.cap - c.size);
        const Char* from = p + n - k;  // these k go in, last one first
        if (!c.wide && !allLatin1(from, k))
            resize(c, c.cap, true);
        if (c.wide) {
            std::reverse_copy(from, from + k, c.utf16() + c.size);
        } else {
            uchar* w = c.latin1() + c.size;
            for (qsizetype i = 0; i < k; ++i)
                w[i] = uchar(from[k - 1 - i]);
        }
        c.size += k;
        m_size += k;
        n -= k;
    }
}

template void CharChunks::append(const char16_t*, qsizetype);
template void CharChunks::append(const uchar*, qsizetype);
template void CharChunks::appendReversed(const char16_t*, qsizetype);
template void CharChunks::appendReversed(const uchar*, qsizetype);

void CharChunks::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_size = 0;
}

std::size_t CharChunks::bytes() const
{
    std::size_t b = m_chunks.capacity() * sizeof(Chunk);
    for (const Chunk& c : m_chunks)
        b += c.capBytes();
    return b;
}

// ---------------------------------------------------------------- text

bool TextStore::seamStartsLine() const
{
    if (m_frontLen == 0)
        return false;
    const char16_t c = m_front[0];  // the character just before the seam
    if (c == u'\n')
        return true;
    return c == u'\r' && (m_backLen == 0 || m_back[0] != u'\n');
}

qsizetype TextStore::lineCount() const
{
    return 1 + m_frontStarts.size() + (seamStartsLine() ? 1 : 0) + m_backStarts.size();
}

qsizetype TextStore::lineStart(qsizetype line) const
{
    const qsizetype nf = m_frontStarts.size();
    if (line <= 0)
        return 0;
    if (line <= nf)
        return m_frontLen - m_frontStarts[nf - line];
    line -= nf + 1;
    if (seamStartsLine()) {
        if (line == 0)
            return m_frontLen;
        --line;
    }
    if (line >= m_backStarts.size())
        return length();
    return m_frontLen + m_backStarts[line];
}

qsizetype TextStore::lineEnd(qsizetype line) const
{
    if (line >= lineCount() - 1)
        return length();
    const qsizetype next = lineStart(line + 1);
    if (charAt(next - 1) == u'\n' && next >= 2 && charAt(next - 2) == u'\r')
        return next - 2;
    return next - 1;
}

qsizetype TextStore::lineOf(qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, length());
    const qsizetype f = m_frontLen;
    const qsizetype nf = m_frontStarts.size();
    qsizetype line = 0;
    if (pos >= f)
        line += nf;
    else
        line += nf - lowerBound(m_frontStarts, f - pos);
    if (pos >= f && seamStartsLine())
        ++line;
    if (pos > f)
        line += upperBound(m_backStarts, pos - f);
    return line;
}

QString TextStore::mid(qsizetype pos, qsizetype len) const
{
    pos = std::clamp<qsizetype>(pos, 0, length());
    len = std::clamp<qsizetype>(len, 0, length() - pos);
    QString out(len, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const qsizetype end = pos + len;
    if (pos < m_frontLen) {
        // Text positions [pos, frontEnd) are front indices (frontLen-frontEnd, frontLen-pos],
        // reversed.
        const qsizetype frontEnd = std::min(end, m_frontLen);
        char16_t* w = dst + (frontEnd - pos);
        const auto reversed = [&](const auto* d, qsizetype n) {
            for (qsizetype i = 0; i < n; ++i)
                *--w = d[i];
        };
        m_front.forEachSpan(m_frontLen - frontEnd, frontEnd - pos, reversed, reversed);
        dst += frontEnd - pos;
        pos = frontEnd;
    }
    if (pos < end) {
        const auto inOrder = [&](const auto* d, qsizetype n) {
            std::copy(d, d + n, dst);
            dst += n;
        };
        m_back.forEachSpan(pos - m_frontLen, end - pos, inOrder, inOrder);
    }
    return out;
}

void TextStore::clear()
{
    m_front.clear();
    m_back.clear();
    m_frontStarts.clear();
    m_backStarts.clear();
    m_frontLen = 0;
    m_backLen = 0;
}

void TextStore::setText(QStringView s)
{
    clear();
    append(s);
}

template <typename Char>
qsizetype TextStore::prependChars(const Char* p, qsizetype m)
{
    if (m == 0)
        return 0;
    const qsizetype before = lineCount();
    const char16_t oldFirst = length() > 0 ? charAt(0) : 0;
    const qsizetype newFront = m_frontLen + m;
    m_front.appendReversed(p, m);
    // Line starts from the end of the piece backwards, so the offsets increase.
    for (qsizetype i = m - 1; i >= 0; --i) {
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const char16_t next = i + 1 < m ? p[i + 1] : oldFirst;
        if (c == u'\n' || next != u'\n') {
            const qsizetype start = i + 1;
            if (start != newFront)  // a start at the seam is implied, not stored
                m_frontStarts.push_back(newFront - start);
        }
    }
    m_frontLen = newFront;
    return lineCount() - before;
}

template <typename Char>
qsizetype TextStore::appendChars(const Char* p, qsizetype m)
{
    if (m == 0)
        return 0;
    const qsizetype before = lineCount();
    const qsizetype oldLen = length();
    const char16_t oldLast = oldLen > 0 ? charAt(oldLen - 1) : 0;
    m_back.append(p, m);
    m_backLen += m;
    for (qsizetype i = 0; i < m; ++i) {
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const qsizetype pos = oldLen + i;
        const char16_t prev = i > 0 ? p[i - 1] : oldLast;
        if (c == u'\n' && prev == u'\r') {
            // The CR before already ended a line; with this LF the break ends one later.
            if (pos - 1 >= m_frontLen)
                m_backStarts.back() += 1;
            else
                m_backStarts.push_back(1);
        } else {
            m_backStarts.push_back(pos + 1 - m_frontLen);
        }
    }
    return lineCount() - before;
}

template qsizetype TextStore::prependChars(const char16_t*, qsizetype);
template qsizetype TextStore::prependChars(const uchar*, qsizetype);
template qsizetype TextStore::appendChars(const char16_t*, qsizetype);
template qsizetype TextStore::appendChars(const uchar*, qsizetype);

std::size_t TextStore::bytes() const
{
    return sizeof(*this) + m_front.bytes() + m_back.bytes() + m_frontStarts.bytes() +
           m_backStarts.bytes();
}

}  // namespace qv::forms

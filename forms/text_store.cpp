#include "forms/text_store.h"

#include <bit>
#include <cstring>
#include <type_traits>

// The scans and narrowing below take 16 bytes at a time with SSE2 where the
// compiler targets it; each has a portable loop beside it, which a test builds
// alone (QV_TEXT_STORE_SCALAR) to keep it right.
#if defined(__SSE2__) && !defined(QV_TEXT_STORE_SCALAR)
#define QV_TEXT_STORE_SSE2
#include <emmintrin.h>
#endif

namespace qv::forms {

namespace {

bool allLatin1(const char16_t* p, qsizetype n)
{
    qsizetype i = 0;
    char16_t bits = 0;
#ifdef QV_TEXT_STORE_SSE2
    // Eight characters at a time: log lines are text, put in front one by one.
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi16(any, 8), _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    for (; i < n; ++i)
        bits |= p[i];
    return bits < 256;
}

bool allLatin1(const uchar*, qsizetype)
{
    return true;
}

bool isBreak(char16_t c)
{
    return c <= u'\r' && (c == u'\n' || c == u'\r');
}

// Bit k is set where byte k of the 16 from p is a CR or an LF: received
// bytes are scanned 16 at a time, as breaks are rare in them.
unsigned breaksIn16(const uchar* p)
{
#ifdef QV_TEXT_STORE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    return unsigned(_mm_movemask_epi8(hits));
#else
    unsigned bits = 0;
    for (int k = 0; k < 16; ++k)
        bits |= unsigned(p[k] == '\n' || p[k] == '\r') << k;
    return bits;
#endif
}

// Bits 2k and 2k+1 are set where character k of the 8 from p is a CR or an
// LF.
unsigned breaksIn8(const char16_t* p)
{
#ifdef QV_TEXT_STORE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n')),
                                      _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\r')));
    return unsigned(_mm_movemask_epi8(hits));
#else
    unsigned bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= unsigned(p[k] == u'\n' || p[k] == u'\r') * 3u << (2 * k);
    return bits;
#endif
}

// The last CR or LF in p[0..i], or -1.
template <typename Char>
qsizetype lastBreak(const Char* p, qsizetype i)
{
    if constexpr (sizeof(Char) == 1) {
        for (; i >= 15; i -= 16) {
            if (const unsigned bits = breaksIn16(p + i - 15))
                return i - 15 + (31 - std::countl_zero(bits));
        }
    } else {
        for (; i >= 7; i -= 8) {
            if (const unsigned bits = breaksIn8(p + i - 7))
                return i - 7 + (31 - std::countl_zero(bits)) / 2;
        }
    }
    for (; i >= 0; --i) {
        if (isBreak(p[i]))
            return i;
    }
    return -1;
}

// The first CR or LF in p[i..n), or n.
template <typename Char>
qsizetype nextBreak(const Char* p, qsizetype i, qsizetype n)
{
    if constexpr (sizeof(Char) == 1) {
        for (; i + 16 <= n; i += 16) {
            if (const unsigned bits = breaksIn16(p + i))
                return i + std::countr_zero(bits);
        }
    }
    for (; i < n; ++i) {
        if (isBreak(p[i]))
            return i;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------- chunks

void CharChunks::resizeLast(qsizetype cap, bool wide)
{
    Page& c = m_pages.back();
    // The elements keep their places counted from the end they grow from.
    const qsizetype from = m_down ? c.cap - c.size : 0;
    const qsizetype to = m_down ? cap - c.size : 0;
    const bool widen = wide && !c.wide;
    const std::size_t width = c.wide ? 2 : 1;
    m_pages.reallocLast(std::size_t(cap) * (wide ? 2 : 1), [&](std::byte* old, std::byte* fresh) {
        if (widen) {
            const uchar* in = reinterpret_cast<const uchar*>(old) + from;
            char16_t* out = reinterpret_cast<char16_t*>(fresh) + to;
            for (qsizetype i = 0; i < c.size; ++i)
                out[i] = in[i];
        } else if (c.size > 0) {
            std::memcpy(fresh + std::size_t(to) * width, old + std::size_t(from) * width,
                        std::size_t(c.size) * width);
        }
    });
    c.cap = cap;
    c.wide = wide;
}

Page& CharChunks::room()
{
    if (m_pages.empty() || m_pages.back().size == kChunk) {
        const qsizetype cap = m_pages.empty() ? 64 : kChunk;
        m_pages.add(std::size_t(cap)).cap = cap;
    } else if (m_pages.back().size == m_pages.back().cap) {
        const Page& c = m_pages.back();  // only the first chunk is ever short
        resizeLast(std::min(c.cap * 2, kChunk), c.wide);
    }
    return m_pages.back();
}

template <typename Char>
void CharChunks::put(qsizetype at, const Char* p, qsizetype k, bool reversed)
{
    const Page& c = m_pages.back();
    if (!c.wide && !allLatin1(p, k))
        resizeLast(c.cap, true);
    if (c.wide) {
        if (reversed)
            std::reverse_copy(p, p + k, lastUtf16() + at);
        else
            std::copy(p, p + k, lastUtf16() + at);
        return;
    }
    uchar* w = lastLatin1() + at;
    if (reversed) {
        for (qsizetype i = 0; i < k; ++i)
            w[i] = uchar(p[k - 1 - i]);
    } else if constexpr (sizeof(Char) == 1) {
        std::memcpy(w, p, std::size_t(k));
    } else {
        qsizetype i = 0;
#ifdef QV_TEXT_STORE_SSE2
        // Sixteen characters at a time, narrowed (all are below 256): text
        // put in front goes this way, as the front part grows downward.
        for (; i + 16 <= k; i += 16) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < k; ++i)
            w[i] = uchar(p[i]);
    }
}

namespace {

// Writes p[0..n) at w one byte a character and or's the characters into
// `any` (a character of 256 or more leaves a bit set above the low byte). Log
// lines come in short parts: eight characters at a time, the last eight
// overlapping the ones before, four at a time below eight.
void narrowPart(uchar* w, const char16_t* p, qsizetype n, quint64& any)
{
#ifdef QV_TEXT_STORE_SSE2
    if (n >= 8) {
        __m128i seen = _mm_setzero_si128();
        for (qsizetype i = 0;; i += 8) {
            i = std::min(i, n - 8);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            seen = _mm_or_si128(seen, v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(w + i), _mm_packus_epi16(v, v));
            if (i + 8 == n)
                break;
        }
        seen = _mm_or_si128(seen, _mm_unpackhi_epi64(seen, seen));
        any |= quint64(_mm_cvtsi128_si64(seen));
        return;
    }
    if (n >= 4) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 4));
        const __m128i bytes = _mm_packus_epi16(a, b);  // bytes 0-3 from a, 8-11 from b
        const int lo = _mm_cvtsi128_si32(bytes);
        const int hi = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
        std::memcpy(w, &lo, 4);
        std::memcpy(w + n - 4, &hi, 4);
        any |= quint64(_mm_cvtsi128_si64(_mm_or_si128(a, b)));
        return;
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        any |= p[i];
        w[i] = uchar(p[i]);
    }
}

// Calls f(k) for each CR or LF among p[0..m), the last one first: sixteen
// bytes at a time, the first sixteen overlapping the ones after them.
template <typename F>
void eachBreakBackwards(const uchar* p, qsizetype m, F&& f)
{
    const auto each = [&f](unsigned bits, qsizetype base) {
        while (bits != 0) {
            const int b = 31 - std::countl_zero(bits);
            f(base + b);
            bits &= ~(1u << b);
        }
    };
    qsizetype end = m;
    for (; end >= 16; end -= 16)
        each(breaksIn16(p + end - 16), end - 16);
    if (end > 0 && m >= 16) {
        each(breaksIn16(p) & ((1u << end) - 1), 0);
        return;
    }
    for (qsizetype k = end - 1; k >= 0; --k) {
        if (isBreak(p[k]))
            f(k);
    }
}

// A part's characters are two bytes each (else one, Latin-1: the caller sees
// to it that no UTF-8 comes this far).
bool isUtf16(QAnyStringView part)
{
    return part.visit([](auto v) { return std::is_same_v<decltype(v), QStringView>; });
}

// Whether a character of `any`, as narrowPart() leaves it, is 256 or more.
bool beyondLatin1(quint64 any)
{
    return (any & 0xFF00FF00FF00FF00u) != 0;
}

}  // namespace

CharChunks::Written CharChunks::appendPartsReversed(Parts parts, qsizetype n)
{
    Q_ASSERT(m_down);
    if (m_pages.empty() || m_pages.back().size == kChunk)
        room();
    Page& c = m_pages.back();
    // Only the first chunk is ever short: it grows till the parts fit.
    while (c.cap - c.size < n && c.cap < kChunk)
        resizeLast(std::min(c.cap * 2, kChunk), c.wide);
    if (c.cap - c.size < n)
        return {};
    const qsizetype at = c.cap - c.size - n;
    Written written;
    if (!c.wide) {
        uchar* w = lastLatin1() + at;
        quint64 any = 0;
        for (const auto& group : parts) {
            for (QAnyStringView part : group) {
                if (isUtf16(part))
                    narrowPart(w, static_cast<const char16_t*>(part.data()), part.size(), any);
                else if (!part.isEmpty())  // an empty one may have no data
                    std::memcpy(w, part.data(), std::size_t(part.size()));
                w += part.size();
            }
        }
        if (beyondLatin1(any))
            resizeLast(c.cap, true);
    }
    if (c.wide) {
        char16_t* w = lastUtf16() + at;
        for (const auto& group : parts) {
            for (QAnyStringView part : group) {
                if (isUtf16(part))
                    w = std::copy_n(static_cast<const char16_t*>(part.data()), part.size(), w);
                else
                    w = std::copy_n(static_cast<const uchar*>(part.data()), part.size(), w);
            }
        }
    }
    c.size += n;
    m_size += n;
    written.wide = c.wide;
    written.at = c.wide ? static_cast<const void*>(lastUtf16() + at) : lastLatin1() + at;
    return written;
}

template <typename Char>
void CharChunks::append(const Char* p, qsizetype n)
{
    while (n > 0) {
        Page& c = room();
        const qsizetype k = std::min(n, c.cap - c.size);
        // Growing downward the k elements lie in memory last one first.
        put(m_down ? c.cap - c.size - k : c.size, p, k, m_down);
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
        Page& c = room();
        const qsizetype k = std::min(n, c.cap - c.size);
        const Char* from = p + n - k;  // these k go in, last one first
        put(m_down ? c.cap - c.size - k : c.size, from, k, !m_down);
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
    m_pages.clear();
    m_size = 0;
    m_skip = 0;
}

bool CharChunks::dropFirstChunk()
{
    if (m_pages.size() - m_skip < 2)
        return false;
    m_pages.drop(m_skip++);
    m_size -= kChunk;
    return true;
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
        line += nf - m_frontStarts.lowerBound(f - pos);
    if (pos >= f && seamStartsLine())
        ++line;
    if (pos > f)
        line += m_backStarts.upperBound(pos - f);
    return line;
}

QString TextStore::mid(qsizetype pos, qsizetype len) const
{
    pos = std::clamp<qsizetype>(pos, 0, length());
    len = std::clamp<qsizetype>(len, 0, length() - pos);
    QString out(len, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const qsizetype end = pos + len;
    const auto inOrder = [&](const auto* d, qsizetype n) {
        std::copy(d, d + n, dst);
        dst += n;
    };
    if (pos < m_frontLen) {
        // Text positions [pos, frontEnd) are front elements [frontLen-frontEnd, frontLen-pos),
        // which lie in memory in text order.
        const qsizetype frontEnd = std::min(end, m_frontLen);
        m_front.forEachSpan(m_frontLen - frontEnd, frontEnd - pos, inOrder, inOrder);
        pos = frontEnd;
    }
    if (pos < end)
        m_back.forEachSpan(pos - m_frontLen, end - pos, inOrder, inOrder);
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
    m_front.appendReversed(p, m);
    noteFrontStarts(p, m, oldFirst);
    m_frontLen += m;
    return lineCount() - before;
}

QString CharChunks::joined(std::initializer_list<QAnyStringView> group)
{
    QString text;
    for (QAnyStringView part : group)
        text += part.toString();
    return text;
}

QString CharChunks::joined(Parts parts)
{
    QString text;
    for (const auto& group : parts)
        text += joined(group);
    return text;
}

qsizetype TextStore::prepend(CharChunks::Parts parts)
{
    qsizetype m = 0;
    bool utf8 = false;
    for (const auto& group : parts) {
        for (QAnyStringView part : group) {
            m += part.size();
            utf8 |= part.visit([](auto v) { return std::is_same_v<decltype(v), QUtf8StringView>; });
        }
    }
    if (m == 0)
        return 0;
    // UTF-8 counts bytes, not characters: it goes in decoded.
    if (utf8)
        return prepend(QStringView(CharChunks::joined(parts)));
    const qsizetype before = lineCount();
    const char16_t oldFirst = length() > 0 ? charAt(0) : 0;
    const CharChunks::Written written = m_front.appendPartsReversed(parts, m);
    if (!written.at) {
        // They cross a chunk's end: joined first, as one piece.
        return prepend(QStringView(CharChunks::joined(parts)));
    }
    if (written.wide)
        noteFrontStarts(static_cast<const char16_t*>(written.at), m, oldFirst);
    else
        noteFrontStarts(static_cast<const uchar*>(written.at), m, oldFirst);
    m_frontLen += m;
    return lineCount() - before;
}

template <typename Char>
void TextStore::noteFrontStarts(const Char* p, qsizetype m, char16_t oldFirst)
{
    const qsizetype newFront = m_frontLen + m;
    // Line starts from the end backwards, so the offsets increase.
    const auto atBreak = [&](qsizetype k) {
        const char16_t next = k + 1 < m ? p[k + 1] : oldFirst;
        if (p[k] == u'\n' || next != u'\n') {
            const qsizetype start = k + 1;
            if (start != newFront)  // a start at the seam is implied, not stored
                m_frontStarts.push_back(newFront - start);
        }
    };
    if constexpr (sizeof(Char) == 1) {
        eachBreakBackwards(p, m, atBreak);
    } else {
        for (qsizetype k = lastBreak(p, m - 1); k >= 0; k = lastBreak(p, k - 1))
            atBreak(k);
    }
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
    for (qsizetype i = nextBreak(p, 0, m); i < m; i = nextBreak(p, i + 1, m)) {
        const char16_t c = p[i];
        const qsizetype pos = oldLen + i;
        const char16_t prev = i > 0 ? p[i - 1] : oldLast;
        if (c == u'\n' && prev == u'\r') {
            // The CR before already ended a line; with this LF the break ends one later.
            if (pos - 1 >= m_frontLen)
                m_backStarts.addToBack(1);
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

TextStore::Shed TextStore::shedOldest()
{
    Shed shed;
    PageBudget& budget = PageBudget::instance();
    while (budget.mustShed()) {
        if (m_backLen == 0 && m_front.dropFirstChunk()) {
            // The end of the text: its line starts are the front's first.
            const qsizetype k = CharChunks::kChunk;
            m_frontStarts.dropFront(m_frontStarts.upperBound(k), k);
            m_frontLen -= k;
            shed.fromEnd += k;
        } else if (m_frontLen == 0 && m_back.dropFirstChunk()) {
            const qsizetype k = CharChunks::kChunk;
            const qsizetype lines = m_backStarts.upperBound(k);
            m_backStarts.dropFront(lines, k);
            m_backLen -= k;
            shed.fromStart += k;
            shed.linesFromStart += lines;
        } else {
            break;
        }
        budget.settle();
    }
    return shed;
}

std::size_t TextStore::bytes() const
{
    return sizeof(*this) + m_front.bytes() + m_back.bytes() + m_frontStarts.bytes() +
           m_backStarts.bytes();
}

}  // namespace qv::forms

#include "forms/text_store.h"

#include <cstring>

namespace qv::forms {

namespace {

// Index of the first element >= v (elements increasing).
template <typename A>
qsizetype lowerBound(const A& a, qint32 v)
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
qsizetype upperBound(const A& a, qint32 v)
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

}  // namespace

bool TextStore::seamStartsLine() const
{
    if (m_frontLen == 0)
        return false;
    const char16_t c = m_front[0];  // the character just before the seam
    if (c == u'\n')
        return true;
    return c == u'\r' && (m_backLen == 0 || m_back[0] != u'\n');
}

int TextStore::lineCount() const
{
    return 1 + int(m_frontStarts.size()) + (seamStartsLine() ? 1 : 0) + int(m_backStarts.size());
}

int TextStore::lineStart(int line) const
{
    const int nf = int(m_frontStarts.size());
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

int TextStore::lineEnd(int line) const
{
    if (line >= lineCount() - 1)
        return length();
    const int next = lineStart(line + 1);
    if (charAt(next - 1) == u'\n' && next >= 2 && charAt(next - 2) == u'\r')
        return next - 2;
    return next - 1;
}

int TextStore::lineOf(int pos) const
{
    pos = std::clamp(pos, 0, length());
    const int f = m_frontLen;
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
    return int(line);
}

QString TextStore::mid(int pos, int len) const
{
    pos = std::clamp(pos, 0, length());
    len = std::clamp(len, 0, length() - pos);
    QString out(len, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const int end = pos + len;
    if (pos < m_frontLen) {
        // Text positions [pos, frontEnd) are front indices (frontLen-frontEnd, frontLen-pos],
        // reversed.
        const int frontEnd = std::min(end, m_frontLen);
        char16_t* w = dst + (frontEnd - pos);
        m_front.forEachSpan(m_frontLen - frontEnd, frontEnd - pos,
                            [&](const char16_t* d, qsizetype n) {
                                for (qsizetype i = 0; i < n; ++i)
                                    *--w = d[i];
                            });
        dst += frontEnd - pos;
        pos = frontEnd;
    }
    if (pos < end) {
        m_back.forEachSpan(pos - m_frontLen, end - pos, [&](const char16_t* d, qsizetype n) {
            std::memcpy(dst, d, std::size_t(n) * sizeof(char16_t));
            dst += n;
        });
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

int TextStore::prepend(QStringView piece)
{
    const int m = int(piece.size());
    if (m == 0)
        return 0;
    const int before = lineCount();
    const char16_t oldFirst = length() > 0 ? charAt(0) : 0;
    const int newFront = m_frontLen + m;
    const char16_t* p = piece.utf16();
    m_front.appendReversed(p, m);
    // Line starts from the end of the piece backwards, so the offsets increase.
    for (int i = m - 1; i >= 0; --i) {
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const char16_t next = i + 1 < m ? p[i + 1] : oldFirst;
        if (c == u'\n' || next != u'\n') {
            const int start = i + 1;
            if (start != newFront)  // a start at the seam is implied, not stored
                m_frontStarts.push_back(newFront - start);
        }
    }
    m_frontLen = newFront;
    return lineCount() - before;
}

int TextStore::append(QStringView piece)
{
    const int m = int(piece.size());
    if (m == 0)
        return 0;
    const int before = lineCount();
    const int oldLen = length();
    const char16_t oldLast = oldLen > 0 ? charAt(oldLen - 1) : 0;
    const char16_t* p = piece.utf16();
    m_back.append(p, m);
    m_backLen += m;
    for (int i = 0; i < m; ++i) {
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const int pos = oldLen + i;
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

std::size_t TextStore::bytes() const
{
    return sizeof(*this) + m_front.bytes() + m_back.bytes() + m_frontStarts.bytes() +
           m_backStarts.bytes();
}

}  // namespace qv::forms

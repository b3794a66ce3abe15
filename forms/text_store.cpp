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
    if (frontLen_ == 0)
        return false;
    const char16_t c = front_[0];  // the character just before the seam
    if (c == u'\n')
        return true;
    return c == u'\r' && (backLen_ == 0 || back_[0] != u'\n');
}

int TextStore::lineCount() const
{
    return 1 + int(frontStarts_.size()) + (seamStartsLine() ? 1 : 0) + int(backStarts_.size());
}

int TextStore::lineStart(int line) const
{
    const int nf = int(frontStarts_.size());
    if (line <= 0)
        return 0;
    if (line <= nf)
        return frontLen_ - frontStarts_[nf - line];
    line -= nf + 1;
    if (seamStartsLine()) {
        if (line == 0)
            return frontLen_;
        --line;
    }
    if (line >= backStarts_.size())
        return length();
    return frontLen_ + backStarts_[line];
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
    const int f = frontLen_;
    const qsizetype nf = frontStarts_.size();
    qsizetype line = 0;
    if (pos >= f)
        line += nf;
    else
        line += nf - lowerBound(frontStarts_, f - pos);
    if (pos >= f && seamStartsLine())
        ++line;
    if (pos > f)
        line += upperBound(backStarts_, pos - f);
    return int(line);
}

QString TextStore::mid(int pos, int len) const
{
    pos = std::clamp(pos, 0, length());
    len = std::clamp(len, 0, length() - pos);
    QString out(len, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const int end = pos + len;
    if (pos < frontLen_) {
        // Text positions [pos, frontEnd) are front indices (frontLen-frontEnd, frontLen-pos],
        // reversed.
        const int frontEnd = std::min(end, frontLen_);
        char16_t* w = dst + (frontEnd - pos);
        front_.forEachSpan(frontLen_ - frontEnd, frontEnd - pos,
                           [&](const char16_t* d, qsizetype n) {
                               for (qsizetype i = 0; i < n; ++i)
                                   *--w = d[i];
                           });
        dst += frontEnd - pos;
        pos = frontEnd;
    }
    if (pos < end) {
        back_.forEachSpan(pos - frontLen_, end - pos, [&](const char16_t* d, qsizetype n) {
            std::memcpy(dst, d, std::size_t(n) * sizeof(char16_t));
            dst += n;
        });
    }
    return out;
}

void TextStore::clear()
{
    front_.clear();
    back_.clear();
    frontStarts_.clear();
    backStarts_.clear();
    frontLen_ = 0;
    backLen_ = 0;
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
    const int newFront = frontLen_ + m;
    const char16_t* p = piece.utf16();
    front_.appendReversed(p, m);
    // Line starts from the end of the piece backwards, so the offsets increase.
    for (int i = m - 1; i >= 0; --i) {
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const char16_t next = i + 1 < m ? p[i + 1] : oldFirst;
        if (c == u'\n' || next != u'\n') {
            const int start = i + 1;
            if (start != newFront)  // a start at the seam is implied, not stored
                frontStarts_.push_back(newFront - start);
        }
    }
    frontLen_ = newFront;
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
    back_.append(p, m);
    backLen_ += m;
    for (int i = 0; i < m; ++i) {
        const char16_t c = p[i];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const int pos = oldLen + i;
        const char16_t prev = i > 0 ? p[i - 1] : oldLast;
        if (c == u'\n' && prev == u'\r') {
            // The CR before already ended a line; with this LF the break ends one later.
            if (pos - 1 >= frontLen_)
                backStarts_.back() += 1;
            else
                backStarts_.push_back(1);
        } else {
            backStarts_.push_back(pos + 1 - frontLen_);
        }
    }
    return lineCount() - before;
}

std::size_t TextStore::bytes() const
{
    return sizeof(*this) + front_.bytes() + back_.bytes() + frontStarts_.bytes() +
           backStarts_.bytes();
}

}  // namespace qv::forms

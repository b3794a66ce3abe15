/*
 * Finds caret positions by reading a few characters around the given one, and keeps nothing
 * between calls. A position lies between characters: at(pos) is on its right, at(pos - 1) on its
 * left. Word moves and word selection run over neighbours of one Kind, and at a line break
 * wordEdge() hands over to next() or previous(), which take a CR LF in one step.
 */
#include "forms/text_cursor.h"

namespace qv::forms::text_cursor {

namespace {

enum class Kind { Break, Blank, Word, Other };

Kind kindOf(QChar c)
{
    if (c == u'\r' || c == u'\n')
        return Kind::Break;
    if (c == u' ' || c == u'\t')
        return Kind::Blank;
    // Marks count as word characters so that a combining accent does not cut a word in two.
    // Surrogate halves are both Other, so a run does not end inside a pair.
    if (c.isLetterOrNumber() || c == u'_' || c.isMark())
        return Kind::Word;
    return Kind::Other;
}

}  // namespace

qsizetype next(const TextStore& text, qsizetype pos)
{
    const qsizetype n = text.length();
    if (pos >= n)
        return n;
    pos = std::max<qsizetype>(pos, 0);
    const QChar c = text.at(pos);
    if (pos + 1 < n) {
        const QChar d = text.at(pos + 1);
        if ((c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate()))
            return pos + 2;
    }
    return pos + 1;
}

qsizetype previous(const TextStore& text, qsizetype pos)
{
    if (pos <= 0)
        return 0;
    pos = std::min(pos, text.length());
    const QChar c = text.at(pos - 1);
    if (pos >= 2) {
        const QChar b = text.at(pos - 2);
        if ((c == u'\n' && b == u'\r') || (c.isLowSurrogate() && b.isHighSurrogate()))
            return pos - 2;
    }
    return pos - 1;
}

qsizetype wordEdge(const TextStore& text, qsizetype pos, int direction)
{
    const qsizetype n = text.length();
    pos = std::clamp<qsizetype>(pos, 0, n);
    if (direction > 0) {
        if (pos >= n)
            return n;
        const Kind kind = kindOf(text.at(pos));
        if (kind == Kind::Break)
            return next(text, pos);
        // Passes the rest of this run, then the blanks after it: in "ab  cd" position 0 goes to 2,
        // then 4.
        while (pos < n && kindOf(text.at(pos)) == kind && kind != Kind::Blank)
            ++pos;
        while (pos < n && kindOf(text.at(pos)) == Kind::Blank)
            ++pos;
        return pos;
    }
    // Leftwards the blanks go first: in "ab  cd" position 4 goes to 2, then 0.
    while (pos > 0 && kindOf(text.at(pos - 1)) == Kind::Blank)
        --pos;
    if (pos == 0)
        return 0;
    const Kind kind = kindOf(text.at(pos - 1));
    if (kind == Kind::Break)
        return previous(text, pos);
    while (pos > 0 && kindOf(text.at(pos - 1)) == kind)
        --pos;
    return pos;
}

Range wordAt(const TextStore& text, qsizetype pos)
{
    const qsizetype n = text.length();
    qsizetype a = std::clamp<qsizetype>(pos, 0, n);
    Kind kind = a < n ? kindOf(text.at(a)) : Kind::Break;
    // The text's end counts as a break too, so a caret after the last letter still finds its word.
    // If the character before is also a break, the range is empty.
    if (kind == Kind::Break && a > 0) {
        --a;
        kind = kindOf(text.at(a));
    }
    if (kind == Kind::Break) {
        const qsizetype at = std::clamp<qsizetype>(pos, 0, n);
        return {at, at};
    }
    qsizetype b = a;
    while (a > 0 && kindOf(text.at(a - 1)) == kind)
        --a;
    while (b < n && kindOf(text.at(b)) == kind)
        ++b;
    return {a, b};
}

qsizetype characterStart(const TextStore& text, qsizetype pos)
{
    if (pos > 0 && pos < text.length() && text.at(pos).isLowSurrogate() &&
        text.at(pos - 1).isHighSurrogate())
        return pos - 1;
    return pos;
}

}  // namespace qv::forms::text_cursor

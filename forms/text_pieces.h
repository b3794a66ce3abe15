#pragma once

#include <QtGlobal>

namespace qv::forms {

// The arithmetic that keeps a long line cheap to show: no layout ever takes
// more than a bounded part of a line, and no count overflows an int.
namespace text_pieces {

// A range of a line, as offsets from the line's start.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype length() const { return end - start; }
};

// With word wrap a line is laid out in pieces of at most kPieceChars
// characters, counted from the line's end: putting text in front of a long
// line changes only its first piece, which is the short one (1..kPieceChars
// characters; an empty line is one empty piece).
constexpr qsizetype kPieceChars = 4096;
qsizetype pieceCount(qsizetype lineLength);
Span piece(qsizetype lineLength, qsizetype index);
// The piece that holds `offset`; the line's end belongs to the last piece.
qsizetype pieceOf(qsizetype lineLength, qsizetype offset);

// Without word wrap a line is one row. A row of up to kPieceChars characters
// is laid out whole; of a longer row only a slice around the columns in view
// ([firstColumn, firstColumn + columns)) is, with kSliceMargin columns more on
// either side.
constexpr qsizetype kSliceMargin = 64;
Span slice(qsizetype lineLength, qsizetype firstColumn, qsizetype columns);

// A scroll bar counts in units of `unit` (pixels, lines): one when the
// extent fits in `limit`, more when it does not, so that the bar's maximum
// stays within an int and every part of the extent can still be reached.
struct Scale {
    qint64 unit = 1;
    int maximum = 0;  // bar maximum for the extent
};
constexpr qint64 kScrollLimit = qint64(1) << 30;
Scale scale(qint64 extent, qint64 limit = kScrollLimit);

}  // namespace text_pieces

}  // namespace qv::forms

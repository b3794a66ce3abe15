/*
 * Integer arithmetic without state; piece() and pieceOf() derive the first piece's length in the
 * same way and so must be changed together.
 */
#include "forms/text_pieces.h"

#include <algorithm>

namespace qv::forms::text_pieces {

qsizetype pieceCount(qsizetype lineLength)
{
    return std::max<qsizetype>(1, (lineLength + kPieceChars - 1) / kPieceChars);
}

Span piece(qsizetype lineLength, qsizetype index)
{
    const qsizetype count = pieceCount(lineLength);
    // For 10000 characters count is 3 and first is 10000 - 8192 = 1808, giving pieces that start
    // at 0, 1808 and 5904.
    const qsizetype first = lineLength - (count - 1) * kPieceChars;  // 0..kPieceChars
    index = std::clamp<qsizetype>(index, 0, count - 1);
    if (index == 0)
        return {0, first};
    const qsizetype start = first + (index - 1) * kPieceChars;
    return {start, start + kPieceChars};
}

qsizetype pieceOf(qsizetype lineLength, qsizetype offset)
{
    const qsizetype count = pieceCount(lineLength);
    const qsizetype first = lineLength - (count - 1) * kPieceChars;
    if (count == 1 || offset < first)
        return 0;
    return std::min(count - 1, 1 + (offset - first) / kPieceChars);
}

Span slice(qsizetype lineLength, qsizetype firstColumn, qsizetype columns)
{
    if (lineLength <= kPieceChars)
        return {0, lineLength};
    const qsizetype start = std::clamp<qsizetype>(firstColumn - kSliceMargin, 0, lineLength);
    // Using start as the lower bound gives an empty slice, not a reversed one, when firstColumn is
    // far past the end.
    const qsizetype end =
        std::clamp<qsizetype>(firstColumn + std::max<qsizetype>(columns, 0) + kSliceMargin, start,
                              lineLength);
    return {start, end};
}

Scale scale(qint64 extent, qint64 limit)
{
    extent = std::max<qint64>(extent, 0);
    // Both divisions round up: extent 10 with limit 4 gives unit 3 and maximum 4, so the last part
    // is reachable. The limit must be positive.
    const qint64 unit = std::max<qint64>(1, (extent + limit - 1) / limit);
    return {unit, int((extent + unit - 1) / unit)};
}

}  // namespace qv::forms::text_pieces

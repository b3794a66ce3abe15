/*
 * Both trims narrow a view without copying; the end goes first, so an all-blank text is already
 * empty at the leading scan.
 */
#include "common/blanks.h"

namespace qv {

QStringView trimTrailingBlanks(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.first(end);
}

QStringView trimBlanks(QStringView text)
{
    text = trimTrailingBlanks(text);
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.sliced(start);
}

}  // namespace qv

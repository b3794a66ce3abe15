#pragma once

#include <QString>

#include <vector>

namespace qv::test {

// The line starts of a plain text, as a model of the text store's: 0, then
// the position after each CR LF, lone CR and lone LF.
inline std::vector<qsizetype> lineStartsOf(const QString& text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\r' || text[i] == u'\n')
            starts.push_back(i + 1);
    }
    return starts;
}

}  // namespace qv::test

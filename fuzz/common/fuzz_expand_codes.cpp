// ExpandCodes on arbitrary text: never longer than its input, and a text
// without slashes comes back unchanged.
#include "common/codes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Bytes as the command box's characters, and the same bytes as UTF-16.
    const QString latin = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString wide(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));

    for (const QString& text : {latin, wide}) {
        const QString out = qv::ExpandCodes(text);
        if (out.size() > text.size())
            std::abort();
        if (!text.contains(u'/') && out != text)
            std::abort();
    }
    return 0;
}

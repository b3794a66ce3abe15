// The code form round trip for byte texts, and the way back on any UTF-16.
#include "common/codes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString plain = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString code = qv::toCodeForm(plain);
    for (const QChar c : code)
        if (c.unicode() < 32 || c.unicode() > 126)
            std::abort();
    if (qv::fromCodeForm(code) != plain)
        std::abort();

    // An edited code form may hold anything; nothing may be gained.
    const QString wide(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    if (qv::fromCodeForm(wide).size() > wide.size())
        std::abort();
    if (qv::fromCodeForm(plain).size() > plain.size())
        std::abort();
    return 0;
}

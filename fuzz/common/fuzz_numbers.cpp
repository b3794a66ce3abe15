// The number readings on arbitrary text: no crash, no undefined behaviour,
// and the whole-text reading agrees with the lenient one where it succeeds.
#include "common/error.h"
#include "common/numeric.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QString& text)
{
    const double lenient = qv::numericValue(text);
    if (std::isnan(lenient))
        std::abort();

    // Past its leading white space, a whole number reads the same leniently.
    const std::optional<double> whole = qv::wholeTextNumber(text);
    if (whole) {
        qsizetype i = 0;
        while (i < text.size() && QStringView(u" \t\r\n\v\f").contains(text[i]))
            ++i;
        if (*whole != qv::numericValue(QStringView(text).sliced(i)))
            std::abort();
    }

    try {
        const qint16 v = qv::wholeTextToInt16(text);
        if (!whole || std::fabs(double(v) - *whole) > 0.5)
            std::abort();
    } catch (const qv::PlatformError&) {
    }
    try {
        const qint32 v = qv::wholeTextToInt32(text);
        if (!whole || std::fabs(double(v) - *whole) > 0.5)
            std::abort();
    } catch (const qv::PlatformError&) {
    }
    try {
        qv::roundToInt16(lenient);
        qv::roundToInt32(lenient);
    } catch (const qv::PlatformError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
    return 0;
}

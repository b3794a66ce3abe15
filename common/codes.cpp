#include "common/codes.h"

#include "common/numeric.h"

#include <algorithm>
#include <optional>

namespace qv {
namespace {

// The code after the slash at position i: up to three characters, read as
// a number and rounded half to even; nullopt outside 0..255. Three digits,
// the usual case, are read directly.
std::optional<int> byteCodeAfter(QStringView s, qsizetype i)
{
    const qsizetype count = std::min<qsizetype>(3, s.size() - i - 1);
    if (count == 3) {
        const auto digit = [&](qsizetype k) { return int(s[i + k].unicode()) - '0'; };
        const int a = digit(1), b = digit(2), c = digit(3);
        if (a >= 0 && a <= 9 && b >= 0 && b <= 9 && c >= 0 && c <= 9) {
            const int v = a * 100 + b * 10 + c;
            return v <= 255 ? std::optional<int>(v) : std::nullopt;
        }
    }
    const double r = roundHalfEven(numericValue(s.sliced(i + 1, count)));
    if (!(r >= 0 && r <= 255))
        return std::nullopt;
    return int(r);
}

bool isEscapedCode(int c)
{
    return c < 32 || c == 47 || (c >= 127 && c <= 255);
}

// Replaces each slash whose code is accepted by the single character with
// that code, consuming the slash and the three positions after it; any
// other character is copied. Only what starts before `stopAt` is decoded;
// `*stopped` tells where the next piece of a longer text starts.
template <class Accept>
QString decodeSlashCodes(QStringView s, Accept accept, qsizetype stopAt, qsizetype* stopped)
{
    QString out(stopAt, Qt::Uninitialized);  // the result is never longer
    QChar* p = out.data();
    qsizetype i = 0;
    while (i < stopAt) {
        const QChar ch = s[i];
        if (ch == u'/') {
            const std::optional<int> v = byteCodeAfter(s, i);
            if (v && accept(*v)) {
                *p++ = QChar(char16_t(*v));
                i += 4;
                continue;
            }
        }
        *p++ = ch;
        ++i;
    }
    out.truncate(p - out.constData());
    *stopped = i;
    return out;
}

template <class Accept>
QString decodeSlashCodes(QStringView s, Accept accept)
{
    qsizetype stopped = 0;
    return decodeSlashCodes(s, accept, s.size(), &stopped);
}

bool anyCode(int)
{
    return true;
}

}  // namespace

QString ExpandCodes(QString text)
{
    return decodeSlashCodes(text, isEscapedCode);
}

QString toCodeForm(QStringView plain)
{
    qsizetype length = 0;
    for (const QChar ch : plain)
        length += isEscapedCode(ch.unicode()) ? 4 : 1;

    QString out(length, Qt::Uninitialized);
    QChar* p = out.data();
    for (const QChar ch : plain) {
        const int c = ch.unicode();
        if (isEscapedCode(c)) {
            *p++ = u'/';
            *p++ = QChar(u'0' + c / 100);
            *p++ = QChar(u'0' + c / 10 % 10);
            *p++ = QChar(u'0' + c % 10);
        } else {
            *p++ = ch;
        }
    }
    return out;
}

QString fromCodeForm(QStringView code)
{
    return decodeSlashCodes(code, anyCode);
}

void toCodeForm(qsizetype length, const TextReader& read, const TextWriter& write)
{
    for (qsizetype at = 0; at < length; at += kConversionPiece)
        write(toCodeForm(read(at, kConversionPiece)));
}

// Each piece is read with the three characters behind it, so that a code
// that starts in the piece is whole; the next piece starts behind the last
// code decoded.
void fromCodeForm(qsizetype length, const TextReader& read, const TextWriter& write)
{
    for (qsizetype at = 0; at < length;) {
        const QString piece = read(at, kConversionPiece + 3);
        const bool last = at + piece.size() >= length;
        const qsizetype stopAt = last ? piece.size() : std::min(kConversionPiece, piece.size());
        qsizetype stopped = 0;
        write(decodeSlashCodes(piece, anyCode, stopAt, &stopped));
        at += std::max<qsizetype>(1, stopped);
    }
}

}  // namespace qv

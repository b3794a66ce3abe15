#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace qv {

// Expands the escape codes of an outgoing text. A slash and the (up to)
// three positions after it are read as a number (numericValue, rounded
// half to even). A code below 32, 47 or 127..255 becomes that one character
// and the four positions are consumed, whatever the three held. Any other
// value keeps the slash as an ordinary character and the scan goes on right
// after it: the printable codes 32..126, and also negative values and values
// above 255 (including ones beyond 16 bits, e.g. "/9e9"), which have no
// byte to stand for. Texts of any length are expanded the same way.
QString ExpandCodes(QString text);

// The decimal code form of a received text: every character below 32, the
// slash (47) and 127..255 becomes "/" and its code in three digits; other
// characters are copied. Characters above 255 are not bytes and cannot come
// from the line; they are copied unchanged.
QString toCodeForm(QStringView plain);

// Back from the code form: a slash and the (up to) three characters after it
// become the character with that code (numericValue, rounded half to even;
// a text that is no number gives 0) and the four positions are consumed.
// A code outside 0..255, or too big for 16 bits, has no character: the
// slash is kept as typed and the scan goes on right after it, so nothing of
// an edited code form is lost. fromCodeForm(toCodeForm(s)) == s for every
// text of characters 0..255.
QString fromCodeForm(QStringView code);

// The two conversions over a long text a piece at a time, so that neither
// form is ever held whole as a copy: `read(from, count)` gives the text's
// characters [from, from + count) (fewer at its end) and `write` takes the
// result in order. The result is the same as of the whole-text functions.
using TextReader = std::function<QString(qsizetype from, qsizetype count)>;
using TextWriter = std::function<void(QStringView piece)>;
constexpr qsizetype kConversionPiece = qsizetype(1) << 16;
void toCodeForm(qsizetype length, const TextReader& read, const TextWriter& write);
void fromCodeForm(qsizetype length, const TextReader& read, const TextWriter& write);

}  // namespace qv

/*
 * Reads numbers out of text and rounds them to integers. One parser, parseNumber, serves two
 * readings through a Cursor that decides whether blanks are seen. numericValue takes what number
 * the text starts with and gives 0 for none; wholeTextNumber allows only white space around the
 * number and gives nullopt otherwise. The integer conversions round half to even and throw when
 * the result does not fit.
 */
#include "common/numeric.h"

#include "common/error.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {
namespace {

bool isLenientBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

int digitValue(char16_t c, int base)
{
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    // The base is checked last, so a digit too large for it ends the number: '8' in octal gives
    // -1.
    return d < base ? d : -1;
}

// Reads characters; in lenient mode blanks, tabs and line feeds are
// invisible to the parser wherever they stand.
class Cursor {
public:
    Cursor(QStringView s, bool lenient) : m_s(s), m_lenient(lenient) {}

    // Current character, 0 at the end.
    char16_t peek()
    {
        if (m_lenient)
            while (m_i < m_s.size() && isLenientBlank(m_s[m_i].unicode()))
                ++m_i;
        return m_i < m_s.size() ? m_s[m_i].unicode() : u'\0';
    }
    // Relies on a peek just before it, which has moved m_i over blanks onto the character seen.
    void advance() { ++m_i; }
    qsizetype pos() const { return m_i; }
    void setPos(qsizetype p) { m_i = p; }

private:
    QStringView m_s;
    qsizetype m_i = 0;
    bool m_lenient;
};

struct Parsed {
    double value = 0;
    bool found = false;  // a complete number was read
};

// Significant digits kept for the conversion; more cannot change the
// nearest double once a sticky digit stands for the rest.
constexpr int kMaxDigits = 800;

double decimalValue(bool negative, const char* digits, int count, std::int64_t pointPos)
{
    if (count == 0)
        return 0.0;
    double v;
    // The first digit kept is not zero, so the value is at least 0.1 * 10^pointPos; past these
    // bounds it is surely outside the range of a double.
    if (pointPos > 330) {
        v = std::numeric_limits<double>::infinity();
    } else if (pointPos < -330) {
        v = 0.0;
    } else {
        // "0.<digits>e<pointPos>"
        std::array<char, kMaxDigits + 40> buf;
        char* p = buf.data();
        *p++ = '0';
        *p++ = '.';
        for (int k = 0; k < count; ++k)
            *p++ = digits[k];
        *p++ = 'e';
        auto [end, ec] = std::to_chars(p, buf.data() + buf.size(), pointPos);
        Q_UNUSED(ec);
        v = 0.0;
        auto res = std::from_chars(buf.data(), end, v);
        // Out of range, from_chars leaves v as it was, so the exponent's sign tells too large from
        // too small: 1e309 arrives with pointPos 310 and becomes infinity.
        if (res.ec == std::errc::result_out_of_range)
            v = pointPos > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (v == 0.0)
        return 0.0;  // no negative zero
    return negative ? -v : v;
}

Parsed parseNumber(Cursor& c)
{
    Parsed r;
    char16_t ch = c.peek();

    if (ch == u'&') {
        c.advance();
        const char16_t prefix = c.peek();
        int base = 0;
        if (prefix == u'h' || prefix == u'H')
            base = 16;
        else if (prefix == u'o' || prefix == u'O')
            base = 8;
        if (base == 0)
            return r;
        c.advance();
        double v = 0;
        bool any = false;
        for (int d; (d = digitValue(c.peek(), base)) >= 0; c.advance()) {
            // Summed in a double, so nothing wraps to a negative: &HFFFF is 65535 and overflows a
            // qint16.
            v = v * base + d;
            any = true;
        }
        r.value = v;
        r.found = any;
        return r;
    }

    bool negative = false;
    if (ch == u'+' || ch == u'-') {
        negative = ch == u'-';
        c.advance();
    }

    // The one slot beyond kMaxDigits is for the sticky digit.
    std::array<char, kMaxDigits + 1> digits;
    int count = 0;
    bool dropped = false;       // nonzero digits beyond kMaxDigits
    std::int64_t pointPos = 0;  // value = 0.<digits> * 10^pointPos
    bool anyDigit = false;

    auto keep = [&](char16_t d) {
        if (count < kMaxDigits)
            digits[count++] = char(d);
        else if (d != u'0')
            dropped = true;
    };

    for (ch = c.peek(); ch >= u'0' && ch <= u'9'; c.advance(), ch = c.peek()) {
        anyDigit = true;
        if (count == 0 && ch == u'0')
            continue;
        keep(ch);
        // Counts digits that keep() drops too, so the magnitude stays right. "12.5" ends as digits
        // 125 with pointPos 2.
        ++pointPos;
    }
    if (ch == u'.') {
        c.advance();
        for (ch = c.peek(); ch >= u'0' && ch <= u'9'; c.advance(), ch = c.peek()) {
            anyDigit = true;
            if (count == 0 && ch == u'0') {
                // Zeros right after the point only shift it: "0.005" keeps the digit 5 with
                // pointPos -2.
                --pointPos;
                continue;
            }
            keep(ch);
        }
    }
    if (!anyDigit)
        return r;
    r.found = true;

    if (ch == u'e' || ch == u'E' || ch == u'd' || ch == u'D') {
        const qsizetype before = c.pos();
        c.advance();
        char16_t s = c.peek();
        bool expNegative = false;
        if (s == u'+' || s == u'-') {
            expNegative = s == u'-';
            c.advance();
        }
        std::int64_t exp = 0;
        bool anyExpDigit = false;
        for (s = c.peek(); s >= u'0' && s <= u'9'; c.advance(), s = c.peek()) {
            anyExpDigit = true;
            // Further digits are consumed but no longer added, which keeps exp below 10^10 and
            // clear of overflow.
            if (exp < 1'000'000'000)
                exp = exp * 10 + (s - u'0');
        }
        if (anyExpDigit)
            pointPos += expNegative ? -exp : exp;
        else
            c.setPos(before);  // "1e" reads as 1, the letter is not part of it
    }

    if (dropped)
        digits[count++] = '1';  // sticky digit: the rest was not all zeros
    r.value = decimalValue(negative, digits.data(), count, pointPos);
    return r;
}

template <typename Int>
Int roundTo(double v)
{
    const double r = roundHalfEven(v);
    // Tested after rounding: for qint16, -32768.5 becomes -32768 and fits, 32767.5 becomes 32768
    // and throws. The negated form refuses NaN as well.
    if (!(r >= double(std::numeric_limits<Int>::min()) &&
          r <= double(std::numeric_limits<Int>::max())))
        throw overflowError();
    return Int(r);
}

}  // namespace

double roundHalfEven(double v)
{
    // Half of a tie ends in .25 or .75, so round() has a clear nearest and doubling makes it even:
    // 2.5 gives 2, 3.5 gives 4.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return std::round(v);
}

double numericValue(QStringView text)
{
    Cursor c(text, true);
    // Text after the number is ignored and inner blanks vanish: "1 2x" gives 12.
    return parseNumber(c).value;
}

qint16 roundToInt16(double v)
{
    return roundTo<qint16>(v);
}

qint32 roundToInt32(double v)
{
    return roundTo<qint32>(v);
}

std::optional<double> wholeTextNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isWhiteSpace(text[i].unicode()))
        ++i;
    Cursor c(text.sliced(i), false);
    const Parsed p = parseNumber(c);
    if (!p.found)
        return std::nullopt;
    // pos() counts from the slice, hence the addition. "1e" fails here, as the parser steps back
    // to the letter.
    for (i += c.pos(); i < n; ++i)
        if (!isWhiteSpace(text[i].unicode()))
            return std::nullopt;
    return p.value;
}

qint16 wholeTextToInt16(QStringView text)
{
    const auto v = wholeTextNumber(text);
    // No number at all is a type mismatch; a number too large, such as "40000", is an overflow
    // from the rounding.
    if (!v)
        throw typeMismatchError();
    return roundToInt16(*v);
}

qint32 wholeTextToInt32(QStringView text)
{
    const auto v = wholeTextNumber(text);
    if (!v)
        throw typeMismatchError();
    return roundToInt32(*v);
}

}  // namespace qv

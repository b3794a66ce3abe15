/*
 * Checks number parsing, rounding to 16 and 32 bits, the slash-and-three-characters code form of
 * text, log lines and the system clock. Most checks are tables: a method ending in _data declares
 * columns and adds rows, and Qt Test then runs its namesake once for each row, which fetches the
 * columns by name. Rows that may fail carry an Outcome, which decides whether a value or a
 * PlatformError of a given number is expected. Where one conversion has two forms, the whole-text
 * form is held to its table and the piecewise form is then compared with it. The test class keeps
 * no fields, so its methods share no state and do not depend on their order.
 */
#include "common/codes.h"
#include "common/error.h"
#include "common/log_line.h"
#include "common/numeric.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace qv;

namespace {

// Expected where a magnitude passes the range of double, about 1.8e308. QCOMPARE holds infinities
// equal only when their signs agree, so -kInf is a separate expectation.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a string from UTF-16 codes, so that rows can hold NUL, which would end a plain C literal.
// A code must fit 16 bits, as the cast drops higher bits.
QString chars(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += QChar(char16_t(c));
    return s;
}

// A clock that stands still, so that the expected log text can be a constant. An invalid QTime is
// handed on as it is, which one log row relies on.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QTime t) : m_t(t) {}
    QTime timeOfDay() const override { return m_t; }

private:
    QTime m_t;
};

// In rows with Mismatch or Overflow the value column is filler: the call has to throw, and only
// the error number is compared.
enum Outcome { Ok, Mismatch, Overflow };

}  // namespace

// Lets the enum be a column of a test table, which needs a type known to Qt's meta-type system.
// The macro has to stand at global scope, after the enum and before its first use as a column.
Q_DECLARE_METATYPE(Outcome)

class TestCommon : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the _data suffix. Renaming one of the two leaves the
    // test without its rows, and its QFETCH calls then fail.
    void numericValue_data();
    void numericValue();
    void numericValueIsExact();
    void numericValueOfHugeTexts();

    void roundToInt_data();
    void roundToInt();

    void wholeTextNumber_data();
    void wholeTextNumber();
    void wholeTextToInt_data();
    void wholeTextToInt();
    void errorsCarryNumberSourceDescription();

    void expandCodes_data();
    void expandCodes();
    void expandCodesOfLongText();

    void toCodeForm_data();
    void toCodeForm();
    void fromCodeForm_data();
    void fromCodeForm();
    void codeFormRoundTrip();
    void codeFormInPieces_data();
    void codeFormInPieces();

    void logLine_data();
    void logLine();
    void systemClockIsTheLocalTime();
};

// clang-format off
void TestCommon::numericValue_data()
{
    QTest::addColumn<QString>("text");
    // The type of each streamed value must match its column exactly, and Qt Test checks this only
    // at run time. That is why whole numbers are written as 72.0: a plain 72 would be an int.
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("integer") << "72" << 72.0;
    QTest::newRow("leading number") << "72abc" << 72.0;
    QTest::newRow("leading zero") << "072" << 72.0;
    QTest::newRow("decimal") << "72.5" << 72.5;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("comma ends it") << "1,5" << 1.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    // Blanks are dropped wherever they stand, so the digits 1 and 2 join to 12 rather than ending
    // at 1.
    QTest::newRow("blanks inside") << " 1 2" << 12.0;
    QTest::newRow("tab and LF skipped") << "\t\n 1\t3" << 13.0;
    // Unlike blank, tab and LF, CR ends the number. Here it stands before any digit, so nothing
    // has been read and the result is 0.
    QTest::newRow("CR is not skipped") << "\r5" << 0.0;
    QTest::newRow("blank before digits") << " 13" << 13.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("minus") << "-3.25" << -3.25;
    QTest::newRow("blank after sign") << "- 5" << -5.0;
    QTest::newRow("two signs") << "--5" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    // The sign of the zero is not checked, as -0.0 and 0.0 compare equal.
    QTest::newRow("minus zero") << "-0" << 0.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("exponent plus") << "1E+2" << 100.0;
    QTest::newRow("exponent minus") << "25e-1" << 2.5;
    QTest::newRow("D exponent") << "1d2" << 100.0;
    QTest::newRow("D exponent minus") << "1D-1" << 0.1;
    // With the blanks dropped this reads as 1e-2.
    QTest::newRow("blanks in exponent") << "1 e - 2" << 0.01;
    QTest::newRow("E without digits") << "1e" << 1.0;
    // An exponent counts only once it has a digit. Without one, the letter and its sign are
    // ignored and the 1 before them stands.
    QTest::newRow("E and sign without digits") << "1e+x" << 1.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    QTest::newRow("hex lower case") << "&hff" << 255.0;
    // Four hex digits are not read as a signed 16-bit number, which would give -1.
    QTest::newRow("hex is unsigned") << "&HFFFF" << 65535.0;
    QTest::newRow("hex stops at non-digit") << "&H1G" << 1.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("octal stops at 8") << "&o78" << 7.0;
    QTest::newRow("hex without digits") << "&H" << 0.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("unknown prefix") << "&X1" << 0.0;
    QTest::newRow("no sign before hex") << "-&H10" << 0.0;
    QTest::newRow("garbage") << "abc" << 0.0;
    QTest::newRow("too big") << "1e400" << kInf;
    QTest::newRow("too big negative") << "-1e400" << -kInf;
    QTest::newRow("too small") << "1e-400" << 0.0;
}
// clang-format on

void TestCommon::numericValue()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a small relative difference, so this table shows which characters
    // are read, not the last bit of the result. The exact cases are in the next method.
    QCOMPARE(qv::numericValue(text), expected);
}

// Uses QCOMPARE_EQ, which compares with ==, since QCOMPARE would let a result pass that is off by
// a few units in the last place.
void TestCommon::numericValueIsExact()
{
    // The conversion must give the nearest double, not an approximation.
    QCOMPARE_EQ(qv::numericValue(u"0.1"), 0.1);
    QCOMPARE_EQ(qv::numericValue(u"123.456"), 123.456);
    QCOMPARE_EQ(qv::numericValue(u"0.000000000000000000000000000001234"), 1.234e-30);
    QCOMPARE_EQ(qv::numericValue(u"1.7976931348623157e308"), std::numeric_limits<double>::max());
    // The smallest positive double, a denormal; a conversion that flushed such values to zero
    // would fail here.
    QCOMPARE_EQ(qv::numericValue(u"4.9406564584124654e-324"),
                std::numeric_limits<double>::denorm_min());
    // 2^53 + 1 is no double: it lies midway between 9007199254740992 and 9007199254740994, and the
    // tie goes to the one with the even significand.
    QCOMPARE_EQ(qv::numericValue(u"9007199254740993"), 9007199254740992.0);  // ties to even
    // One digit far behind the point lifts the value above the midpoint, so it must round up.
    // Dropping digits beyond a double's precision would give the lower neighbour.
    QCOMPARE_EQ(qv::numericValue(u"9007199254740993.0000000000000000000001"), 9007199254740994.0);
}

// Neither the length of the text nor the size of the exponent alone may decide the result. In the
// first long fraction, 25 ends at decimal place 100002, and the exponent 100001 brings it back to
// 2.5. In the next, 125 with 100000 zeros is shifted by -100002 to 1.25. Clamping the exponent
// before counting the digits would break both.
void TestCommon::numericValueOfHugeTexts()
{
    const QString nines(100000, u'9');
    QCOMPARE(qv::numericValue(nines), kInf);
    QCOMPARE(qv::numericValue(u'-' + nines), -kInf);
    QCOMPARE(qv::numericValue(QStringLiteral("&H") + QString(100000, u'F')), kInf);

    // Many leading zeros in the fraction, cancelled by the exponent.
    QCOMPARE_EQ(qv::numericValue(QStringLiteral("0.") + QString(100000, u'0') +
                                 QStringLiteral("25e100001")),
                2.5);
    // Many digits, shifted back by the exponent.
    QCOMPARE_EQ(qv::numericValue(QStringLiteral("125") + QString(100000, u'0') +
                                 QStringLiteral("e-100002")),
                1.25);
    // A long tail of digits decides the rounding: just above the halfway
    // point between 2^53 and its neighbour.
    QCOMPARE_EQ(qv::numericValue(QStringLiteral("9007199254740993.") + QString(5000, u'0') + u'1'),
                9007199254740994.0);
    // Exponents beyond any integer width.
    QCOMPARE(qv::numericValue(u"1e99999999999999999999999"), kInf);
    QCOMPARE(qv::numericValue(u"1e-99999999999999999999999"), 0.0);
    // A zero stays zero whatever its exponent, so the overflow result must not be chosen from the
    // exponent alone.
    QCOMPARE(qv::numericValue(u"0e99999999999999999999999"), 0.0);
}

// clang-format off
void TestCommon::roundToInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("bits");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<qint32>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Adding 0.5 and cutting off
    // would give 3 for the first.
    QTest::newRow("2.5 to even") << 2.5 << 16 << Ok << 2;
    QTest::newRow("3.5 to even") << 3.5 << 16 << Ok << 4;
    QTest::newRow("-2.5 to even") << -2.5 << 16 << Ok << -2;
    QTest::newRow("-3.5 to even") << -3.5 << 16 << Ok << -4;
    QTest::newRow("0.5") << 0.5 << 16 << Ok << 0;
    QTest::newRow("-0.5") << -0.5 << 16 << Ok << 0;
    QTest::newRow("below half") << 2.49 << 16 << Ok << 2;
    QTest::newRow("above half") << 2.51 << 16 << Ok << 3;
    QTest::newRow("negative above half") << -2.51 << 16 << Ok << -3;
    QTest::newRow("32767.4") << 32767.4 << 16 << Ok << 32767;
    QTest::newRow("32766.5") << 32766.5 << 16 << Ok << 32766;
    // The range applies to the rounded value. 32767.5 goes to the even 32768, one too many, while
    // -32768.5 in the next row goes to -32768 and still fits.
    QTest::newRow("32767.5 rounds to 32768") << 32767.5 << 16 << Overflow << 0;
    QTest::newRow("-32768.5 rounds to -32768") << -32768.5 << 16 << Ok << -32768;
    QTest::newRow("-32768.6") << -32768.6 << 16 << Overflow << 0;
    // NaN compares false with every limit, so a check that only asks whether the value is too
    // large or too small would let it through.
    QTest::newRow("NaN") << nan << 16 << Overflow << 0;
    QTest::newRow("inf") << kInf << 16 << Overflow << 0;
    QTest::newRow("-inf") << -kInf << 32 << Overflow << 0;
    QTest::newRow("32 bit 32768") << 32768.0 << 32 << Ok << 32768;
    QTest::newRow("32 bit max") << 2147483647.4 << 32 << Ok << 2147483647;
    QTest::newRow("32 bit max+0.5") << 2147483647.5 << 32 << Overflow << 0;
    QTest::newRow("32 bit 2147483646.5") << 2147483646.5 << 32 << Ok << 2147483646;
    // The lowest value is written as a difference because 2147483648 does not fit an int; negating
    // it would give a wider type, which does not match the column.
    QTest::newRow("32 bit min-0.5") << -2147483648.5 << 32 << Ok << qint32(-2147483647 - 1);
    QTest::newRow("32 bit min-1") << -2147483649.0 << 32 << Overflow << 0;
    QTest::newRow("32 bit huge") << 1e300 << 32 << Overflow << 0;
}
// clang-format on

void TestCommon::roundToInt()
{
    QFETCH(double, value);
    QFETCH(int, bits);
    QFETCH(Outcome, outcome);
    QFETCH(qint32, expected);
    try {
        // Any width other than 16 selects the 32-bit function.
        const qint32 got = bits == 16 ? qv::roundToInt16(value) : qv::roundToInt32(value);
        // Reached only if nothing was thrown, so a row that expects an overflow fails here; the
        // catch block makes the opposite check.
        QCOMPARE(outcome, Ok);
        QCOMPARE(got, expected);
    } catch (const PlatformError& e) {
        QCOMPARE(outcome, Overflow);
        QCOMPARE(e.number, kErrOverflow);
    }
}

// clang-format off
void TestCommon::wholeTextNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "3" << true << 3.0;
    QTest::newRow("blanks around") << "  3  " << true << 3.0;
    // CR is accepted as white space around the number here, though numericValue stops at it.
    QTest::newRow("white space around") << "\t3\r\n" << true << 3.0;
    QTest::newRow("signed decimal exponent") << " -1.5e1 " << true << -15.0;
    QTest::newRow("D exponent") << "25D-1" << true << 2.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("hex") << "&H10" << true << 16.0;
    QTest::newRow("octal") << "&o10 " << true << 8.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("trailing letters") << "12abc" << false << 0.0;
    // numericValue reads this text as 12. Here blanks may only surround the number, not split it.
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
    QTest::newRow("blank after sign") << "- 5" << false << 0.0;
    QTest::newRow("E without digits") << "1e" << false << 0.0;
    QTest::newRow("hex without digits") << "&H" << false << 0.0;
    QTest::newRow("hex with bad digit") << "&H1G" << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("second word") << "3 x" << false << 0.0;
    // The NUL is appended as a QChar because in a plain literal it would end the text and leave a
    // valid 3.
    QTest::newRow("NUL after number") << QStringLiteral("3") + QChar(u'\0') << false << 0.0;
}
// clang-format on

void TestCommon::wholeTextNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> got = qv::wholeTextNumber(text);
    QCOMPARE(got.has_value(), valid);
    // An empty optional must not be dereferenced. The 0.0 in the invalid rows is filler.
    if (valid)
        QCOMPARE(*got, value);
}

// clang-format off
void TestCommon::wholeTextToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("plain") << " 3 " << 16 << Ok << 3;
    QTest::newRow("half to even") << "2.5" << 16 << Ok << 2;
    QTest::newRow("half to even up") << "3.5" << 16 << Ok << 4;
    QTest::newRow("exponent") << "1e2" << 16 << Ok << 100;
    QTest::newRow("16 bit max") << "32767" << 16 << Ok << 32767;
    QTest::newRow("16 bit max+1") << "32768" << 16 << Overflow << 0;
    QTest::newRow("16 bit min") << "-32768" << 16 << Ok << -32768;
    QTest::newRow("16 bit min-1") << "-32769" << 16 << Overflow << 0;
    // &H8000 is read as 32768, not as the bit pattern of -32768, so it passes the 16-bit maximum.
    QTest::newRow("16 bit hex 8000") << "&H8000" << 16 << Overflow << 0;
    QTest::newRow("16 bit exponent") << "1e5" << 16 << Overflow << 0;
    QTest::newRow("16 bit empty") << "" << 16 << Mismatch << 0;
    QTest::newRow("16 bit garbage") << "COM1" << 16 << Mismatch << 0;
    QTest::newRow("32 bit port") << "65535" << 32 << Ok << 65535;
    QTest::newRow("32 bit hex") << "&HFFFF" << 32 << Ok << 65535;
    QTest::newRow("32 bit max") << "2147483647" << 32 << Ok << 2147483647;
    QTest::newRow("32 bit max+1") << "2147483648" << 32 << Overflow << 0;
    QTest::newRow("32 bit min") << "-2147483648" << 32 << Ok << qint32(-2147483647 - 1);
    // 400 nines are beyond even a double, yet the text is a well-formed number: the error is an
    // overflow and not a mismatch.
    QTest::newRow("32 bit too many digits") << QString(400, u'9') << 32 << Overflow << 0;
    QTest::newRow("32 bit blank") << " \t " << 32 << Mismatch << 0;
    QTest::newRow("32 bit trailing letters") << "80x" << 32 << Mismatch << 0;
}
// clang-format on

void TestCommon::wholeTextToInt()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(Outcome, outcome);
    QFETCH(qint32, expected);
    try {
        const qint32 got = bits == 16 ? qv::wholeTextToInt16(text) : qv::wholeTextToInt32(text);
        QCOMPARE(outcome, Ok);
        QCOMPARE(got, expected);
    } catch (const PlatformError& e) {
        // An Ok row also gets the mismatch number as its expectation here, so a mismatch thrown
        // for it would pass this line. The check below is what rejects it.
        QCOMPARE(e.number, outcome == Overflow ? kErrOverflow : kErrTypeMismatch);
        QVERIFY(outcome != Ok);
    }
}

void TestCommon::errorsCarryNumberSourceDescription()
{
    const PlatformError overflow = overflowError();
    // The numbers are written out here and not taken from the constants, so changing a constant is
    // noticed.
    QCOMPARE(overflow.number, 6);
    QCOMPARE(overflow.source, u"Quorvane RS-232");
    QCOMPARE(overflow.description, u"Overflow");
    QCOMPARE(QByteArray(overflow.what()), "Overflow");

    const PlatformError mismatch = typeMismatchError();
    QCOMPARE(mismatch.number, 13);
    QCOMPARE(mismatch.source, u"Quorvane RS-232");
    QCOMPARE(QByteArray(mismatch.what()), "Type mismatch");

    // The description holds a letter outside ASCII, so the comparison below passes only if what()
    // gives the text in UTF-8.
    const PlatformError other(53, QStringLiteral("X"),
                              QString::fromUtf8("Fichero no encontrado: \xc3\xb1"));
    QCOMPARE(QString::fromUtf8(other.what()), other.description);
}

// clang-format off
void TestCommon::expandCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("no codes") << "  AT " << "  AT ";
    QTest::newRow("AT CR") << "AT/013" << "AT\r";
    // The slash made from /047 goes to the output and is not read again. Otherwise it would form
    // /013 with the digits after it and become a CR.
    QTest::newRow("047 gives a slash, not a new code") << "/047013" << "/013";
    // Codes of printable characters, 32 to 126, stay as written; 47, the slash itself, is the
    // exception.
    QTest::newRow("printable code stays") << "/065" << "/065";
    QTest::newRow("32 stays") << "/032" << "/032";
    QTest::newRow("126 stays") << "/126" << "/126";
    QTest::newRow("46 stays") << "/046" << "/046";
    QTest::newRow("31") << "/031" << chars({31});
    QTest::newRow("127") << "/127" << chars({127});
    QTest::newRow("255") << "/255" << chars({255});
    QTest::newRow("256 stays") << "/256" << "/256";
    QTest::newRow("three positions consumed") << "/13A" << "\r";
    QTest::newRow("slash and letter") << "a/b" << chars({'a', 0});
    // A slash takes the three characters after it, whatever they are. "bcd" holds no number and
    // counts as 0, and the e is ordinary text again.
    QTest::newRow("letters consumed") << "a/bcde" << chars({'a', 0, 'e'});
    QTest::newRow("final slash") << "x/" << chars({'x', 0});
    QTest::newRow("slash alone") << "/" << chars({0});
    QTest::newRow("/1 at end") << "/1" << chars({1});
    QTest::newRow("/01 at end") << "AB/01" << chars({'A', 'B', 1});
    QTest::newRow("blank skipped") << "/ 13" << "\r";
    QTest::newRow("blank inside skipped") << "/1 3" << "\r";
    QTest::newRow("tabs skipped") << "/\t\t9" << "\t";
    QTest::newRow("consecutive codes") << "/000/047/010" << chars({0, '/', '\n'});
    // The second slash is one of the three characters taken by the first: "/04" gives 0, and the 7
    // is left over.
    QTest::newRow("double slash") << "//047" << chars({0, '7'});
    QTest::newRow("decimal rounded half even") << "/2.5" << chars({2});
    QTest::newRow("decimal rounded half even up") << "/3.5" << chars({4});
    // The three characters are "12.", which read as 12; the 5 is copied.
    QTest::newRow("decimal then digit") << "/12.5" << chars({12, '5'});
    QTest::newRow("exponent to 200") << "/2e2" << chars({200});
    // 1e2 is 100, a printable code, so the text stays, while 2e2 above gives 200 and is replaced.
    QTest::newRow("exponent to printable") << "/1e2" << "/1e2";
    QTest::newRow("hex") << "/&HF" << chars({15});
    QTest::newRow("hex takes three positions") << "/&HFF" << chars({15, 'F'});
    QTest::newRow("minus zero") << "/-0x" << chars({0});
    QTest::newRow("negative stays") << "/-1" << "/-1";
    // When a code is refused, its three characters are not skipped. They would be "-5/", and the
    // slash of the valid /013 would be lost with them.
    QTest::newRow("negative stays, rest copied") << "/-5/013" << "/-5\r";
    // A number too large for 16 bits leaves the text as it is; the overflow must not reach the
    // caller as an error.
    QTest::newRow("beyond 16 bits stays") << "/9e9" << "/9e9";
    QTest::newRow("above 255 stays") << "/1e5" << "/1e5";
    QTest::newRow("wide characters copied") << QString::fromUtf8("\xc3\xa9\xe2\x82\xac/013")
                                            << QString::fromUtf8("\xc3\xa9\xe2\x82\xac\r");
}
// clang-format on

void TestCommon::expandCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(qv::ExpandCodes(text), expected);
}

// The text has 100001 characters, and its last slash has nothing after it, so it becomes a NUL at
// the very end.
void TestCommon::expandCodesOfLongText()
{
    // Beyond 16-bit positions the expansion goes on the same way.
    const QString text = QStringLiteral("a/013").repeated(20000) + QStringLiteral("/");
    const QString expected = QStringLiteral("a\r").repeated(20000) + QChar(u'\0');
    QCOMPARE(qv::ExpandCodes(text), expected);
}

// clang-format off
void TestCommon::toCodeForm_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("code");

    QTest::newRow("empty") << "" << "";
    // The slash is coded too, although it is printable: left bare, it would be read back as the
    // start of a code.
    QTest::newRow("A slash B CR LF") << "A/B\r\n" << "A/047B/013/010";
    QTest::newRow("NUL") << chars({0}) << "/000";
    QTest::newRow("31") << chars({31}) << "/031";
    QTest::newRow("printable edges") << " ~.0" << " ~.0";
    QTest::newRow("DEL") << chars({127}) << "/127";
    QTest::newRow("233") << chars({233}) << "/233";
    QTest::newRow("255") << chars({255}) << "/255";
    // Three digits stand for codes up to 255 only, so the euro sign is copied while the CR after
    // it is coded.
    QTest::newRow("above 255 copied") << chars({0x20AC, 13}) << chars({0x20AC, '/', '0', '1', '3'});
}
// clang-format on

void TestCommon::toCodeForm()
{
    QFETCH(QString, plain);
    QFETCH(QString, code);
    QCOMPARE(qv::toCodeForm(plain), code);
}

// clang-format off
void TestCommon::fromCodeForm_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("plain");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("A slash B CR LF") << "A/047B/013/010" << "A/B\r\n";
    // Here printable codes are decoded as well, unlike in ExpandCodes, which leaves /065 alone.
    // Likewise /1e2 below gives the letter with code 100.
    QTest::newRow("printable code too") << "/065" << "A";
    QTest::newRow("slash code not read twice") << "/047047" << "/047";
    QTest::newRow("non-digits give 0") << "x/abcd" << chars({'x', 0, 'd'});
    QTest::newRow("two left") << "ab/25" << chars({'a', 'b', 25});
    QTest::newRow("one left") << "ab/1" << chars({'a', 'b', 1});
    QTest::newRow("final slash") << "ab/" << chars({'a', 'b', 0});
    QTest::newRow("blank skipped") << "/ 13" << "\r";
    QTest::newRow("half to even") << "/2.5" << chars({2});
    QTest::newRow("exponent") << "/1e2" << "d";
    // The refused code is copied and reading goes on behind it, so the /013 that follows is still
    // decoded.
    QTest::newRow("256 stays") << "/256/013" << "/256\r";
    QTest::newRow("999 stays") << "/999" << "/999";
    QTest::newRow("negative stays") << "/-1x" << "/-1x";
    QTest::newRow("beyond 16 bits stays") << "/9e9" << "/9e9";
}
// clang-format on

void TestCommon::fromCodeForm()
{
    QFETCH(QString, code);
    QFETCH(QString, plain);
    QCOMPARE(qv::fromCodeForm(code), plain);
}

// clang-format off
// A code form with `code` put so that it starts `back` characters before the
// end of the first piece (negative: after it); the rest is filler.
void TestCommon::codeFormInPieces_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qsizetype>("at");

    // The positions are derived from the piece size, so the rows still meet the borders if that
    // size changes.
    const qsizetype p = qv::kConversionPiece;
    for (const char* code : {"/013", "/047047", "/999", "/-1x", "/abc", "//065", "/2.5"}) {
        // For a code of four characters, p - 4 ends it exactly at the border, p - 3 to p - 1 cut
        // it after three, two or one characters, and p starts it in the next piece. 2 * p - 2 puts
        // it across the second border.
        for (qsizetype at : {p - 4, p - 3, p - 2, p - 1, p, p + 1, 2 * p - 2})
            QTest::addRow("%s at %lld", code, qlonglong(at)) << QString::fromLatin1(code) << at;
    }
    QTest::newRow("final slash at the end of the first piece") << "/" << p - 1;
    QTest::newRow("final two at the end of a longer text") << "/25" << 3 * p - 3;
}
// clang-format on

void TestCommon::codeFormInPieces()
{
    QFETCH(QString, code);
    QFETCH(qsizetype, at);
    QString text(at, QLatin1Char('a'));
    text += code;
    // The filler gives the code text to follow it and carries the conversion over further borders.
    // The row starting at 3 * p - 3 is long enough to get none, so its text ends with the code and
    // only two characters follow the slash.
    if (text.size() < 3 * qv::kConversionPiece - 3)
        text += QString(2 * qv::kConversionPiece, QLatin1Char('b'));
    // Reads by absolute position, so the converter may ask for the same characters again when a
    // code crosses a border. A count that runs past the end gives a shorter string.
    const auto read = [&](qsizetype from, qsizetype count) { return text.mid(from, count); };
    QString out;
    // Appends in the order of the calls and copies the piece at once, so the view need not outlive
    // the call.
    const auto write = [&](QStringView piece) { out += piece; };
    qv::fromCodeForm(text.size(), read, write);
    QCOMPARE(out, qv::fromCodeForm(text));
    // Both conversions write to the same string through the captured reference, so it has to be
    // emptied in between.
    out.clear();
    qv::toCodeForm(text.size(), read, write);
    QCOMPARE(out, qv::toCodeForm(text));
}

void TestCommon::codeFormRoundTrip()
{
    // True if the code form is all printable ASCII and converts back to the same text. This holds
    // only for characters up to 255, as higher ones are copied uncoded. It returns a bool because
    // QVERIFY leaves its function with a plain return, which would not suit a lambda that gives a
    // result.
    auto check = [](const QString& plain) {
        const QString code = qv::toCodeForm(plain);
        for (QChar c : code)
            if (c.unicode() < 32 || c.unicode() > 126)
                return false;
        return qv::fromCodeForm(code) == plain;
    };

    // Each byte stands next to itself and on both sides of a slash. For the digit 1 the form is
    // 11/0471, where the last 1 must not be drawn into the code.
    for (int c = 0; c < 256; ++c)
        QVERIFY2(check(chars({c, c, '/', c})), qPrintable(QString::number(c)));

    // Random byte strings, biased towards slashes and digits so that the
    // code form's own characters turn up next to each other in the plain text.
    QRandomGenerator rng(20250);
    const QString favoured = QStringLiteral("/0123456789 .eE&H-");
    for (int round = 0; round < 4000; ++round) {
        // Lengths run from 0 to 47, so empty strings occur too. The characters start out
        // uninitialized, and the loop below has to set each of them.
        QString plain(int(rng.bounded(48)), Qt::Uninitialized);
        for (QChar& ch : plain)
            ch = rng.bounded(3) == 0 ? favoured[rng.bounded(favoured.size())]
                                     : QChar(char16_t(rng.bounded(256)));
        // The message shows the code form because the plain text may hold NUL or control
        // characters.
        QVERIFY2(check(plain), qPrintable(qv::toCodeForm(plain)));
    }
}

// clang-format off
void TestCommon::logLine_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // The hour has no leading zero, but minutes and seconds have two digits.
    QTest::newRow("morning") << QTime(9, 5, 7) << "Port open" << "9:05:07 Port open\r\n";
    QTest::newRow("last second") << QTime(23, 59, 59) << "" << "23:59:59 \r\n";
    QTest::newRow("midnight") << QTime(0, 0, 0) << "x" << "0:00:00 x\r\n";
    // The 999 milliseconds are cut off, not rounded up to 12:00:31, and the line break inside the
    // body is neither coded nor removed.
    QTest::newRow("body kept as is") << QTime(12, 0, 30, 999) << " a\r\nb " << "12:00:30  a\r\nb \r\n";
    QTest::newRow("no time is midnight") << QTime() << "x" << "0:00:00 x\r\n";
    QTest::newRow("beyond Latin-1") << QTime(10, 0, 0) << QString::fromUtf16(u"\u20ac 5") << QString::fromUtf16(u"10:00:00 \u20ac 5\r\n");
}
// clang-format on

void TestCommon::logLine()
{
    QFETCH(QTime, time);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QCOMPARE(qv::logLine(FixedClock(time), body), expected);
    // The body in pieces makes the same line, wherever it is cut.
    for (qsizetype cut = 0; cut <= body.size(); ++cut)
        QCOMPARE(qv::logLine(time, {body.left(cut), QString(), body.mid(cut)}), expected);
    // A line given in parts to a log: its time, the body, its end; also from
    // a time kept from an earlier line, of the same second or of another.
    const qv::LogTime stamp(time);
    // No blank is added here, so the text of the time has to include the one that separates it
    // from the body.
    QCOMPARE(QStringView(stamp).toString() + body + qv::kLogLineEnd.toString(), expected);
    // The earlier times cover the same second, a longer text, a difference of one millisecond and
    // an invalid time. Going from 23:59:59 to 9:05:07 shortens the text by one character, and
    // nothing of the old one may remain.
    for (const QTime before : {time, QTime(23, 59, 59), QTime(0, 0, 0, 1), QTime()}) {
        qv::LogTime kept(before);
        kept.set(time);
        QCOMPARE(QStringView(kept).toString() + body + qv::kLogLineEnd.toString(), expected);
    }
}

// The clock keeps the offset from UTC for a minute; it still tells the
// local time as QTime does, in any zone.
void TestCommon::systemClockIsTheLocalTime()
{
    const qv::SystemClock clock;
    // One clock is read several times, so later rounds can also meet an offset it has already
    // kept.
    for (int i = 0; i < 3; ++i) {
        // The reading is taken between two of QTime's, so it must lie between them however slow
        // the machine is. Equal values are allowed, as all three can fall in the same millisecond.
        const QTime before = QTime::currentTime();
        const QTime t = clock.timeOfDay();
        const QTime after = QTime::currentTime();
        // Times of day start again at midnight, so the order of the readings says nothing in that
        // round.
        if (after < before)
            continue;  // midnight passed
        QVERIFY2(before <= t && t <= after, qPrintable(t.toString()));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"

#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace qv {

// The numeric value of a text, read the way the window reads numbers in texts
// that need not be numbers: the longest leading part that reads as a number.
// Blanks, tabs and line feeds are skipped everywhere, also inside the number
// (" 1 2" gives 12). Forms: optional sign, digits with an optional decimal
// point and an optional exponent (E or D, optional sign, digits; an exponent
// letter without digits is not part of the number), or &H hexadecimal /
// &O octal digits (unsigned value, no sign). A text that does not start with
// a number gives 0. Never throws; huge numbers give +-inf.
double numericValue(QStringView text);

// Nearest whole number, halves to the even neighbour; NaN and inf pass through.
double roundHalfEven(double v);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Throws overflowError() when the result does not fit (also NaN and inf).
qint16 roundToInt16(double v);
qint32 roundToInt32(double v);

// Whole-text conversion: the text must be exactly one number in the forms
// above, with white space (blank, tab, CR, LF, VT, FF) allowed only before
// and after it; nothing is skipped inside the number. Otherwise nullopt.
std::optional<double> wholeTextNumber(QStringView text);

// wholeTextNumber, then rounded as roundToInt16/32. Throws
// typeMismatchError() when the text is not a number (empty and blank texts
// included), overflowError() when the value does not fit.
qint16 wholeTextToInt16(QStringView text);
qint32 wholeTextToInt32(QStringView text);

}  // namespace qv

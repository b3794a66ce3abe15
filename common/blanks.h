#pragma once

#include <QStringView>

namespace qv {

// Texts trimmed of blanks (the space character only; tabs stay).
QStringView trimBlanks(QStringView text);
QStringView trimTrailingBlanks(QStringView text);

}  // namespace qv

#pragma once

#include "serial/backend.h"

#include <QStringView>

namespace qv::serial {

// Reads a Settings text: baud, comma, parity letter (N, E, O, M or S, either
// case), comma, data bits (5 to 8), comma, stop bits (1, 1.5 or 2). Blanks
// around each part are allowed. Throws PlatformError 380 naming what is wrong.
LineSettings parseSettings(QStringView text);

// The text form of settings, "9600,N,8,1".
QString settingsText(const LineSettings& settings);

}  // namespace qv::serial

#pragma once

#include <QFont>
#include <QString>

namespace qv::forms {

// A design font: face, size in points, weight. A face drawn from a bitmap
// font is shown in the system's scalable face of its metrics where there is
// one (on Windows, MS Sans Serif as Microsoft Sans Serif), so that it scales
// with the screen. Where neither is installed, the font names only the
// installed families of the same kind (fixed-pitch for Fixedsys, a
// sans-serif face for the others).
struct FontSpec {
    const char* face = "Tahoma";
    double points = 8.25;
    bool bold = false;
};

QFont designFont(const FontSpec& design);

}  // namespace qv::forms

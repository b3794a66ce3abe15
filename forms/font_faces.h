#pragma once

#include <QString>

namespace qv::forms {

// The system's scalable face for a design face that is drawn from a bitmap
// font (which Qt shows only at the sizes it was drawn in): a face of the
// same design and metrics where the system has one, else empty.
QString scalableFace(const QString& designFace);

}  // namespace qv::forms

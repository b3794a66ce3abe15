// Systems without the design's bitmap faces: a design face that is missing
// falls back to a face of its kind (see designFont).
#include "forms/font_faces.h"

namespace qv::forms {

QString scalableFace(const QString&)
{
    return {};
}

}  // namespace qv::forms

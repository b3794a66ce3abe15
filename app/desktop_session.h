#pragma once

#include <QString>

namespace qv::app {

// Whether the program can show its window here, asked before the
// application object exists: where Qt needs a desktop session to draw on
// (X11 or Wayland on Linux) and none is there, nor a platform chosen with
// -platform or QT_QPA_PLATFORM, Qt would end the program with an abort whose
// message does not say why. Returns the one line that says it, or an empty
// text where the window can be shown.
QString missingDesktopSession(int argc, const char* const* argv);

}  // namespace qv::app

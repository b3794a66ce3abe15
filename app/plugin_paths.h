#pragma once

namespace qv::app {

// Fixes where Qt looks for its plugins before the application object is
// made, so that nothing outside the program (QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH, another Qt) changes which plugins load.
void useOwnPlugins();

}  // namespace qv::app

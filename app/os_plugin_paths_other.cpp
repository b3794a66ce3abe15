// Systems where the program runs on the system's own Qt: its plugins are
// that Qt's, found where it keeps them.
#include "app/plugin_paths.h"

namespace qv::app {

void useOwnPlugins()
{}

}  // namespace qv::app

// Systems without a registry of viewers to ask: opening the file tells.
#include "forms/help_viewer.h"

namespace qv::forms {

bool mayShowWinHelp(const QString&)
{
    return true;
}

}  // namespace qv::forms

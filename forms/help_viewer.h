#pragma once

#include <QString>
#include <QStringList>

namespace qv::forms {

// False where the system is known to have no viewer for the WinHelp file
// (.HLP) `file`, which exists: on Windows, when no program is registered for
// it, or when the one registered is the system's own WinHelp, which Windows
// 10 and later no longer include (theirs only says so). True where a viewer
// may show it; opening it then tells.
bool mayShowWinHelp(const QString& file);

// The rule behind it, given what the system tells: the program registered
// for the file (empty: none), the system's own folders (Windows and its
// system folder) and the system's major version.
bool winHelpViewerUsable(const QString& registered, const QStringList& systemFolders,
                         int majorVersion);

}  // namespace qv::forms

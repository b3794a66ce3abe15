#pragma once

#include <QString>

#include <functional>

namespace qv {
class Clock;
}

namespace qv::forms {

class DialogService;

// What the program asks of its surroundings, handed to every tab so that
// tests can stand in for each of them.
struct AppServices {
    // The folder of the program file, without a trailing separator.
    QString programFolder;
    DialogService* dialogs = nullptr;
    // Ends the program (the real one quits the event loop).
    std::function<void()> endProgram;
    // Where the activity logs take the time from; the window puts the
    // system clock in when this is null.
    const Clock* clock = nullptr;
};

// Shows the busy (hourglass) pointer application-wide while it lives.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The program's folder followed by a file name, with the platform's separator.
QString inProgramFolder(const QString& programFolder, const QString& relativePath);

// Where a file the user saves goes by default: in the program's folder where
// the user can write there (a portable copy, a build, a per-user install),
// else in the user's documents folder (an installed copy in a system folder,
// where saving into the program's folder fails for every user). The home
// folder stands in for a documents folder that does not exist.
QString userFileDefault(const QString& programFolder, const QString& fileName);

}  // namespace qv::forms

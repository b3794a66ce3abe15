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

}  // namespace qv::forms

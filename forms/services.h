#pragma once

#include <QString>

#include <functional>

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
};

// The program's folder followed by a file name, with the platform's separator.
QString inProgramFolder(const QString& programFolder, const QString& relativePath);

} // namespace qv::forms

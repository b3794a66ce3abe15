#pragma once

#include "common/log_line.h"
#include "forms/services.h"
#include "tests/support/lang_file_writer.h"
#include "tests/support/scripted_dialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <QTime>

namespace qv::test {

// The activity logs' clock in tests: always 9:15:00.
struct FixedClock final : Clock {
    QTime timeOfDay() const override { return QTime(9, 15, 0); }
};

// What the program finds around itself in a test: its folder (a temp dir)
// with a language file in IAu/, dialogs that answer from a script, a fixed
// clock, and a count of the times it asked to end.
struct ProgramFolder {
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    FixedClock clock;
    int ends = 0;

    // A null `languageFile` leaves IAu/ empty.
    explicit ProgramFolder(const QString& languageFile = numberedLanguageSource());
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // The services a window is built with: this folder, these dialogs, this
    // clock and the end counter.
    forms::AppServices services();
};

}  // namespace qv::test

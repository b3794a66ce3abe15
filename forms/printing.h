#pragma once

#include <QString>

class QWidget;

namespace qv::forms {

enum class PrintOutcome { Printed, NoPrinter, Failed };

struct PrintResult {
    PrintOutcome outcome;
    // Empty when printed; otherwise the printer's name and/or what went wrong.
    QString reason;
};

// Prints one image of the widget's client area, as shown on screen, fitted to
// the page (keeping its proportions, centred), on the default printer,
// with no dialog. Returns once the job has been handed to the print system.
PrintResult printClientArea(QWidget& window);

}  // namespace qv::forms

#pragma once

class QObject;

namespace qv::lang {
struct Language;
}

namespace qv::app {

// Gives every control of the window that has a label beside it the name that
// assistive technology (a screen reader) says: the label's caption, which
// follows the language because the caption does. Buttons, check boxes and the
// tabs say their own captions. Works over the controls' object names.
void nameControls(QObject& window);

// Names the controls without a label (the logs, the received data, the
// counters) by what they hold, in the loaded language.
void nameUnlabelledControls(QObject& window, const lang::Language& language);

}  // namespace qv::app

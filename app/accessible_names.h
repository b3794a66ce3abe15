#pragma once

class QObject;

namespace qv::app {

// Gives every control of the window a name that assistive technology (a
// screen reader) can say: the caption of the label beside it, which follows
// the language because the label's caption does; the boxes that have no
// label are named by what they hold. Buttons, check boxes and the tabs say
// their own captions. Works over the controls' object names.
void nameControls(QObject& window);

}  // namespace qv::app

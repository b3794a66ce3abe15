#pragma once

#include <QAccessible>

namespace qv::forms {

// Where the controls tell assistive technology of their changes: Qt's
// accessibility, which hands them to a screen reader (AT-SPI on Linux) while
// one listens, unless a client of the program's own is put in its place.

// Whether a client listens, so that changes are worth telling.
bool assistiveClientListening();
// Tells the listening client of a change.
void tellAssistiveClient(QAccessibleEvent* event);
// Puts `client` in the place of Qt's accessibility (null: Qt's again). Qt's
// offscreen platform has no client and drops every event; a test that
// watches them puts its recorder here (tests/support/assistive_recorder.h).
void setAssistiveClient(QAccessible::UpdateHandler client);

}  // namespace qv::forms

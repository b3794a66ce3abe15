#pragma once

#include "forms/control.h"

class QWidget;

namespace qv::forms {

// A frame without caption: a bordered container. Controls inside are
// placed relative to the frame's own top-left corner.
class Frame : public Control {
    Q_OBJECT
public:
    Frame(const QString& name, QWidget* container, QObject* owner);
};

}  // namespace qv::forms

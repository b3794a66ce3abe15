#pragma once

#include "forms/control.h"

class QWidget;

namespace qv::forms {

class TriStateBox;

// Value is 0 (unchecked), 1 (checked) or 2 (greyed). The user's click
// toggles between 0 and 1; only the program sets 2.
class CheckBox : public Control {
    Q_OBJECT
public:
    CheckBox(const QString& name, QWidget* container, QObject* owner);

    QString caption() const;
    void setCaption(const QString& text);
    int value() const;
    void setValue(int value);

private:
    TriStateBox* m_box;
};

}  // namespace qv::forms

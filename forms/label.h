#pragma once

#include "forms/control.h"

#include <QLabel>
#include <QPointer>

class QWidget;

namespace qv::forms {

// The label as drawn, a type of its own so that assistive technology gets
// the label's own interface (accessible_text.cpp).
class LabelWidget : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

class Label : public Control {
    Q_OBJECT
public:
    struct Options {
        bool centred = false;
        bool autoSize = false;  // the label sizes itself to its caption
        bool border = false;    // single border
    };
    Label(const QString& name, QWidget* container, const Options& options, QObject* owner);

    QString caption() const;
    void setCaption(const QString& text);

    // The control this label captions: its accessible name is the caption,
    // now and after every change of the caption.
    void setLabelFor(Control* control);

private:
    void fitToCaption();

    LabelWidget* m_label;
    bool m_autoSize;
    QPointer<Control> m_for;
};

}  // namespace qv::forms

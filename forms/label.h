#pragma once

#include "forms/control.h"

class QLabel;
class QWidget;

namespace qv::forms {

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

private:
    void fitToCaption();

    QLabel* m_label;
    bool m_autoSize;
};

}  // namespace qv::forms

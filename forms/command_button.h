#pragma once

#include "forms/control.h"

class QPushButton;
class QWidget;

namespace qv::forms {

class CommandButton : public Control {
    Q_OBJECT
public:
    CommandButton(const QString& name, QWidget* container, QObject* owner);

    QString caption() const;
    void setCaption(const QString& text);

signals:
    void click();

private:
    QPushButton* m_button;
};

}  // namespace qv::forms

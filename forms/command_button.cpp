#include "forms/command_button.h"

#include <QPushButton>

namespace qv::forms {

CommandButton::CommandButton(const QString& name, QWidget* container, QObject* owner)
    : Control(name, new QPushButton(container), owner),
      m_button(static_cast<QPushButton*>(widget()))
{
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, &CommandButton::click);
}

QString CommandButton::caption() const
{
    return m_button->text();
}
void CommandButton::setCaption(const QString& text)
{
    m_button->setText(text);
}

}  // namespace qv::forms

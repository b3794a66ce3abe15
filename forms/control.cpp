#include "forms/control.h"

#include "forms/twips.h"

#include <QWidget>

namespace qv::forms {

Control::Control(const QString& name, QWidget* widget, QObject* owner)
    : QObject(owner), m_widget(widget)
{
    setObjectName(name);
    m_widget->setObjectName(name);
}

Control::~Control() = default;

void Control::setLeft(int twips)
{
    move(twips, m_top, m_width, m_height);
}
void Control::setTop(int twips)
{
    move(m_left, twips, m_width, m_height);
}
void Control::setWidth(int twips)
{
    move(m_left, m_top, twips, m_height);
}
void Control::setHeight(int twips)
{
    move(m_left, m_top, m_width, twips);
}

void Control::move(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    applyGeometry();
}

void Control::applyGeometry()
{
    m_widget->setGeometry(twipsToPixels(m_left), twipsToPixels(m_top), twipsToPixels(m_width),
                          twipsToPixels(m_height));
}

void Control::setEnabled(bool on)
{
    m_enabled = on;
    m_widget->setEnabled(on);
}

void Control::setVisible(bool on)
{
    m_visible = on;
    m_widget->setVisible(on);
}

QString Control::toolTipText() const
{
    return m_widget->toolTip();
}
void Control::setToolTipText(const QString& text)
{
    m_widget->setToolTip(text);
}

QString Control::accessibleName() const
{
    return m_widget->accessibleName();
}
void Control::setAccessibleName(const QString& text)
{
    m_widget->setAccessibleName(text);
}

void Control::refresh()
{
    m_widget->repaint();
}

}  // namespace qv::forms

#include "forms/shape.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace qv::forms {

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

namespace {

// A light reads as a label with its state for a name (a plain widget would
// read as filler, which screen readers pass over); its tool tip is its
// description.
QAccessibleInterface* makeAccessibleShape(const QString& className, QObject* object)
{
    if (className == QLatin1String(ShapeWidget::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<ShapeWidget*>(object), QAccessible::StaticText);
    return nullptr;
}

}  // namespace

Shape::Shape(const QString& name, QWidget* container, const QColor& fill, QObject* owner)
    : Control(name, new ShapeWidget(container), owner), m_shape(static_cast<ShapeWidget*>(widget()))
{
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessibleShape);
        return true;
    }();
    (void)installed;
    m_shape->fill = fill;
}

QColor Shape::fillColor() const
{
    return m_shape->fill;
}

void Shape::setFillColor(const QColor& color)
{
    m_shape->fill = color;
    m_shape->update();
}

}  // namespace qv::forms

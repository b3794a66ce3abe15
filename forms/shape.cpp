/*
 * Draws a filled rounded rectangle with a thin outline in the palette's text colour. The colour
 * lives in the ShapeWidget, whose paintEvent reads it, so setFillColor stores it and asks for a
 * repaint.
 */
#include "forms/shape.h"

#include <QPainter>
#include <QWidget>

namespace qv::forms {

class ShapeWidget : public QWidget {
public:
    using QWidget::QWidget;
    QColor fill;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.setBrush(fill);
        // The pen is centred on the path, so the half-pixel inset keeps the outline inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
};

Shape::Shape(const QString& name, QWidget* container, const QColor& fill, QObject* owner)
    : Control(name, new ShapeWidget(container), owner), m_shape(static_cast<ShapeWidget*>(widget()))
{
    m_shape->fill = fill;
    m_shape->setAttribute(Qt::WA_TransparentForMouseEvents);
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

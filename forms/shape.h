#pragma once

#include "forms/control.h"

#include <QColor>
#include <QWidget>

namespace qv::forms {

// The light as drawn. It takes the pointer, so that a pointer resting on it
// shows its tool tip, but not the clicks: a press it leaves unaccepted goes
// on to the control below, where it went before.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QColor fill;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A rectangle with a solid fill colour (the connection lights).
class Shape : public Control {
    Q_OBJECT
public:
    Shape(const QString& name, QWidget* container, const QColor& fill, QObject* owner);

    QColor fillColor() const;
    void setFillColor(const QColor& color);

private:
    ShapeWidget* m_shape;
};

}  // namespace qv::forms

#pragma once

#include "forms/control.h"

#include <QColor>

class QWidget;

namespace qv::forms {

class ShapeWidget;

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

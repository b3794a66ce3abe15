/*
 * Builds a QFrame, hands it to Control, then gets it back through widget() to style its border.
 */
#include "forms/frame.h"

#include <QFrame>

namespace qv::forms {

Frame::Frame(const QString& name, QWidget* container, QObject* owner)
    : Control(name, new QFrame(container), owner)
{
    auto* frame = static_cast<QFrame*>(widget());
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
}

}  // namespace qv::forms

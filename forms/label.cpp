#include "forms/label.h"

#include "forms/accessible_text.h"
#include "forms/assistive_client.h"
#include "forms/twips.h"

namespace qv::forms {

Label::Label(const QString& name, QWidget* container, const Options& options, QObject* owner)
    : Control(name, new LabelWidget(container), owner),
      m_label(static_cast<LabelWidget*>(widget())), m_autoSize(options.autoSize)
{
    installAccessibleText();
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment((options.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    if (options.border) {
        m_label->setFrameShape(QFrame::Box);
        m_label->setFrameShadow(QFrame::Plain);
        m_label->setAlignment(Qt::AlignCenter);
    }
}

QString Label::caption() const
{
    return m_label->text();
}

void Label::setCaption(const QString& text)
{
    const QString old = m_label->text();
    m_label->setText(text);
    // A label with a name of its own (a counter) reads its caption as its
    // text: Qt tells only of a change of the name, so the change of the text
    // is told here.
    if (!m_label->accessibleName().isEmpty() && old != text && assistiveClientListening()) {
        QAccessibleTextUpdateEvent event(m_label, 0, old, text);
        tellAssistiveClient(&event);
    }
    if (m_for)
        m_for->setAccessibleName(text);
    if (m_autoSize)
        fitToCaption();
}

void Label::setLabelFor(Control* control)
{
    m_for = control;
    if (!m_for)
        return;
    m_for->setAccessibleName(caption());
    // The label relation too: Qt names a combo box on Linux by its current
    // item, and screen readers find its label this way.
    m_label->setBuddy(m_for->widget());
}

void Label::fitToCaption()
{
    const QSize hint = m_label->sizeHint();
    move(left(), top(), pixelsToTwips(hint.width()), pixelsToTwips(hint.height()));
}

}  // namespace qv::forms

/*
 * Turns design values into live controls. Each factory method creates one control, sends it
 * through place() for its position, font and keyboard number, and then sets any caption or text
 * that the constructor did not take. place() gathers the numbered widgets in m_order; finish()
 * sorts that list and links the focus chain, so it has to run after the last control is added.
 */
#include "app/control_builder.h"

#include <QWidget>

#include <algorithm>

namespace qv::app {

namespace {
const forms::FontSpec kButtonFont{"Tahoma", 8.25, true};
const forms::FontSpec kPlainFont{"Tahoma", 8.25, false};
}  // namespace

// Returns the control with its own type, so that a factory can go on to calls such as setCaption()
// without a cast. A null font leaves the control's font alone, as for frames and shapes.
template <class C>
C* ControlBuilder::place(C* control, Rect r, int order, const forms::FontSpec* font)
{
    control->move(r.left, r.top, r.width, r.height);
    if (font)
        control->widget()->setFont(forms::designFont(*font));
    // Shapes pass kNoOrder (-1) and stay out of the focus chain; 0 is a valid number.
    if (order != kNoOrder)
        m_order.append({order, control->widget()});
    return control;
}

forms::Label* ControlBuilder::label(const char* name, QWidget* in, const char* caption, Rect r,
                                    int order, forms::FontSpec font, forms::Label::Options options)
{
    auto* label =
        place(new forms::Label(QString::fromLatin1(name), in, options, m_owner), r, order, &font);
    // The text goes in after place(), when the label already has its design rectangle and font.
    label->setCaption(QString::fromUtf8(caption));
    return label;
}

forms::TextBox* ControlBuilder::textBox(const char* name, QWidget* in, const char* text, Rect r,
                                        int order, forms::FontSpec font,
                                        forms::TextBox::Options options)
{
    auto* box =
        place(new forms::TextBox(QString::fromLatin1(name), in, options, m_owner), r, order, &font);
    box->setText(QString::fromUtf8(text));
    return box;
}

forms::CommandButton* ControlBuilder::button(const char* name, QWidget* in, const char* caption,
                                             Rect r, int order, bool enabled)
{
    auto* button = place(new forms::CommandButton(QString::fromLatin1(name), in, m_owner), r, order,
                         &kButtonFont);
    button->setCaption(QString::fromUtf8(caption));
    button->setEnabled(enabled);
    return button;
}

forms::CheckBox* ControlBuilder::checkBox(const char* name, QWidget* in, const char* caption,
                                          Rect r, int order)
{
    auto* box =
        place(new forms::CheckBox(QString::fromLatin1(name), in, m_owner), r, order, &kPlainFont);
    box->setCaption(QString::fromUtf8(caption));
    return box;
}

forms::ComboBox* ControlBuilder::comboBox(const char* name, QWidget* in,
                                          forms::ComboBox::Style style,
                                          std::initializer_list<const char*> items,
                                          const char* text, Rect r, int order)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return place(new forms::ComboBox(QString::fromLatin1(name), in, style, list,
                                     QString::fromUtf8(text), m_owner),
                 r, order, &kButtonFont);
}

forms::Frame* ControlBuilder::frame(const char* name, QWidget* in, Rect r, int order)
{
    return place(new forms::Frame(QString::fromLatin1(name), in, m_owner), r, order, nullptr);
}

forms::Shape* ControlBuilder::shape(const char* name, QWidget* in, QColor fill, Rect r)
{
    return place(new forms::Shape(QString::fromLatin1(name), in, fill, m_owner), r, kNoOrder,
                 nullptr);
}

void ControlBuilder::finish()
{
    // Stable, so widgets with the same number keep the order in which they were added.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QWidget* previous = nullptr;
    for (const auto& [order, widget] : std::as_const(m_order)) {
        // A widget that refuses focus is passed over and previous stays put: with numbers 1, 2 and
        // 3, where 2 takes no focus, 1 is linked straight to 3. A disabled widget is still linked,
        // because only the focus policy counts here.
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

}  // namespace qv::app

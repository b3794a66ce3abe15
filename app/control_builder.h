#pragma once

#include "forms/check_box.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/fonts.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/shape.h"
#include "forms/text_box.h"

#include <QList>
#include <QPair>

#include <initializer_list>

namespace qv::app {

// Twips rectangle of the design: left, top, width, height.
struct Rect {
    int left, top, width, height;
};

// Creates controls from their design values and records the keyboard
// order; finish() then chains the focus order by rising order number.
class ControlBuilder {
public:
    static constexpr int kNoOrder = -1;
    explicit ControlBuilder(QObject* owner) : m_owner(owner) {}

    forms::Label* label(const char* name, QWidget* in, const char* caption, Rect r, int order,
                        forms::FontSpec font, forms::Label::Options options = {});
    forms::TextBox* textBox(const char* name, QWidget* in, const char* text, Rect r, int order,
                            forms::FontSpec font, forms::TextBox::Options options = {});
    forms::CommandButton* button(const char* name, QWidget* in, const char* caption, Rect r,
                                 int order, bool enabled);
    forms::CheckBox* checkBox(const char* name, QWidget* in, const char* caption, Rect r,
                              int order);
    forms::ComboBox* comboBox(const char* name, QWidget* in, forms::ComboBox::Style style,
                              std::initializer_list<const char*> items, const char* text, Rect r,
                              int order);
    forms::Frame* frame(const char* name, QWidget* in, Rect r, int order);
    forms::Shape* shape(const char* name, QWidget* in, QColor fill, Rect r);

    // A widget built elsewhere that takes part in the keyboard order.
    void addOrder(int order, QWidget* widget) { m_order.append({order, widget}); }
    void finish();

private:
    template <class C>
    C* place(C* control, Rect r, int order, const forms::FontSpec* font);

    QObject* m_owner;
    QList<QPair<int, QWidget*>> m_order;
};

}  // namespace qv::app

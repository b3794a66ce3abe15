#pragma once

#include "forms/control.h"

#include <QComboBox>
#include <QStringList>

class QWidget;

namespace qv::forms {

// The box as drawn: the list that drops down is at least as wide as its
// widest item, in the font the box has when it opens; the closed box keeps
// its design width.
class ComboBoxWidget : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
};

// A drop-down list (choose only) or an editable combo box. Selecting an
// item makes its text the box's text; ListIndex is -1 while nothing is
// selected, which is how both kinds start.
class ComboBox : public Control {
    Q_OBJECT
public:
    enum class Style { Editable, DropDownList };
    ComboBox(const QString& name, QWidget* container, Style style, const QStringList& items,
             const QString& designText, QObject* owner);

    QString text() const;
    void setText(const QString& text);
    int listIndex() const;
    void setListIndex(int index);
    int listCount() const;
    QString list(int index) const;

    // The name goes to the text inside an editable box too: a reader that
    // lands there hears what the box is for, and the text as its value.
    void setAccessibleName(const QString& text) override;

private:
    QComboBox* m_combo;
};

}  // namespace qv::forms

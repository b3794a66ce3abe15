#pragma once

#include "forms/control.h"

#include <QStringList>

class QComboBox;
class QWidget;

namespace qv::forms {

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

private:
    QComboBox* m_combo;
};

}  // namespace qv::forms

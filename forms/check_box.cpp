#include "forms/check_box.h"

#include <QCheckBox>

namespace qv::forms {

class TriStateBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

CheckBox::CheckBox(const QString& name, QWidget* container, QObject* owner)
    : Control(name, new TriStateBox(container), owner), m_box(static_cast<TriStateBox*>(widget()))
{}

QString CheckBox::caption() const
{
    return m_box->text();
}
void CheckBox::setCaption(const QString& text)
{
    m_box->setText(text);
}

int CheckBox::value() const
{
    switch (m_box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value)
{
    m_box->setTristate(value == 2);
    m_box->setCheckState(value == 1   ? Qt::Checked
                         : value == 2 ? Qt::PartiallyChecked
                                      : Qt::Unchecked);
}

}  // namespace qv::forms

#include "forms/combo_box.h"

#include "common/error.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

namespace qv::forms {

namespace {

// The list that drops down is at least as wide as its widest item, in the
// font the box has when it opens; the closed box keeps its design width.
class DropDown final : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QAbstractItemView* list = view();
        int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
        if (count() > maxVisibleItems())
            width += list->verticalScrollBar()->sizeHint().width();
        list->setMinimumWidth(width);
        QComboBox::showPopup();
    }
};

}  // namespace

ComboBox::ComboBox(const QString& name, QWidget* container, Style style, const QStringList& items,
                   const QString& designText, QObject* owner)
    : Control(name, new DropDown(container), owner), m_combo(static_cast<QComboBox*>(widget()))
{
    m_combo->setEditable(style == Style::Editable);
    // An editable box takes the typed text as it is: nothing completes it,
    // nothing is added to the list.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    if (m_combo->isEditable())
        m_combo->setCompleter(nullptr);
    m_combo->setMaxVisibleItems(12);
    m_combo->addItems(items);
    // Adding the first item selects it; the design state has no selection.
    m_combo->setCurrentIndex(-1);
    if (m_combo->isEditable())
        m_combo->setEditText(designText);
}

QString ComboBox::text() const
{
    return m_combo->isEditable() ? m_combo->lineEdit()->text() : m_combo->currentText();
}

void ComboBox::setText(const QString& text)
{
    if (m_combo->isEditable()) {
        m_combo->setEditText(text);
        return;
    }
    const int index = m_combo->findText(text, Qt::MatchExactly);
    if (index < 0)
        throw PlatformError(kErrReadOnly, QStringLiteral("ComboBox"),
                            QStringLiteral("'Text' property is read-only"));
    m_combo->setCurrentIndex(index);
}

int ComboBox::listIndex() const
{
    return m_combo->currentIndex();
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= m_combo->count())
        throw PlatformError(kErrInvalidValue, QStringLiteral("ComboBox"),
                            QStringLiteral("Invalid property value"));
    m_combo->setCurrentIndex(index);
}

int ComboBox::listCount() const
{
    return m_combo->count();
}
QString ComboBox::list(int index) const
{
    return m_combo->itemText(index);
}

}  // namespace qv::forms

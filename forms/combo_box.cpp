#include "forms/combo_box.h"

#include "common/error.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QScrollBar>

namespace qv::forms {

void ComboBoxWidget::showPopup()
{
    QAbstractItemView* list = view();
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}

namespace {

// What assistive technology reads of a box: the name it was given (its
// label's caption), with its text as the value. Qt's own interface names a
// box by its text on Linux, so that a reader hears only "N,8,1". The parts
// are Qt's: the list that drops down and, in an editable box, the text.
class AccessibleComboBox final : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(ComboBoxWidget* box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction())
            return QAccessibleWidget::doAction(action);
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    ComboBoxWidget* box() const { return static_cast<ComboBoxWidget*>(widget()); }
};

QAccessibleInterface* makeAccessibleComboBox(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<ComboBoxWidget*>(object))
        return new AccessibleComboBox(box);
    return nullptr;
}

}  // namespace

ComboBox::ComboBox(const QString& name, QWidget* container, Style style, const QStringList& items,
                   const QString& designText, QObject* owner)
    : Control(name, new ComboBoxWidget(container), owner),
      m_combo(static_cast<QComboBox*>(widget()))
{
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessibleComboBox);
        return true;
    }();
    (void)installed;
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

void ComboBox::setAccessibleName(const QString& text)
{
    Control::setAccessibleName(text);
    if (m_combo->isEditable())
        m_combo->lineEdit()->setAccessibleName(text);
}

}  // namespace qv::forms

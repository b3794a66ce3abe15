#pragma once

#include <QAccessibleWidget>
#include <QString>

#include <utility>

namespace qv::forms {

// What assistive technology (a screen reader, a braille display) reads and
// edits in the program's own text controls: the text of a range, the caret,
// the selection, characters, words and lines, and, where the box is
// editable, inserting and deleting. TextView, LineEdit and the labels each
// give one over their own text; positions beyond 2^31 - 1 are out of the interface's
// reach and are clamped.
class AccessibleText : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit AccessibleText(QWidget* widget, QAccessible::Role role = QAccessible::EditableText);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    using Range = std::pair<qsizetype, qsizetype>;  // [first, second)

    // The control's own text and state, in characters from the start.
    virtual qsizetype length() const = 0;
    virtual QString mid(qsizetype pos, qsizetype len) const = 0;
    // The line that holds `pos`, its line break included.
    virtual Range lineAround(qsizetype pos) const = 0;
    virtual qsizetype caret() const = 0;
    virtual qsizetype anchor() const = 0;
    // Selects from `anchor` to `caret` (equal: only places the caret) and
    // scrolls the caret into view.
    virtual void select(qsizetype anchor, qsizetype caret) = 0;
    virtual bool readOnly() const = 0;
    virtual bool multiLine() const = 0;
    // An edit by the user through the assistive technology.
    virtual void replace(qsizetype pos, qsizetype len, const QString& with) = 0;
    // In the widget's coordinates; null when the character is not in view.
    virtual QRect charRect(qsizetype pos) const = 0;
    virtual qsizetype positionAt(QPoint widgetPoint) const = 0;

private:
    Range rangeAt(qsizetype offset, QAccessible::TextBoundaryType type) const;
    Range boundaryRange(qsizetype offset, int finderType) const;
    QString textOf(Range range, int* startOffset, int* endOffset) const;
};

// Gives TextView, LineEdit and the labels their interfaces; installed once,
// by the first of them built.
void installAccessibleText();

}  // namespace qv::forms

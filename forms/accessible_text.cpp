#include "forms/accessible_text.h"

#include "forms/label.h"
#include "forms/line_edit.h"
#include "forms/text_view.h"

#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace qv::forms {

namespace {

// Words and sentences are found in this many characters either side of the
// offset, within its line: a giant line is not copied for one word.
constexpr qsizetype kBoundaryWindow = 4096;

int toInt(qsizetype v)
{
    return int(std::clamp<qsizetype>(v, -1, INT_MAX));
}

}  // namespace

AccessibleText::AccessibleText(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{}

void* AccessibleText::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && !readOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessibleText::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !readOnly();
    s.readOnly = readOnly();
    s.multiLine = multiLine();
    s.selectableText = true;
    return s;
}

QString AccessibleText::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return mid(0, length());
    return QAccessibleWidget::text(type);
}

void AccessibleText::setText(QAccessible::Text type, const QString& text)
{
    if (type == QAccessible::Value) {
        if (!readOnly())
            replace(0, length(), text);
        return;
    }
    QAccessibleWidget::setText(type, text);
}

void AccessibleText::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || caret() == anchor())
        return;
    *startOffset = toInt(std::min(caret(), anchor()));
    *endOffset = toInt(std::max(caret(), anchor()));
}

int AccessibleText::selectionCount() const
{
    return caret() == anchor() ? 0 : 1;
}

void AccessibleText::addSelection(int startOffset, int endOffset)
{
    select(startOffset, endOffset);
}

void AccessibleText::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        select(caret(), caret());
}

void AccessibleText::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        select(startOffset, endOffset);
}

int AccessibleText::cursorPosition() const
{
    return toInt(caret());
}

void AccessibleText::setCursorPosition(int position)
{
    select(position, position);
}

QString AccessibleText::text(int startOffset, int endOffset) const
{
    const qsizetype n = length();
    const qsizetype end = endOffset < 0 ? n : std::min<qsizetype>(endOffset, n);
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, end);
    return mid(start, end - start);
}

// The word or sentence around `offset`, from a window of its line.
AccessibleText::Range AccessibleText::boundaryRange(qsizetype offset, int finderType) const
{
    const auto [lineStart, lineEnd] = lineAround(offset);
    const qsizetype from = std::max(lineStart, offset - kBoundaryWindow);
    const qsizetype to = std::min(lineEnd, offset + kBoundaryWindow);
    const QString window = mid(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::BoundaryType(finderType), window);
    const qsizetype rel = offset - from;
    finder.setPosition(rel);
    qsizetype start = finder.isAtBoundary() ? rel : finder.toPreviousBoundary();
    finder.setPosition(rel);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) {
        // At the end of the window: the piece that ends there.
        end = window.size();
        finder.setPosition(end);
        start = finder.toPreviousBoundary();
    }
    return {from + std::max<qsizetype>(0, start), from + end};
}

AccessibleText::Range AccessibleText::rangeAt(qsizetype offset,
                                              QAccessible::TextBoundaryType type) const
{
    const qsizetype n = length();
    offset = std::clamp<qsizetype>(offset, 0, n);
    switch (type) {
    case QAccessible::CharBoundary: {
        if (offset >= n)
            return {n, n};
        const bool pair = offset + 1 < n && QChar::isHighSurrogate(mid(offset, 1).at(0).unicode());
        return {offset, offset + (pair ? 2 : 1)};
    }
    case QAccessible::WordBoundary:
        return boundaryRange(offset, QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
        return boundaryRange(offset, QTextBoundaryFinder::Sentence);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        return lineAround(offset);
    case QAccessible::NoBoundary:
        break;
    }
    return {0, n};
}

QString AccessibleText::textOf(Range range, int* startOffset, int* endOffset) const
{
    *startOffset = toInt(range.first);
    *endOffset = toInt(range.second);
    return mid(range.first, range.second - range.first);
}

QString AccessibleText::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const
{
    return textOf(rangeAt(offset, boundaryType), startOffset, endOffset);
}

QString AccessibleText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const
{
    const Range at = rangeAt(offset, boundaryType);
    const qsizetype before = boundaryType == QAccessible::CharBoundary ? offset : at.first;
    if (before <= 0)
        return textOf({0, 0}, startOffset, endOffset);
    return textOf(rangeAt(before - 1, boundaryType), startOffset, endOffset);
}

QString AccessibleText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const
{
    const Range at = rangeAt(offset, boundaryType);
    const qsizetype n = length();
    if (at.second >= n)
        return textOf({n, n}, startOffset, endOffset);
    return textOf(rangeAt(at.second, boundaryType), startOffset, endOffset);
}

int AccessibleText::characterCount() const
{
    return toInt(length());
}

QRect AccessibleText::characterRect(int offset) const
{
    const QRect r = charRect(offset);
    if (r.isNull())
        return {};
    return {widget()->mapToGlobal(r.topLeft()), r.size()};
}

int AccessibleText::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = widget()->mapFromGlobal(point);
    if (!widget()->rect().contains(local))
        return -1;
    return toInt(positionAt(local));
}

void AccessibleText::scrollToSubstring(int startIndex, int endIndex)
{
    select(startIndex, endIndex);
}

QString AccessibleText::attributes(int, int* startOffset, int* endOffset) const
{
    // One run: the box has one font.
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = widget()->font();
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"));
}

void AccessibleText::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleText::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void AccessibleText::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (readOnly())
        return;
    const qsizetype n = length();
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, n);
    const qsizetype end = std::clamp<qsizetype>(endOffset, start, n);
    replace(start, end - start, text);
}

namespace {

class TextViewAccessible final : public AccessibleText {
public:
    explicit TextViewAccessible(TextView* view) : AccessibleText(view) {}

protected:
    TextView* view() const { return static_cast<TextView*>(widget()); }
    qsizetype length() const override { return view()->length(); }
    QString mid(qsizetype pos, qsizetype len) const override { return view()->textMid(pos, len); }
    Range lineAround(qsizetype pos) const override
    {
        const qsizetype line = view()->lineFromPosition(pos);
        const qsizetype next =
            line + 1 < view()->lineCount() ? view()->lineStart(line + 1) : view()->length();
        return {view()->lineStart(line), next};
    }
    qsizetype caret() const override { return view()->caretPosition(); }
    qsizetype anchor() const override
    {
        const qsizetype start = view()->selStart();
        return caret() == start ? start + view()->selLength() : start;
    }
    void select(qsizetype anchor, qsizetype caret) override
    {
        view()->setSelStart(std::min(anchor, caret));
        view()->setSelLength(std::max(anchor, caret) - std::min(anchor, caret));
    }
    bool readOnly() const override { return view()->isReadOnly(); }
    bool multiLine() const override { return true; }
    void replace(qsizetype pos, qsizetype len, const QString& with) override
    {
        view()->setSelStart(pos);
        view()->setSelLength(len);
        view()->setSelText(with);
    }
    QRect charRect(qsizetype pos) const override { return view()->characterRect(pos); }
    qsizetype positionAt(QPoint widgetPoint) const override
    {
        return view()->positionAtPoint(widgetPoint);
    }
};

class LineEditAccessible final : public AccessibleText {
public:
    explicit LineEditAccessible(LineEdit* edit) : AccessibleText(edit) {}

protected:
    LineEdit* edit() const { return static_cast<LineEdit*>(widget()); }
    qsizetype length() const override { return edit()->text().size(); }
    QString mid(qsizetype pos, qsizetype len) const override
    {
        return edit()->text().mid(pos, len);
    }
    Range lineAround(qsizetype) const override { return {0, length()}; }
    qsizetype caret() const override { return edit()->cursorPosition(); }
    qsizetype anchor() const override
    {
        if (!edit()->hasSelectedText())
            return caret();
        const int start = edit()->selectionStart();
        return caret() == start ? edit()->selectionEnd() : start;
    }
    void select(qsizetype anchor, qsizetype caret) override
    {
        const qsizetype n = length();
        anchor = std::clamp<qsizetype>(anchor, 0, n);
        caret = std::clamp<qsizetype>(caret, 0, n);
        if (anchor == caret)
            edit()->setCursorPosition(int(caret));
        else
            edit()->setSelection(int(anchor), int(caret - anchor));
    }
    bool readOnly() const override { return edit()->isReadOnly(); }
    bool multiLine() const override { return false; }
    void replace(qsizetype pos, qsizetype len, const QString& with) override
    {
        edit()->replaceAsTyped(int(pos), int(len), with);
    }
    QRect charRect(qsizetype pos) const override { return edit()->characterRect(int(pos)); }
    qsizetype positionAt(QPoint widgetPoint) const override
    {
        return edit()->cursorPositionAt(widgetPoint);
    }
};

// A label reads as static text: its name is the name it was given (a
// counter's is what it counts) or else its caption, and its text is its
// caption (a counter's number). It names the control it captions.
class LabelAccessible final : public AccessibleText {
public:
    explicit LabelAccessible(LabelWidget* label) : AccessibleText(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return AccessibleText::text(type);
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = AccessibleText::relations(match);
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface* captioned =
                    QAccessible::queryAccessibleInterface(label()->buddy()))
                found.append({captioned, QAccessible::Labelled});
        }
        return found;
    }

protected:
    LabelWidget* label() const { return static_cast<LabelWidget*>(widget()); }
    qsizetype length() const override { return label()->text().size(); }
    QString mid(qsizetype pos, qsizetype len) const override
    {
        return label()->text().mid(pos, len);
    }
    Range lineAround(qsizetype) const override { return {0, length()}; }
    qsizetype caret() const override { return 0; }
    qsizetype anchor() const override { return 0; }
    void select(qsizetype, qsizetype) override {}
    bool readOnly() const override { return true; }
    bool multiLine() const override { return false; }
    void replace(qsizetype, qsizetype, const QString&) override {}
    QRect charRect(qsizetype pos) const override
    {
        const QString text = label()->text();
        if (pos < 0 || pos >= text.size())
            return {};
        const QFontMetrics metrics = label()->fontMetrics();
        const QRect line = textLine();
        return {line.left() + metrics.horizontalAdvance(text.left(pos)), line.top(),
                metrics.horizontalAdvance(text.at(pos)), line.height()};
    }
    qsizetype positionAt(QPoint widgetPoint) const override
    {
        const QString text = label()->text();
        const QRect line = textLine();
        if (!line.contains(widgetPoint))
            return -1;
        const QFontMetrics metrics = label()->fontMetrics();
        for (qsizetype pos = 0; pos < text.size(); ++pos) {
            if (widgetPoint.x() < line.left() + metrics.horizontalAdvance(text.left(pos + 1)))
                return pos;
        }
        return -1;
    }

private:
    // Where the caption's one line lies in the label, by its alignment.
    QRect textLine() const
    {
        const QFontMetrics metrics = label()->fontMetrics();
        const QSize size(metrics.horizontalAdvance(label()->text()), metrics.height());
        return QStyle::alignedRect(label()->layoutDirection(), label()->alignment(), size,
                                   label()->contentsRect());
    }
};

QAccessibleInterface* makeAccessibleText(const QString& className, QObject* object)
{
    if (auto* label = qobject_cast<LabelWidget*>(object))
        return new LabelAccessible(label);
    if (auto* view = qobject_cast<TextView*>(object))
        return new TextViewAccessible(view);
    // LineEdit has no meta-object of its own: it is asked for as a QLineEdit.
    if (className == QLatin1String("QLineEdit")) {
        if (auto* edit = dynamic_cast<LineEdit*>(object))
            return new LineEditAccessible(edit);
    }
    return nullptr;
}

}  // namespace

void installAccessibleText()
{
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessibleText);
        return true;
    }();
    (void)installed;
}

}  // namespace qv::forms

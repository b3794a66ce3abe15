#include "forms/text_box.h"

#include "forms/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace qv::forms {

// A line edit whose length limit applies to what the user types or
// pastes. QLineEdit's own maxLength would also cut text set by the
// program, so the limit is enforced on the input paths instead.
class LimitedLineEdit : public QLineEdit {
public:
    LimitedLineEdit(QWidget* parent, int limit) : QLineEdit(parent), m_limit(limit)
    {
        setAcceptDrops(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Paste)) {
            pasteLimited();
            return;
        }
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (printable && room() < typed.size())
            return;
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        const QString commit = event->commitString();
        if (m_limit > 0 && commit.size() > room()) {
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(commit.left(qMax(0, room())), event->replacementStart(),
                                event->replacementLength());
            QLineEdit::inputMethodEvent(&cut);
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("edit-paste")) {
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this] { pasteLimited(); });
            }
        }
        menu->exec(event->globalPos());
        delete menu;
    }

private:
    // Characters the user may still add, counting a selection as replaced.
    int room() const
    {
        if (m_limit <= 0)
            return INT_MAX;
        return m_limit - (text().size() - selectedText().size());
    }

    void pasteLimited()
    {
        if (isReadOnly())
            return;
        QString clip = QApplication::clipboard()->text();
        const int cut = clip.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (cut >= 0)
            clip.truncate(cut);
        clip.truncate(qMax(0, qMin(clip.size(), room())));
        if (!clip.isEmpty() || hasSelectedText())
            insert(clip);
    }

    int m_limit;
};

TextBox::TextBox(const QString& name, QWidget* container, const Options& options, QObject* owner)
    : Control(name,
              options.multiLine
                  ? static_cast<QWidget*>(new TextView(container))
                  : static_cast<QWidget*>(new LimitedLineEdit(container, options.maxLength)),
              owner),
      m_maxLength(options.maxLength)
{
    const Qt::Alignment align = options.centred ? Qt::AlignHCenter : Qt::AlignLeft;
    if (options.multiLine) {
        m_view = static_cast<TextView*>(widget());
        m_view->setWordWrap(options.wordWrap);
        m_view->setReadOnly(options.readOnly);
        connect(m_view, &TextView::textChanged, this, &TextBox::change);
    } else {
        m_line = static_cast<LimitedLineEdit*>(widget());
        m_line->setAlignment(align | Qt::AlignVCenter);
        m_line->setReadOnly(options.readOnly);
        connect(m_line, &QLineEdit::textChanged, this, &TextBox::change);
    }
    if (!options.tabStop)
        widget()->setFocusPolicy(Qt::ClickFocus);
}

QString TextBox::text() const
{
    return m_view ? m_view->text() : m_line->text();
}

QString TextBox::textMid(qsizetype pos, qsizetype len) const
{
    return m_view ? m_view->textMid(pos, len) : m_line->text().mid(pos, len);
}

void TextBox::setText(TextStore&& text)
{
    if (m_view)
        m_view->setText(std::move(text));
    else
        m_line->setText(text.text());
}

void TextBox::setText(const QString& text)
{
    if (m_view)
        m_view->setText(text);
    else
        m_line->setText(text);
}

void TextBox::prependText(QStringView piece)
{
    if (m_view)
        m_view->prependText(piece);
    else
        m_line->setText(piece.toString() + m_line->text());
}

void TextBox::prependText(QLatin1StringView piece)
{
    if (m_view)
        m_view->prependText(piece);
    else
        m_line->setText(piece + m_line->text());
}

void TextBox::appendText(QLatin1StringView piece)
{
    if (m_view)
        m_view->appendText(piece);
    else
        m_line->setText(m_line->text() + piece);
}

void TextBox::appendText(QStringView piece)
{
    if (m_view)
        m_view->appendText(piece);
    else
        m_line->setText(m_line->text() + piece.toString());
}

qsizetype TextBox::textLength() const
{
    return m_view ? m_view->length() : m_line->text().size();
}

qsizetype TextBox::selStart() const
{
    if (m_view)
        return m_view->selStart();
    return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
}

void TextBox::setSelStart(qsizetype position)
{
    if (m_view)
        m_view->setSelStart(position);
    else
        m_line->setCursorPosition(int(std::clamp<qsizetype>(position, 0, m_line->text().size())));
}

qsizetype TextBox::selLength() const
{
    return m_view ? m_view->selLength() : m_line->selectedText().size();
}

void TextBox::setSelLength(qsizetype length)
{
    if (m_view) {
        m_view->setSelLength(length);
        return;
    }
    m_line->setSelection(int(selStart()),
                         int(std::clamp<qsizetype>(length, 0, m_line->text().size())));
}

}  // namespace qv::forms

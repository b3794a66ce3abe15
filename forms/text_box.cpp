#include "forms/text_box.h"

#include "forms/line_edit.h"
#include "forms/text_view.h"

#include <QMetaMethod>

#include <algorithm>

namespace qv::forms {

TextBox::TextBox(const QString& name, QWidget* container, const Options& options, QObject* owner)
    : Control(name,
              options.multiLine ? static_cast<QWidget*>(new TextView(container))
                                : static_cast<QWidget*>(new LineEdit(container, options.maxLength)),
              owner),
      m_maxLength(options.maxLength)
{
    const Qt::Alignment align = options.centred ? Qt::AlignHCenter : Qt::AlignLeft;
    if (options.multiLine) {
        m_view = static_cast<TextView*>(widget());
        m_view->setWordWrap(options.wordWrap);
        m_view->setReadOnly(options.readOnly);
        connect(m_view, &TextView::olderTextDropped, this, &TextBox::olderTextDropped);
    } else {
        m_line = static_cast<LineEdit*>(widget());
        m_line->setAlignment(align | Qt::AlignVCenter);
        m_line->setReadOnly(options.readOnly);
    }
    if (!options.tabStop)
        widget()->setFocusPolicy(Qt::ClickFocus);
}

// The widget's changes are handed on once someone listens to change(), so
// that a log that nobody watches raises no signal per line it is given.
void TextBox::connectNotify(const QMetaMethod& signal)
{
    if (m_forwardingChange || signal != QMetaMethod::fromSignal(&TextBox::change))
        return;
    m_forwardingChange = true;
    if (m_view)
        connect(m_view, &TextView::textChanged, this, &TextBox::change);
    else
        connect(m_line, &QLineEdit::textChanged, this, &TextBox::change);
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

void TextBox::prependLines(CharChunks::Parts lines)
{
    if (m_view)
        m_view->prependLines(lines);
    else
        m_line->setText(CharChunks::joined(lines) + m_line->text());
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

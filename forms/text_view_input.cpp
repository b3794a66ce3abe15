// The text view's input: keys, mouse, input method and clipboard. The caret
// steps themselves are text_cursor's; what is on screen is text_view.cpp's.
#include "forms/text_cursor.h"
#include "forms/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qv::forms {

// ---------------------------------------------------------------- clipboard

void TextView::copy()
{
    if (selLength() > 0)
        QGuiApplication::clipboard()->setText(selText());
}

// A read-only box refuses the whole cut, clipboard included. The copy has to come before
// replaceRange(), while the selected text is still in the store.
void TextView::cut()
{
    if (m_readOnly || selLength() == 0)
        return;
    copy();
    replaceRange(selStart(), selLength(), QString());
}

void TextView::paste()
{
    if (m_readOnly)
        return;
    // An empty result, as when the clipboard holds no text, ends here, so the text and the
    // selection stay as they are.
    const QString s = QGuiApplication::clipboard()->text();
    if (!s.isEmpty())
        insertTyped(s);
}

void TextView::selectAll()
{
    // Anchor and caret are set directly, since setCaret() would scroll the view to the end of the
    // text.
    m_anchor = 0;
    m_caret = length();
    viewport()->update();
    announceCaret();
}

void TextView::copyToSelectionClipboard()
{
    // Not every platform has a selection clipboard. An empty selection leaves whatever that
    // clipboard already held.
    QClipboard* cb = QGuiApplication::clipboard();
    if (cb->supportsSelection() && selLength() > 0)
        cb->setText(selText(), QClipboard::Selection);
}

// ---------------------------------------------------------------- caret

void TextView::setCaret(qsizetype pos, bool keepAnchor)
{
    // length() itself is a valid caret position, the one after the last character.
    m_caret = std::clamp<qsizetype>(pos, 0, length());
    if (!keepAnchor)
        m_anchor = m_caret;
    // Forgets the x kept for vertical moves, so the next one measures it afresh. moveVertical()
    // goes through here too and has to put its own value back afterwards.
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
}

void TextView::selectWordAt(qsizetype pos)
{
    const text_cursor::Range word = text_cursor::wordAt(m_store, pos);
    // An empty range means there is no word at `pos`, so only the caret is placed there.
    if (word.start == word.end) {
        setCaret(pos, false);
        return;
    }
    // The caret goes to the end of the word and the anchor to its start, so a later Shift move
    // extends or shrinks the selection from the end.
    m_anchor = word.start;
    m_caret = word.end;
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
    copyToSelectionClipboard();
}

// Moves the caret by screen rows, keeping its x position across rows.
void TextView::moveVertical(qsizetype rows, bool keepAnchor)
{
    qsizetype line = m_store.lineOf(m_caret);
    qsizetype k = pieceOf(line, m_caret);
    Laid laid = layoutAround(line, m_caret);
    // A caret beyond the laid-out content, as within a line break, counts as standing at the
    // content's end.
    const int idx = int(std::clamp<qsizetype>(m_caret - laid.start, 0, laid.end - laid.start));
    const QTextLine tl = laid.layout->lineForTextPosition(idx);
    if (!tl.isValid())
        return;
    // laid.x is added because without word wrap the layout may be a slice from far inside the row,
    // while the kept x counts from the row's own left edge.
    if (m_desiredX < 0)
        m_desiredX = qreal(laid.x) + tl.cursorToX(idx);
    // An estimate at the font's character width, good enough to choose which slice of an unwrapped
    // row to lay out. The exact position comes from xToCursor() below.
    const qsizetype column = qsizetype(m_desiredX / m_charWidth);
    // `target` is a row number relative to the top of the current piece, and the loops carry it
    // across pieces and lines. From row 1 with rows = -3 it is -2; if the piece before has 4 rows
    // it becomes 2, that piece's third row. Going down, each piece left behind takes its rows off
    // instead.
    qsizetype target = tl.lineNumber() + rows;
    const qsizetype last = lineCount() - 1;
    while (target < 0 && (k > 0 || line > 0)) {
        if (k > 0) {
            --k;
        } else {
            --line;
            k = pieceCount(line) - 1;
        }
        laid = layoutPiece(line, k, column);
        target += laid.rows();
    }
    while (target >= laid.rows() && (k < pieceCount(line) - 1 || line < last)) {
        target -= laid.rows();
        if (k < pieceCount(line) - 1) {
            ++k;
        } else {
            ++line;
            k = 0;
        }
        laid = layoutPiece(line, k, column);
    }
    // Takes effect when the text's first or last row stopped a loop early: the caret then stays in
    // that row, at the kept x.
    target = std::clamp<qsizetype>(target, 0, laid.layout->lineCount() - 1);
    const qreal x = m_desiredX;
    const QTextLine row = laid.layout->lineAt(int(target));
    const qsizetype pos = laid.start + (row.isValid() ? row.xToCursor(x - qreal(laid.x)) : 0);
    setCaret(pos, keepAnchor);
    // setCaret() has just cleared this. Restoring it lets the caret pass through a short row and
    // come back to its old column in the next long one.
    m_desiredX = x;
}

// Home and End: the start or end of the caret's row.
void TextView::moveToRowEdge(bool home, bool keepAnchor)
{
    const qsizetype line = m_store.lineOf(m_caret);
    // Without word wrap the row is the whole line, so its edges come from the store and nothing
    // needs laying out.
    if (!m_wrap) {
        setCaret(home ? m_store.lineStart(line) : m_store.lineEnd(line), keepAnchor);
        return;
    }
    const Laid laid = layoutPiece(line, pieceOf(line, m_caret));
    const int len = int(laid.end - laid.start);
    const QTextLine tl =
        laid.layout->lineForTextPosition(int(std::clamp<qsizetype>(m_caret - laid.start, 0, len)));
    if (!tl.isValid())
        return;
    // The end of a wrapped row is also the first position of the next one. For "hello world"
    // wrapped after the blank, End in the first row computes 6, which belongs to the row of
    // "world"; stepping back gives 5. The last row of the piece has pos == len and keeps its
    // trailing blank.
    int pos = home ? tl.textStart() : tl.textStart() + tl.textLength();
    // End of a wrapped row: stay before the blank where it wrapped.
    if (!home && pos < len && pos > tl.textStart() && m_store.at(laid.start + pos - 1).isSpace())
        --pos;
    setCaret(laid.start + pos, keepAnchor);
}

qsizetype TextView::positionAt(QPointF p) const
{
    ensureLaidOut();
    if (m_visible.empty())
        return 0;
    const qreal y = std::max(p.y(), qreal(1));
    // Searching from the bottom finds the last piece that starts at or above the point. A point
    // below all the text thus lands in the last piece, and one above everything falls back to the
    // first.
    auto it =
        std::find_if(m_visible.rbegin(), m_visible.rend(), [&](const Laid& v) { return v.y <= y; });
    const Laid& v = it == m_visible.rend() ? m_visible.front() : *it;
    const int rows = v.layout->lineCount();
    if (rows == 0)
        return v.start;
    // With v.y = 10 and a line height of 16, y = 50 gives 40 / 16 = 2.5, so row 2. The clamp keeps
    // points under the last row in that row.
    const int row = std::clamp(int(std::floor((y - v.y) / m_lineHeight)), 0, rows - 1);
    return v.start + v.layout->lineAt(row).xToCursor(p.x() - originX(v));
}

// ---------------------------------------------------------------- keys

bool TextView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // Keep the editing keys from window shortcuts while the box has focus.
        auto* ke = static_cast<QKeyEvent*>(e);
        const auto mods = ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool plainText = !ke->text().isEmpty() && ke->text().at(0).isPrint() &&
                               !(mods & (Qt::ControlModifier | Qt::AltModifier));
        if (ke->matches(QKeySequence::Copy) || ke->matches(QKeySequence::Cut) ||
            ke->matches(QKeySequence::Paste) || ke->matches(QKeySequence::SelectAll) || plainText) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press,
            // which keyPressEvent() then handles, instead of triggering a shortcut.
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TextView::keyPressEvent(QKeyEvent* e)
{
    // The standard sequences are matched before the switch because they can share its keys: where
    // Shift+Delete means Cut, the Delete case would otherwise remove the text without copying it.
    if (e->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }

    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool hasSel = selLength() > 0;
    switch (e->key()) {
    case Qt::Key_Left:
        // Without Shift, an existing selection collapses to its near edge instead of the caret
        // taking a step: with 3 to 8 selected, Left goes to 3 and Right to 8, whichever end the
        // caret was on.
        if (ctrl)
            setCaret(text_cursor::wordEdge(m_store, m_caret, -1), shift);
        else
            setCaret(hasSel && !shift ? selStart() : text_cursor::previous(m_store, m_caret),
                     shift);
        return;
    case Qt::Key_Right:
        if (ctrl)
            setCaret(text_cursor::wordEdge(m_store, m_caret, 1), shift);
        else
            setCaret(hasSel && !shift ? selStart() + selLength()
                                      : text_cursor::next(m_store, m_caret),
                     shift);
        return;
    case Qt::Key_Up:
        if (ctrl)
            scrollRows(-1);
        else
            moveVertical(-1, shift);
        return;
    case Qt::Key_Down:
        if (ctrl)
            scrollRows(1);
        else
            moveVertical(1, shift);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One row less than a full view, so a row of context remains: 20 visible rows move by 19.
        // A view of a single row still moves by one.
        const int rows = std::max(1, visibleRows() - 1) * (e->key() == Qt::Key_PageUp ? -1 : 1);
        // View and caret move by the same number of rows, so the caret keeps its height on screen
        // unless an end of the text stops one of them.
        scrollRows(rows);
        moveVertical(rows, shift);
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl)
            setCaret(e->key() == Qt::Key_Home ? 0 : length(), shift);
        else
            moveToRowEdge(e->key() == Qt::Key_Home, shift);
        return;
    case Qt::Key_Backspace:
        if (m_readOnly)
            return;
        if (hasSel) {
            replaceRange(selStart(), selLength(), QString());
        } else if (m_caret > 0) {
            // The length comes from the same step the Left key takes, so whatever the caret passes
            // as one unit is also deleted as one.
            const qsizetype from = text_cursor::previous(m_store, m_caret);
            replaceRange(from, m_caret - from, QString());
        }
        return;
    case Qt::Key_Delete:
        if (m_readOnly)
            return;
        if (hasSel)
            replaceRange(selStart(), selLength(), QString());
        else if (m_caret < length())
            replaceRange(m_caret, text_cursor::next(m_store, m_caret) - m_caret, QString());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter needs its own case because its key text is a control character, which the
        // isPrint() test below would turn away.
        insertTyped(QStringLiteral("\r\n"));
        return;
    default:
        break;
    }

    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        insertTyped(t);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// ---------------------------------------------------------------- input method

void TextView::inputMethodEvent(QInputMethodEvent* e)
{
    // Just the committed string enters the text; a composition still in progress leaves the store
    // untouched.
    if (!m_readOnly && !e->commitString().isEmpty())
        insertTyped(e->commitString());
    e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery q) const
{
    switch (q) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorPosition:
        // Counted from the start of the caret's logical line: a caret at 1205 in a line starting
        // at 1200 reports 5.
        return qlonglong(m_caret - m_store.lineStart(m_store.lineOf(m_caret)));
    case Qt::ImCursorRectangle: {
        const QRect r = characterRect(m_caret);
        return r.isNull() ? QRect() : QRect(r.topLeft(), QSize(1, m_lineHeight));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(q);
    }
}

QRect TextView::characterRect(qsizetype pos) const
{
    ensureLaidOut();
    for (const Laid& v : m_visible) {
        // v.end is included so that the position after a line's last character has a place too; it
        // gets a width of one pixel below.
        if (pos < v.start || pos > v.end)
            continue;
        const int idx = int(pos - v.start);
        const QTextLine tl = v.layout->lineForTextPosition(idx);
        if (!tl.isValid())
            break;
        const qreal x = originX(v) + tl.cursorToX(idx);
        const qreal next = pos < v.end ? originX(v) + tl.cursorToX(idx + 1) : x + 1;
        const QPoint topLeft(int(x), v.y + int(tl.y()));
        // Layout coordinates are the viewport's, while callers expect the box's. positionAtPoint()
        // maps the other way.
        return {viewport()->mapTo(this, topLeft), QSize(std::max(1, int(next - x)), m_lineHeight)};
    }
    return {};
}

qsizetype TextView::positionAtPoint(QPoint p) const
{
    return positionAt(viewport()->mapFrom(this, p));
}

// ---------------------------------------------------------------- mouse

void TextView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setCaret(positionAt(e->position()), e->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void TextView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
        return;
    const QPointF p = e->position();
    // Scrolling comes first so that positionAt() sees the newly shown row and the selection grows
    // into it. Each move event outside the view scrolls by one row.
    if (p.y() < 0)
        scrollRows(-1);
    else if (p.y() > viewport()->height())
        scrollRows(1);
    setCaret(positionAt(p), true);
}

void TextView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        // Copied once the drag ends, so the selected text isn't built again for every mouse move.
        copyToSelectionClipboard();
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The first click's release has already ended dragging, so moving the mouse now leaves the
    // word selected. selectWordAt() does its own copy to the selection clipboard.
    if (e->button() == Qt::LeftButton)
        selectWordAt(positionAt(e->position()));
}

void TextView::wheelEvent(QWheelEvent* e)
{
    const QPoint d = e->angleDelta();
    if (std::abs(d.x()) > std::abs(d.y())) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // A notch is 120 units, and finer devices send less at a time. Three events of 50 add up to
    // 150: one notch, with 30 kept for the next event. Division truncates toward zero, so
    // scrolling the other way works alike.
    m_wheelRest += d.y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        scrollRows(-notches * QApplication::wheelScrollLines());
    e->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent* e)
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this function: it deletes itself on
    // closing, or goes with the box as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool hasSel = selLength() > 0;
    const bool canPaste = !m_readOnly && QGuiApplication::clipboard()->mimeData() &&
                          QGuiApplication::clipboard()->mimeData()->hasText();
    menu->addAction(tr("Cu&t"), this, &TextView::cut)->setEnabled(hasSel && !m_readOnly);
    menu->addAction(tr("&Copy"), this, &TextView::copy)->setEnabled(hasSel);
    menu->addAction(tr("&Paste"), this, &TextView::paste)->setEnabled(canPaste);
    menu->addAction(tr("&Delete"), this,
                    [this] {
                        // Checked again because the box may have become read-only while the menu
                        // was open; cut() and paste() make the same check themselves.
                        if (!m_readOnly)
                            replaceRange(selStart(), selLength(), QString());
                    })
        ->setEnabled(hasSel && !m_readOnly);
    menu->addSeparator();
    menu->addAction(tr("Select &All"), this, &TextView::selectAll)->setEnabled(length() > 0);
    menu->popup(e->globalPos());  // not exec(): nothing here runs a nested event loop
}

void TextView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

}  // namespace qv::forms

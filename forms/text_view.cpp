#include "forms/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qv::forms {

namespace {

constexpr int kMarginX = 2;  // left and right of the text
constexpr int kMarginY = 1;  // above the first row

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// 0 line break, 1 blank, 2 word character, 3 anything else.
int charClass(QChar c)
{
    if (isBreak(c))
        return 0;
    if (c == u' ' || c == u'\t')
        return 1;
    if (c.isLetterOrNumber() || c == u'_' || c.isMark())
        return 2;
    return 3;
}

void setSteps(QScrollBar* bar, int single, int page)
{
    if (bar->singleStep() != single)
        bar->setSingleStep(single);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
}

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lineHeight_ = std::max(1, QFontMetrics(font()).height());
    hStep_ = std::max(1, QFontMetrics(font()).averageCharWidth() * 2);
    updateScrollBars();
}

TextView::~TextView() = default;

// ---------------------------------------------------------------- text

void TextView::setText(const QString& text)
{
    store_.setText(text);
    anchor_ = std::min(anchor_, length());
    caret_ = std::min(caret_, length());
    desiredX_ = -1;
    if (!wrap_)
        measureAllLines();
    maxTopCache_ = -1;
    afterTextChange();
}

void TextView::prependText(QStringView piece)
{
    if (piece.isEmpty())
        return;
    storePrepend(piece);
    afterTextChange();
}

void TextView::appendText(QStringView piece)
{
    if (piece.isEmpty())
        return;
    storeAppend(piece);
    afterTextChange();
}

QString TextView::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    return store_.lineText(line);
}

void TextView::storePrepend(QStringView piece)
{
    const int added = store_.prepend(piece);
    // The rows at the bottom do not change unless the old first line was among them.
    maxTopCache_ = maxTopCache_ > 0 ? maxTopCache_ + added : -1;
    if (wrap_)
        return;
    // Lines 0..added-1 come from the piece alone; line `added` is the piece's
    // tail joined to the old first line, whose width is known.
    for (int i = 0; i < added; ++i) {
        const qreal w = advance(store_.lineStart(i), store_.lineEnd(i));
        maxWidth_ = std::max(maxWidth_, shownWidth(w, store_.lineEnd(i) - store_.lineStart(i)));
        if (i == 0)
            firstWidth_ = w;
    }
    const int s = store_.lineStart(added);
    const int e = std::min(store_.lineEnd(added), int(piece.size()));
    const qreal joined = (e > s ? advance(s, e) : 0) + firstWidth_;
    if (added == 0)
        firstWidth_ = joined;
    if (added == lineCount() - 1)
        lastWidth_ = joined;
    maxWidth_ = std::max(maxWidth_, shownWidth(joined, store_.lineEnd(added) - s));
}

void TextView::storeAppend(QStringView piece)
{
    const int oldLen = length();
    const int oldLines = lineCount();
    store_.append(piece);
    maxTopCache_ = -1;
    if (wrap_)
        return;
    const int joinedLine = oldLines - 1;
    const int n = lineCount();
    for (int i = joinedLine + 1; i < n; ++i) {
        const qreal w = advance(store_.lineStart(i), store_.lineEnd(i));
        maxWidth_ = std::max(maxWidth_, shownWidth(w, store_.lineEnd(i) - store_.lineStart(i)));
        if (i == n - 1)
            lastWidth_ = w;
    }
    const int s = std::max(store_.lineStart(joinedLine), oldLen);
    const int e = store_.lineEnd(joinedLine);
    const qreal joined = (e > s ? advance(s, e) : 0) + lastWidth_;
    if (joinedLine == n - 1)
        lastWidth_ = joined;
    if (joinedLine == 0)
        firstWidth_ = joined;
    maxWidth_ = std::max(maxWidth_, shownWidth(joined, e - store_.lineStart(joinedLine)));
}

void TextView::afterTextChange()
{
    updateScrollBars();
    invalidateView();
    emit textChanged();
}

// A user edit or a program's SelText: edits at either end take the cheap
// paths, anything else rebuilds the store.
void TextView::replaceRange(int pos, int len, const QString& with)
{
    const int n = length();
    pos = std::clamp(pos, 0, n);
    len = std::clamp(len, 0, n - pos);
    if (len == 0 && with.isEmpty())
        return;
    if (len == 0 && pos == 0) {
        storePrepend(with);
    } else if (len == 0 && pos == n) {
        storeAppend(with);
    } else {
        QString t = store_.text();
        t.replace(pos, len, with);
        store_.setText(t);
        maxTopCache_ = -1;
        // Widths only grow here; a scroll range a little too wide is harmless.
        if (!wrap_)
            measureLines(store_.lineOf(pos), store_.lineOf(pos + int(with.size())));
    }
    anchor_ = caret_ = pos + int(with.size());
    desiredX_ = -1;
    updateScrollBars();
    invalidateView();
    ensureCaretVisible();
    emit textChanged();
}

void TextView::insertTyped(const QString& s)
{
    if (readOnly_)
        return;
    replaceRange(selStart(), selLength(), s);
}

// ---------------------------------------------------------------- widths

qreal TextView::advance(int from, int to) const
{
    if (to <= from)
        return 0;
    return QFontMetricsF(font(), viewport()).horizontalAdvance(store_.mid(from, to - from));
}

void TextView::measureAllLines()
{
    maxWidth_ = firstWidth_ = lastWidth_ = 0;
    measureLines(0, lineCount() - 1);
}

void TextView::measureLines(int first, int last)
{
    const QFontMetricsF fm(font(), viewport());
    const int n = lineCount();
    last = std::min(last, n - 1);
    for (int i = std::max(0, first); i <= last; ++i) {
        const qreal w = fm.horizontalAdvance(store_.lineText(i));
        maxWidth_ = std::max(maxWidth_, shownWidth(w, store_.lineEnd(i) - store_.lineStart(i)));
        if (i == 0)
            firstWidth_ = w;
        if (i == n - 1)
            lastWidth_ = w;
    }
}

// ---------------------------------------------------------------- properties

void TextView::setWordWrap(bool on)
{
    if (wrap_ == on)
        return;
    wrap_ = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    if (!on)
        measureAllLines();
    hOffset_ = 0;
    topRow_ = 0;
    maxTopCache_ = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::setReadOnly(bool on)
{
    readOnly_ = on;
    setAttribute(Qt::WA_InputMethodEnabled, !on);
}

void TextView::setSelStart(int pos)
{
    anchor_ = caret_ = std::clamp(pos, 0, length());
    desiredX_ = -1;
    ensureCaretVisible();
    viewport()->update();
}

void TextView::setSelLength(int len)
{
    const int s = selStart();
    anchor_ = s;
    caret_ = s + std::clamp(len, 0, length() - s);
    desiredX_ = -1;
    ensureCaretVisible();
    viewport()->update();
}

void TextView::setSelText(const QString& text)
{
    replaceRange(selStart(), selLength(), text);
}

QSize TextView::sizeHint() const
{
    return QSize(256, 192);
}

QSize TextView::minimumSizeHint() const
{
    return QSize(50, lineHeight_ + 2 * frameWidth() + 2);
}

// ---------------------------------------------------------------- clipboard

void TextView::copy()
{
    if (selLength() > 0)
        QGuiApplication::clipboard()->setText(selText());
}

void TextView::cut()
{
    if (readOnly_ || selLength() == 0)
        return;
    copy();
    replaceRange(selStart(), selLength(), QString());
}

void TextView::paste()
{
    if (readOnly_)
        return;
    const QString s = QGuiApplication::clipboard()->text();
    if (!s.isEmpty())
        insertTyped(s);
}

void TextView::selectAll()
{
    anchor_ = 0;
    caret_ = length();
    viewport()->update();
}

void TextView::copyToSelectionClipboard()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (cb->supportsSelection() && selLength() > 0)
        cb->setText(selText(), QClipboard::Selection);
}

// ---------------------------------------------------------------- layout

qreal TextView::wrapWidth() const
{
    return std::max(1, viewport()->width() - 2 * kMarginX - 1);
}

int TextView::textLeft() const
{
    return kMarginX - (wrap_ ? 0 : hOffset_);
}

int TextView::visibleRows() const
{
    return std::max(1, (viewport()->height() - kMarginY) / lineHeight_);
}

int TextView::pieceCount(int line) const
{
    const int length = store_.lineEnd(line) - store_.lineStart(line);
    return std::max(1, (length + kPieceChars - 1) / kPieceChars);
}

TextView::Piece TextView::piece(int line, int index) const
{
    const int start = store_.lineStart(line);
    const int end = store_.lineEnd(line);
    const int count = std::max(1, (end - start + kPieceChars - 1) / kPieceChars);
    const int first = (end - start) - (count - 1) * kPieceChars;  // 0..kPieceChars
    if (index <= 0)
        return {start, start + first};
    const int s = start + first + (index - 1) * kPieceChars;
    return {s, std::min(end, s + kPieceChars)};
}

int TextView::pieceOf(int line, int pos) const
{
    const int count = pieceCount(line);
    if (count == 1)
        return 0;
    const Piece first = piece(line, 0);
    if (pos < first.end)
        return 0;
    return std::min(count - 1, 1 + (pos - first.end) / kPieceChars);
}

std::unique_ptr<QTextLayout> TextView::layoutPiece(int line, int index) const
{
    const Piece range = piece(line, index);
    auto layout = std::make_unique<QTextLayout>(store_.mid(range.start, range.end - range.start),
                                                font(), viewport());
    QTextOption opt;
    opt.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(opt);
    layout->setCacheEnabled(true);
    const qreal width = wrap_ ? wrapWidth() : viewport()->width();
    layout->beginLayout();
    int y = 0;
    for (;;) {
        QTextLine row = layout->createLine();
        if (!row.isValid())
            break;
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += lineHeight_;
    }
    layout->endLayout();
    return layout;
}

int TextView::rowsOf(int line, int cap) const
{
    const int count = pieceCount(line);
    if (!wrap_)
        return count;
    int rows = 0;
    for (int k = 0; k < count && rows < cap; ++k)
        rows += std::max(1, layoutPiece(line, k)->lineCount());
    return rows;
}

int TextView::rowsBefore(int line, int index) const
{
    if (!wrap_)
        return index;
    int rows = 0;
    for (int k = 0; k < index; ++k)
        rows += std::max(1, layoutPiece(line, k)->lineCount());
    return rows;
}

// The scroll width a line needs: a line longer than a piece is shown in
// pieces, so it counts with the width of a piece's share of it.
qreal TextView::shownWidth(qreal width, int length) const
{
    return length > kPieceChars ? width * kPieceChars / length : width;
}

void TextView::invalidateView()
{
    viewDirty_ = true;
    viewport()->update();
}

// Lays out the pieces on screen, from the top row down to the bottom edge.
void TextView::ensureVisible() const
{
    if (!viewDirty_)
        return;
    viewDirty_ = false;
    visible_.clear();
    const int n = lineCount();
    const int height = viewport()->height();
    int y = kMarginY;
    for (int line = std::clamp(topLine_, 0, n - 1); line < n && y < height; ++line) {
        const int count = pieceCount(line);
        int skip = line == topLine_ ? std::max(0, topRow_) : 0;
        int k = 0;
        if (!wrap_) {  // one row a piece
            k = std::min(skip, count - 1);
            skip = 0;
        }
        for (; k < count && y < height; ++k) {
            VisibleLine v;
            const Piece range = piece(line, k);
            v.line = line;
            v.start = range.start;
            v.end = range.end;
            v.lastPiece = k == count - 1;
            v.layout = layoutPiece(line, k);
            const int rows = std::max(1, v.layout->lineCount());
            if (skip >= rows && !v.lastPiece) {
                skip -= rows;
                continue;
            }
            skip = std::min(skip, rows - 1);
            v.y = y - skip * lineHeight_;
            y = v.y + rows * lineHeight_;
            skip = 0;
            visible_.push_back(std::move(v));
        }
    }
}

void TextView::paintEvent(QPaintEvent*)
{
    ensureVisible();
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Text));
    const int s = selStart();
    const int e = s + selLength();
    const bool showCaret = hasFocus() && isEnabled();
    const int caretLine = showCaret ? store_.lineOf(caret_) : -1;
    const int lastLine = lineCount() - 1;
    const qreal breakWidth = QFontMetricsF(font(), viewport()).horizontalAdvance(u' ');

    for (const VisibleLine& v : visible_) {
        const QPointF origin(textLeft(), v.y);
        QList<QTextLayout::FormatRange> sel;
        if (e > s) {
            const int a = std::max(s, v.start);
            const int b = std::min(e, v.end);
            if (b > a) {
                QTextLayout::FormatRange r;
                r.start = a - v.start;
                r.length = b - a;
                r.format.setBackground(pal.brush(QPalette::Highlight));
                r.format.setForeground(pal.brush(QPalette::HighlightedText));
                sel.append(r);
            }
        }
        v.layout->draw(&p, origin, sel);
        // A selected line break shows as a small block after the line.
        if (v.lastPiece && e > v.end && s <= v.end && v.line < lastLine &&
            v.layout->lineCount() > 0) {
            const QTextLine row = v.layout->lineAt(v.layout->lineCount() - 1);
            p.fillRect(QRectF(origin.x() + row.x() + row.naturalTextWidth(), v.y + row.y(),
                              breakWidth, lineHeight_),
                       pal.brush(QPalette::Highlight));
        }
        if (v.line == caretLine && caret_ >= v.start && (caret_ < v.end || v.lastPiece)) {
            const int idx = std::clamp(caret_ - v.start, 0, v.end - v.start);
            v.layout->drawCursor(&p, origin, idx, 1);
        }
    }
}

// ---------------------------------------------------------------- scrolling

int TextView::maxTopLine() const
{
    const int n = lineCount();
    if (maxTopCache_ >= 0)
        return maxTopCache_;
    // Walk up from the last line until the view is full.
    const int avail = visibleRows();
    int used = 0;
    int line = n - 1;
    while (line >= 0) {
        const int r = rowsOf(line, avail - used + 1);
        if (used + r > avail && line != n - 1)
            break;
        used += r;
        --line;
    }
    maxTopCache_ = line + 1;
    return maxTopCache_;
}

// A range that only grows moves no value, so its signal is held back: with
// both policies fixed the scroll area has nothing to do with it, and each one
// would post an event - once per line put in front of a log.
void TextView::updateScrollBars()
{
    auto setRange = [](QScrollBar* bar, int max) {
        if (bar->maximum() == max && bar->minimum() == 0)
            return;
        const bool hold = max > bar->maximum() && !bar->signalsBlocked();
        if (hold)
            bar->blockSignals(true);
        bar->setRange(0, max);
        if (hold)
            bar->blockSignals(false);
    };
    QScrollBar* vb = verticalScrollBar();
    setSteps(vb, 1, visibleRows());
    setRange(vb, maxTopLine());

    QScrollBar* hb = horizontalScrollBar();
    const int vw = viewport()->width();
    setSteps(hb, hStep_, std::max(1, vw));
    setRange(hb, wrap_ ? 0 : std::max(0, int(std::ceil(maxWidth_)) + 2 * kMarginX + 1 - vw));
}

void TextView::scrollContentsBy(int, int)
{
    if (!settingTop_ && topLine_ != verticalScrollBar()->value()) {
        topLine_ = verticalScrollBar()->value();
        topRow_ = 0;
    }
    hOffset_ = wrap_ ? 0 : horizontalScrollBar()->value();
    invalidateView();
}

void TextView::setTop(int line, int row)
{
    settingTop_ = true;
    verticalScrollBar()->setValue(line);
    settingTop_ = false;
    const int v = verticalScrollBar()->value();
    topRow_ = v == line ? std::max(0, row) : 0;
    topLine_ = v;
    invalidateView();
}

// Scrolls by screen rows (with word wrap a line may have several).
void TextView::scrollRows(int d)
{
    int line = std::clamp(topLine_, 0, lineCount() - 1);
    int row = topRow_;
    const int mt = maxTopLine();
    while (d > 0) {
        const int rows = rowsOf(line, row + d + visibleRows() + 1);
        const int limit = line < mt
                              ? rows - 1
                              : (line == lineCount() - 1 ? std::max(0, rows - visibleRows()) : 0);
        if (row + d <= limit) {
            row += d;
            break;
        }
        if (line >= mt) {
            row = limit;
            break;
        }
        d -= rows - row;
        ++line;
        row = 0;
    }
    while (d < 0) {
        if (-d <= row) {
            row += d;
            break;
        }
        d += row;
        if (line == 0) {
            row = 0;
            break;
        }
        --line;
        row = rowsOf(line) - 1;
        d += 1;
    }
    setTop(line, row);
}

void TextView::ensureCaretVisible()
{
    const int line = store_.lineOf(caret_);
    const int k = pieceOf(line, caret_);
    const Piece range = piece(line, k);
    const auto layout = layoutPiece(line, k);
    const int idx = std::clamp(caret_ - range.start, 0, range.end - range.start);
    const QTextLine tl = layout->lineForTextPosition(idx);
    const int row = rowsBefore(line, k) + (tl.isValid() ? tl.lineNumber() : 0);

    if (line < topLine_ || (line == topLine_ && row < topRow_)) {
        setTop(line, row);
    } else {
        const int avail = visibleRows();
        int count = 0;
        if (line == topLine_) {
            count = row - topRow_ + 1;
        } else {
            count = rowsOf(topLine_, topRow_ + avail + 1) - topRow_;
            for (int ln = topLine_ + 1; ln < line && count <= avail; ++ln)
                count += rowsOf(ln, avail + 1);
            count += row + 1;
        }
        if (count > avail) {
            // Put the caret's row at the bottom of the view.
            int back = avail - 1;
            int tline = line;
            int trow = row;
            while (back > 0) {
                if (trow >= back) {
                    trow -= back;
                    break;
                }
                back -= trow + 1;
                if (tline == 0) {
                    trow = 0;
                    break;
                }
                --tline;
                trow = rowsOf(tline) - 1;
            }
            // Rather start the view on a whole line when the caret stays in view.
            if (trow > 0 && tline < line) {
                ++tline;
                trow = 0;
            }
            setTop(tline, trow);
        }
    }

    if (!wrap_ && tl.isValid()) {
        const int x = int(std::ceil(tl.cursorToX(idx)));
        const int room = viewport()->width() - 2 * kMarginX - 1;
        QScrollBar* hb = horizontalScrollBar();
        if (x < hOffset_)
            hb->setValue(x);
        else if (x > hOffset_ + room)
            hb->setValue(x - room);
    }
}

void TextView::wheelEvent(QWheelEvent* e)
{
    const QPoint d = e->angleDelta();
    if (std::abs(d.x()) > std::abs(d.y())) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    wheelRest_ += d.y();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0)
        scrollRows(-notches * QApplication::wheelScrollLines());
    e->accept();
}

void TextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    maxTopCache_ = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        lineHeight_ = std::max(1, QFontMetrics(font()).height());
        hStep_ = std::max(1, QFontMetrics(font()).averageCharWidth() * 2);
        if (!wrap_)
            measureAllLines();
        maxTopCache_ = -1;
        updateScrollBars();
        invalidateView();
    } else if (e->type() == QEvent::EnabledChange || e->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

// ---------------------------------------------------------------- caret

int TextView::nextPos(int pos) const
{
    const int n = length();
    if (pos >= n)
        return n;
    const QChar c = store_.at(pos);
    if (pos + 1 < n) {
        const QChar d = store_.at(pos + 1);
        if ((c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate()))
            return pos + 2;
    }
    return pos + 1;
}

int TextView::prevPos(int pos) const
{
    if (pos <= 0)
        return 0;
    const QChar c = store_.at(pos - 1);
    if (pos >= 2) {
        const QChar b = store_.at(pos - 2);
        if ((c == u'\n' && b == u'\r') || (c.isLowSurrogate() && b.isHighSurrogate()))
            return pos - 2;
    }
    return pos - 1;
}

// Ctrl+Right goes to the start of the next word, Ctrl+Left to the start of this or the previous
// one.
int TextView::wordEdge(int pos, int dir) const
{
    const int n = length();
    if (dir > 0) {
        if (pos >= n)
            return n;
        const int cls = charClass(store_.at(pos));
        if (cls == 0)
            return nextPos(pos);
        while (pos < n && charClass(store_.at(pos)) == cls && cls != 1)
            ++pos;
        while (pos < n && charClass(store_.at(pos)) == 1)
            ++pos;
        return pos;
    }
    if (pos <= 0)
        return 0;
    while (pos > 0 && charClass(store_.at(pos - 1)) == 1)
        --pos;
    if (pos > 0 && charClass(store_.at(pos - 1)) == 0)
        return prevPos(pos);
    const int cls = pos > 0 ? charClass(store_.at(pos - 1)) : 0;
    while (pos > 0 && charClass(store_.at(pos - 1)) == cls)
        --pos;
    return pos;
}

void TextView::selectWordAt(int pos)
{
    const int n = length();
    int a = std::clamp(pos, 0, n);
    int cls = a < n ? charClass(store_.at(a)) : 0;
    if (cls == 0 && a > 0) {
        --a;
        cls = charClass(store_.at(a));
    }
    if (cls == 0) {
        setCaret(pos, false);
        return;
    }
    int b = a;
    while (a > 0 && charClass(store_.at(a - 1)) == cls)
        --a;
    while (b < n && charClass(store_.at(b)) == cls)
        ++b;
    anchor_ = a;
    caret_ = b;
    desiredX_ = -1;
    ensureCaretVisible();
    viewport()->update();
    copyToSelectionClipboard();
}

void TextView::setCaret(int pos, bool keepAnchor)
{
    caret_ = std::clamp(pos, 0, length());
    if (!keepAnchor)
        anchor_ = caret_;
    desiredX_ = -1;
    ensureCaretVisible();
    viewport()->update();
}

// Moves the caret by screen rows, keeping its x position across rows.
void TextView::moveVertical(int rows, bool keepAnchor)
{
    int line = store_.lineOf(caret_);
    int k = pieceOf(line, caret_);
    auto layout = layoutPiece(line, k);
    const Piece here = piece(line, k);
    const int idx = std::clamp(caret_ - here.start, 0, here.end - here.start);
    const QTextLine tl = layout->lineForTextPosition(idx);
    if (!tl.isValid())
        return;
    if (desiredX_ < 0)
        desiredX_ = tl.cursorToX(idx);
    int target = tl.lineNumber() + rows;
    const int last = lineCount() - 1;
    while (target < 0 && (k > 0 || line > 0)) {
        if (k > 0) {
            --k;
        } else {
            --line;
            k = pieceCount(line) - 1;
        }
        layout = layoutPiece(line, k);
        target += layout->lineCount();
    }
    while (target >= layout->lineCount() && (k < pieceCount(line) - 1 || line < last)) {
        target -= layout->lineCount();
        if (k < pieceCount(line) - 1) {
            ++k;
        } else {
            ++line;
            k = 0;
        }
        layout = layoutPiece(line, k);
    }
    target = std::clamp(target, 0, layout->lineCount() - 1);
    const qreal x = desiredX_;
    const int pos = piece(line, k).start + layout->lineAt(target).xToCursor(x);
    setCaret(pos, keepAnchor);
    desiredX_ = x;
}

int TextView::positionAt(QPointF p) const
{
    ensureVisible();
    if (visible_.empty())
        return 0;
    const qreal y = std::max(p.y(), qreal(kMarginY));
    auto it = std::find_if(visible_.rbegin(), visible_.rend(),
                           [&](const VisibleLine& v) { return v.y <= y; });
    const VisibleLine& v = it == visible_.rend() ? visible_.front() : *it;
    const int rows = v.layout->lineCount();
    if (rows == 0)
        return v.start;
    const int row = std::clamp(int(std::floor((y - v.y) / lineHeight_)), 0, rows - 1);
    return v.start + v.layout->lineAt(row).xToCursor(p.x() - textLeft());
}

// ---------------------------------------------------------------- input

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
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TextView::keyPressEvent(QKeyEvent* e)
{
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
        if (ctrl)
            setCaret(wordEdge(caret_, -1), shift);
        else
            setCaret(hasSel && !shift ? selStart() : prevPos(caret_), shift);
        return;
    case Qt::Key_Right:
        if (ctrl)
            setCaret(wordEdge(caret_, 1), shift);
        else
            setCaret(hasSel && !shift ? selStart() + selLength() : nextPos(caret_), shift);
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
        const int rows = std::max(1, visibleRows() - 1) * (e->key() == Qt::Key_PageUp ? -1 : 1);
        scrollRows(rows);
        moveVertical(rows, shift);
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = e->key() == Qt::Key_Home;
        if (ctrl) {
            setCaret(home ? 0 : length(), shift);
            return;
        }
        const int line = store_.lineOf(caret_);
        const int k = pieceOf(line, caret_);
        const int start = piece(line, k).start;
        const int len = piece(line, k).end - start;
        const auto layout = layoutPiece(line, k);
        const QTextLine tl = layout->lineForTextPosition(std::clamp(caret_ - start, 0, len));
        if (!tl.isValid())
            return;
        int pos = home ? tl.textStart() : tl.textStart() + tl.textLength();
        // End of a wrapped row: stay before the blank where it wrapped.
        if (!home && pos < len && pos > tl.textStart() && store_.at(start + pos - 1).isSpace())
            --pos;
        setCaret(start + pos, shift);
        return;
    }
    case Qt::Key_Backspace:
        if (readOnly_)
            return;
        if (hasSel)
            replaceRange(selStart(), selLength(), QString());
        else if (caret_ > 0)
            replaceRange(prevPos(caret_), caret_ - prevPos(caret_), QString());
        return;
    case Qt::Key_Delete:
        if (readOnly_)
            return;
        if (hasSel)
            replaceRange(selStart(), selLength(), QString());
        else if (caret_ < length())
            replaceRange(caret_, nextPos(caret_) - caret_, QString());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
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

void TextView::inputMethodEvent(QInputMethodEvent* e)
{
    if (!readOnly_ && !e->commitString().isEmpty())
        insertTyped(e->commitString());
    e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery q) const
{
    switch (q) {
    case Qt::ImEnabled:
        return !readOnly_;
    case Qt::ImCursorPosition:
        return caret_ - store_.lineStart(store_.lineOf(caret_));
    case Qt::ImCursorRectangle: {
        ensureVisible();
        for (const VisibleLine& v : visible_) {
            if (caret_ < v.start || caret_ > v.end)
                continue;
            const QTextLine tl = v.layout->lineForTextPosition(caret_ - v.start);
            if (!tl.isValid())
                break;
            const QPoint topLeft(textLeft() + int(tl.cursorToX(caret_ - v.start)),
                                 v.y + int(tl.y()));
            return QRect(viewport()->mapTo(this, topLeft), QSize(1, lineHeight_));
        }
        return QRect();
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(q);
    }
}

void TextView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setCaret(positionAt(e->position()), e->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void TextView::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_ || !(e->buttons() & Qt::LeftButton))
        return;
    const QPointF p = e->position();
    if (p.y() < 0)
        scrollRows(-1);
    else if (p.y() > viewport()->height())
        scrollRows(1);
    setCaret(positionAt(p), true);
}

void TextView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        copyToSelectionClipboard();
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        selectWordAt(positionAt(e->position()));
}

void TextView::contextMenuEvent(QContextMenuEvent* e)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool hasSel = selLength() > 0;
    const bool canPaste = !readOnly_ && QGuiApplication::clipboard()->mimeData() &&
                          QGuiApplication::clipboard()->mimeData()->hasText();
    menu->addAction(tr("Cu&t"), this, &TextView::cut)->setEnabled(hasSel && !readOnly_);
    menu->addAction(tr("&Copy"), this, &TextView::copy)->setEnabled(hasSel);
    menu->addAction(tr("&Paste"), this, &TextView::paste)->setEnabled(canPaste);
    menu->addAction(tr("&Delete"), this,
                    [this] {
                        if (!readOnly_)
                            replaceRange(selStart(), selLength(), QString());
                    })
        ->setEnabled(hasSel && !readOnly_);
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

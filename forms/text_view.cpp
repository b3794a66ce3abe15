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
    m_lineHeight = std::max(1, QFontMetrics(font()).height());
    m_hStep = std::max(1, QFontMetrics(font()).averageCharWidth() * 2);
    updateScrollBars();
}

TextView::~TextView() = default;

// ---------------------------------------------------------------- text

void TextView::setText(const QString& text)
{
    m_store.setText(text);
    m_anchor = std::min(m_anchor, length());
    m_caret = std::min(m_caret, length());
    m_desiredX = -1;
    if (!m_wrap)
        measureAllLines();
    m_maxTopCache = -1;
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
    return m_store.lineText(line);
}

void TextView::storePrepend(QStringView piece)
{
    const int added = m_store.prepend(piece);
    // The rows at the bottom do not change unless the old first line was among them.
    m_maxTopCache = m_maxTopCache > 0 ? m_maxTopCache + added : -1;
    if (m_wrap)
        return;
    // Lines 0..added-1 come from the piece alone; line `added` is the piece's
    // tail joined to the old first line, whose width is known.
    for (int i = 0; i < added; ++i) {
        const qreal w = advance(m_store.lineStart(i), m_store.lineEnd(i));
        m_maxWidth = std::max(m_maxWidth, shownWidth(w, m_store.lineEnd(i) - m_store.lineStart(i)));
        if (i == 0)
            m_firstWidth = w;
    }
    const int s = m_store.lineStart(added);
    const int e = std::min(m_store.lineEnd(added), int(piece.size()));
    const qreal joined = (e > s ? advance(s, e) : 0) + m_firstWidth;
    if (added == 0)
        m_firstWidth = joined;
    if (added == lineCount() - 1)
        m_lastWidth = joined;
    m_maxWidth = std::max(m_maxWidth, shownWidth(joined, m_store.lineEnd(added) - s));
}

void TextView::storeAppend(QStringView piece)
{
    const int oldLen = length();
    const int oldLines = lineCount();
    m_store.append(piece);
    m_maxTopCache = -1;
    if (m_wrap)
        return;
    const int joinedLine = oldLines - 1;
    const int n = lineCount();
    for (int i = joinedLine + 1; i < n; ++i) {
        const qreal w = advance(m_store.lineStart(i), m_store.lineEnd(i));
        m_maxWidth = std::max(m_maxWidth, shownWidth(w, m_store.lineEnd(i) - m_store.lineStart(i)));
        if (i == n - 1)
            m_lastWidth = w;
    }
    const int s = std::max(m_store.lineStart(joinedLine), oldLen);
    const int e = m_store.lineEnd(joinedLine);
    const qreal joined = (e > s ? advance(s, e) : 0) + m_lastWidth;
    if (joinedLine == n - 1)
        m_lastWidth = joined;
    if (joinedLine == 0)
        m_firstWidth = joined;
    m_maxWidth = std::max(m_maxWidth, shownWidth(joined, e - m_store.lineStart(joinedLine)));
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
        QString t = m_store.text();
        t.replace(pos, len, with);
        m_store.setText(t);
        m_maxTopCache = -1;
        // Widths only grow here; a scroll range a little too wide is harmless.
        if (!m_wrap)
            measureLines(m_store.lineOf(pos), m_store.lineOf(pos + int(with.size())));
    }
    m_anchor = m_caret = pos + int(with.size());
    m_desiredX = -1;
    updateScrollBars();
    invalidateView();
    ensureCaretVisible();
    emit textChanged();
}

void TextView::insertTyped(const QString& s)
{
    if (m_readOnly)
        return;
    replaceRange(selStart(), selLength(), s);
}

// ---------------------------------------------------------------- widths

qreal TextView::advance(int from, int to) const
{
    if (to <= from)
        return 0;
    return QFontMetricsF(font(), viewport()).horizontalAdvance(m_store.mid(from, to - from));
}

void TextView::measureAllLines()
{
    m_maxWidth = m_firstWidth = m_lastWidth = 0;
    measureLines(0, lineCount() - 1);
}

void TextView::measureLines(int first, int last)
{
    const QFontMetricsF fm(font(), viewport());
    const int n = lineCount();
    last = std::min(last, n - 1);
    for (int i = std::max(0, first); i <= last; ++i) {
        const qreal w = fm.horizontalAdvance(m_store.lineText(i));
        m_maxWidth = std::max(m_maxWidth, shownWidth(w, m_store.lineEnd(i) - m_store.lineStart(i)));
        if (i == 0)
            m_firstWidth = w;
        if (i == n - 1)
            m_lastWidth = w;
    }
}

// ---------------------------------------------------------------- properties

void TextView::setWordWrap(bool on)
{
    if (m_wrap == on)
        return;
    m_wrap = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    if (!on)
        measureAllLines();
    m_hOffset = 0;
    m_topRow = 0;
    m_maxTopCache = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::setReadOnly(bool on)
{
    m_readOnly = on;
    setAttribute(Qt::WA_InputMethodEnabled, !on);
}

void TextView::setSelStart(int pos)
{
    m_anchor = m_caret = std::clamp(pos, 0, length());
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
}

void TextView::setSelLength(int len)
{
    const int s = selStart();
    m_anchor = s;
    m_caret = s + std::clamp(len, 0, length() - s);
    m_desiredX = -1;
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
    return QSize(50, m_lineHeight + 2 * frameWidth() + 2);
}

// ---------------------------------------------------------------- clipboard

void TextView::copy()
{
    if (selLength() > 0)
        QGuiApplication::clipboard()->setText(selText());
}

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
    const QString s = QGuiApplication::clipboard()->text();
    if (!s.isEmpty())
        insertTyped(s);
}

void TextView::selectAll()
{
    m_anchor = 0;
    m_caret = length();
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
    return kMarginX - (m_wrap ? 0 : m_hOffset);
}

int TextView::visibleRows() const
{
    return std::max(1, (viewport()->height() - kMarginY) / m_lineHeight);
}

int TextView::pieceCount(int line) const
{
    const int length = m_store.lineEnd(line) - m_store.lineStart(line);
    return std::max(1, (length + kPieceChars - 1) / kPieceChars);
}

TextView::Piece TextView::piece(int line, int index) const
{
    const int start = m_store.lineStart(line);
    const int end = m_store.lineEnd(line);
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
    auto layout = std::make_unique<QTextLayout>(m_store.mid(range.start, range.end - range.start),
                                                font(), viewport());
    QTextOption opt;
    opt.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(opt);
    layout->setCacheEnabled(true);
    const qreal width = m_wrap ? wrapWidth() : viewport()->width();
    layout->beginLayout();
    int y = 0;
    for (;;) {
        QTextLine row = layout->createLine();
        if (!row.isValid())
            break;
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += m_lineHeight;
    }
    layout->endLayout();
    return layout;
}

int TextView::rowsOf(int line, int cap) const
{
    const int count = pieceCount(line);
    if (!m_wrap)
        return count;
    int rows = 0;
    for (int k = 0; k < count && rows < cap; ++k)
        rows += std::max(1, layoutPiece(line, k)->lineCount());
    return rows;
}

int TextView::rowsBefore(int line, int index) const
{
    if (!m_wrap)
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
    m_viewDirty = true;
    viewport()->update();
}

// Lays out the pieces on screen, from the top row down to the bottom edge.
void TextView::ensureVisible() const
{
    if (!m_viewDirty)
        return;
    m_viewDirty = false;
    m_visible.clear();
    const int n = lineCount();
    const int height = viewport()->height();
    int y = kMarginY;
    for (int line = std::clamp(m_topLine, 0, n - 1); line < n && y < height; ++line) {
        const int count = pieceCount(line);
        int skip = line == m_topLine ? std::max(0, m_topRow) : 0;
        int k = 0;
        if (!m_wrap) {  // one row a piece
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
            v.y = y - skip * m_lineHeight;
            y = v.y + rows * m_lineHeight;
            skip = 0;
            m_visible.push_back(std::move(v));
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
    const int caretLine = showCaret ? m_store.lineOf(m_caret) : -1;
    const int lastLine = lineCount() - 1;
    const qreal breakWidth = QFontMetricsF(font(), viewport()).horizontalAdvance(u' ');

    for (const VisibleLine& v : m_visible) {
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
                              breakWidth, m_lineHeight),
                       pal.brush(QPalette::Highlight));
        }
        if (v.line == caretLine && m_caret >= v.start && (m_caret < v.end || v.lastPiece)) {
            const int idx = std::clamp(m_caret - v.start, 0, v.end - v.start);
            v.layout->drawCursor(&p, origin, idx, 1);
        }
    }
}

// ---------------------------------------------------------------- scrolling

int TextView::maxTopLine() const
{
    const int n = lineCount();
    if (m_maxTopCache >= 0)
        return m_maxTopCache;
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
    m_maxTopCache = line + 1;
    return m_maxTopCache;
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
    setSteps(hb, m_hStep, std::max(1, vw));
    setRange(hb, m_wrap ? 0 : std::max(0, int(std::ceil(m_maxWidth)) + 2 * kMarginX + 1 - vw));
}

void TextView::scrollContentsBy(int, int)
{
    if (!m_settingTop && m_topLine != verticalScrollBar()->value()) {
        m_topLine = verticalScrollBar()->value();
        m_topRow = 0;
    }
    m_hOffset = m_wrap ? 0 : horizontalScrollBar()->value();
    invalidateView();
}

void TextView::setTop(int line, int row)
{
    m_settingTop = true;
    verticalScrollBar()->setValue(line);
    m_settingTop = false;
    const int v = verticalScrollBar()->value();
    m_topRow = v == line ? std::max(0, row) : 0;
    m_topLine = v;
    invalidateView();
}

// Scrolls by screen rows (with word wrap a line may have several).
void TextView::scrollRows(int d)
{
    int line = std::clamp(m_topLine, 0, lineCount() - 1);
    int row = m_topRow;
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
    const int line = m_store.lineOf(m_caret);
    const int k = pieceOf(line, m_caret);
    const Piece range = piece(line, k);
    const auto layout = layoutPiece(line, k);
    const int idx = std::clamp(m_caret - range.start, 0, range.end - range.start);
    const QTextLine tl = layout->lineForTextPosition(idx);
    const int row = rowsBefore(line, k) + (tl.isValid() ? tl.lineNumber() : 0);

    if (line < m_topLine || (line == m_topLine && row < m_topRow)) {
        setTop(line, row);
    } else {
        const int avail = visibleRows();
        int count = 0;
        if (line == m_topLine) {
            count = row - m_topRow + 1;
        } else {
            count = rowsOf(m_topLine, m_topRow + avail + 1) - m_topRow;
            for (int ln = m_topLine + 1; ln < line && count <= avail; ++ln)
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

    if (!m_wrap && tl.isValid()) {
        const int x = int(std::ceil(tl.cursorToX(idx)));
        const int room = viewport()->width() - 2 * kMarginX - 1;
        QScrollBar* hb = horizontalScrollBar();
        if (x < m_hOffset)
            hb->setValue(x);
        else if (x > m_hOffset + room)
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
    m_wheelRest += d.y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        scrollRows(-notches * QApplication::wheelScrollLines());
    e->accept();
}

void TextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    m_maxTopCache = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        m_lineHeight = std::max(1, QFontMetrics(font()).height());
        m_hStep = std::max(1, QFontMetrics(font()).averageCharWidth() * 2);
        if (!m_wrap)
            measureAllLines();
        m_maxTopCache = -1;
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
    const QChar c = m_store.at(pos);
    if (pos + 1 < n) {
        const QChar d = m_store.at(pos + 1);
        if ((c == u'\r' && d == u'\n') || (c.isHighSurrogate() && d.isLowSurrogate()))
            return pos + 2;
    }
    return pos + 1;
}

int TextView::prevPos(int pos) const
{
    if (pos <= 0)
        return 0;
    const QChar c = m_store.at(pos - 1);
    if (pos >= 2) {
        const QChar b = m_store.at(pos - 2);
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
        const int cls = charClass(m_store.at(pos));
        if (cls == 0)
            return nextPos(pos);
        while (pos < n && charClass(m_store.at(pos)) == cls && cls != 1)
            ++pos;
        while (pos < n && charClass(m_store.at(pos)) == 1)
            ++pos;
        return pos;
    }
    if (pos <= 0)
        return 0;
    while (pos > 0 && charClass(m_store.at(pos - 1)) == 1)
        --pos;
    if (pos > 0 && charClass(m_store.at(pos - 1)) == 0)
        return prevPos(pos);
    const int cls = pos > 0 ? charClass(m_store.at(pos - 1)) : 0;
    while (pos > 0 && charClass(m_store.at(pos - 1)) == cls)
        --pos;
    return pos;
}

void TextView::selectWordAt(int pos)
{
    const int n = length();
    int a = std::clamp(pos, 0, n);
    int cls = a < n ? charClass(m_store.at(a)) : 0;
    if (cls == 0 && a > 0) {
        --a;
        cls = charClass(m_store.at(a));
    }
    if (cls == 0) {
        setCaret(pos, false);
        return;
    }
    int b = a;
    while (a > 0 && charClass(m_store.at(a - 1)) == cls)
        --a;
    while (b < n && charClass(m_store.at(b)) == cls)
        ++b;
    m_anchor = a;
    m_caret = b;
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
    copyToSelectionClipboard();
}

void TextView::setCaret(int pos, bool keepAnchor)
{
    m_caret = std::clamp(pos, 0, length());
    if (!keepAnchor)
        m_anchor = m_caret;
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
}

// Moves the caret by screen rows, keeping its x position across rows.
void TextView::moveVertical(int rows, bool keepAnchor)
{
    int line = m_store.lineOf(m_caret);
    int k = pieceOf(line, m_caret);
    auto layout = layoutPiece(line, k);
    const Piece here = piece(line, k);
    const int idx = std::clamp(m_caret - here.start, 0, here.end - here.start);
    const QTextLine tl = layout->lineForTextPosition(idx);
    if (!tl.isValid())
        return;
    if (m_desiredX < 0)
        m_desiredX = tl.cursorToX(idx);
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
    const qreal x = m_desiredX;
    const int pos = piece(line, k).start + layout->lineAt(target).xToCursor(x);
    setCaret(pos, keepAnchor);
    m_desiredX = x;
}

int TextView::positionAt(QPointF p) const
{
    ensureVisible();
    if (m_visible.empty())
        return 0;
    const qreal y = std::max(p.y(), qreal(kMarginY));
    auto it = std::find_if(m_visible.rbegin(), m_visible.rend(),
                           [&](const VisibleLine& v) { return v.y <= y; });
    const VisibleLine& v = it == m_visible.rend() ? m_visible.front() : *it;
    const int rows = v.layout->lineCount();
    if (rows == 0)
        return v.start;
    const int row = std::clamp(int(std::floor((y - v.y) / m_lineHeight)), 0, rows - 1);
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
            setCaret(wordEdge(m_caret, -1), shift);
        else
            setCaret(hasSel && !shift ? selStart() : prevPos(m_caret), shift);
        return;
    case Qt::Key_Right:
        if (ctrl)
            setCaret(wordEdge(m_caret, 1), shift);
        else
            setCaret(hasSel && !shift ? selStart() + selLength() : nextPos(m_caret), shift);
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
        const int line = m_store.lineOf(m_caret);
        const int k = pieceOf(line, m_caret);
        const int start = piece(line, k).start;
        const int len = piece(line, k).end - start;
        const auto layout = layoutPiece(line, k);
        const QTextLine tl = layout->lineForTextPosition(std::clamp(m_caret - start, 0, len));
        if (!tl.isValid())
            return;
        int pos = home ? tl.textStart() : tl.textStart() + tl.textLength();
        // End of a wrapped row: stay before the blank where it wrapped.
        if (!home && pos < len && pos > tl.textStart() && m_store.at(start + pos - 1).isSpace())
            --pos;
        setCaret(start + pos, shift);
        return;
    }
    case Qt::Key_Backspace:
        if (m_readOnly)
            return;
        if (hasSel)
            replaceRange(selStart(), selLength(), QString());
        else if (m_caret > 0)
            replaceRange(prevPos(m_caret), m_caret - prevPos(m_caret), QString());
        return;
    case Qt::Key_Delete:
        if (m_readOnly)
            return;
        if (hasSel)
            replaceRange(selStart(), selLength(), QString());
        else if (m_caret < length())
            replaceRange(m_caret, nextPos(m_caret) - m_caret, QString());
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
        return m_caret - m_store.lineStart(m_store.lineOf(m_caret));
    case Qt::ImCursorRectangle: {
        ensureVisible();
        for (const VisibleLine& v : m_visible) {
            if (m_caret < v.start || m_caret > v.end)
                continue;
            const QTextLine tl = v.layout->lineForTextPosition(m_caret - v.start);
            if (!tl.isValid())
                break;
            const QPoint topLeft(textLeft() + int(tl.cursorToX(m_caret - v.start)),
                                 v.y + int(tl.y()));
            return QRect(viewport()->mapTo(this, topLeft), QSize(1, m_lineHeight));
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
    m_dragging = true;
}

void TextView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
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
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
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
    const bool canPaste = !m_readOnly && QGuiApplication::clipboard()->mimeData() &&
                          QGuiApplication::clipboard()->mimeData()->hasText();
    menu->addAction(tr("Cu&t"), this, &TextView::cut)->setEnabled(hasSel && !m_readOnly);
    menu->addAction(tr("&Copy"), this, &TextView::copy)->setEnabled(hasSel);
    menu->addAction(tr("&Paste"), this, &TextView::paste)->setEnabled(canPaste);
    menu->addAction(tr("&Delete"), this,
                    [this] {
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

// The text view: changing the text, laying out what is in view, painting and
// scrolling. Keys, mouse, input method and clipboard are in text_view_input.cpp.
#include "forms/text_view.h"

#include "common/pages.h"

#include "forms/accessible_text.h"
#include "forms/assistive_client.h"
#include "forms/text_cursor.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace qv::forms {

namespace {

constexpr int kMarginX = 2;  // left and right of the text
constexpr int kMarginY = 1;  // above the first row

void setSteps(QScrollBar* bar, int single, int page)
{
    if (bar->singleStep() != single)
        bar->setSingleStep(single);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
}

// A range that only grows moves no value, so its signal is held back: with
// both policies fixed the scroll area has nothing to do with it, and each one
// would post an event - once per line put in front of a log.
void setRange(QScrollBar* bar, int max)
{
    if (bar->maximum() == max && bar->minimum() == 0)
        return;
    const bool hold = max > bar->maximum() && !bar->signalsBlocked();
    if (hold)
        bar->blockSignals(true);
    bar->setRange(0, max);
    if (hold)
        bar->blockSignals(false);
}

// A scroll bar whose repaint after a change of its range can wait for the
// view's next frame: a log that grows by a line each event loop turn would
// else repaint its bars each turn. A bar costs more to paint than the text
// and its handle hardly moves as a long log grows, so while the text keeps
// changing it shows its changes a few times a second, and once more when the
// text rests.
class PacedScrollBar : public QScrollBar {
public:
    explicit PacedScrollBar(Qt::Orientation orientation) : QScrollBar(orientation)
    {
        m_later.setSingleShot(true);
        connect(&m_later, &QTimer::timeout, this, &PacedScrollBar::showChanges);
    }
    bool hold = false;  // range changes wait for showChanges()

    void showChanges()
    {
        if (!m_stale)
            return;
        constexpr qint64 kIntervalMs = 250;
        const qint64 since = m_shown.isValid() ? m_shown.elapsed() : kIntervalMs;
        if (since < kIntervalMs) {
            if (!m_later.isActive())
                m_later.start(int(kIntervalMs - since));
            return;
        }
        update();
        m_stale = false;
        m_shown.start();
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderRangeChange && hold)
            m_stale = true;
        else
            QScrollBar::sliderChange(change);
    }

private:
    bool m_stale = false;
    QElapsedTimer m_shown;
    QTimer m_later;
};

PacedScrollBar* paced(QScrollBar* bar)
{
    return static_cast<PacedScrollBar*>(bar);
}

}  // namespace

int TextView::Laid::rows() const
{
    return std::max(1, layout->lineCount());
}

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new PacedScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new PacedScrollBar(Qt::Horizontal));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paintTimer.setSingleShot(true);
    m_paintTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paintTimer, &QTimer::timeout, this, &TextView::askForPaint);
    fontChanged();
    installAccessibleText();
}

TextView::~TextView() = default;

// ---------------------------------------------------------------- text

void TextView::setText(const QString& text)
{
    const QString old = assistiveClientListening() ? m_store.text() : QString();
    m_store.setText(text);
    afterSetText();
    if (assistiveClientListening())
        announceEdit(0, old, text);
}

void TextView::setText(TextStore&& text)
{
    const QString old = assistiveClientListening() ? m_store.text() : QString();
    m_store = std::move(text);
    text.clear();
    afterSetText();
    if (assistiveClientListening())
        announceEdit(0, old, m_store.text());
}

void TextView::afterSetText()
{
    rowsMayChange();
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
    if (assistiveClientListening())
        announceEdit(0, QString(), piece.toString());
}

void TextView::prependText(QLatin1StringView piece)
{
    if (piece.isEmpty())
        return;
    storePrepend(piece);
    afterTextChange();
    if (assistiveClientListening())
        announceEdit(0, QString(), piece.toString());
}

void TextView::prependLines(CharChunks::Parts lines)
{
    if (assistiveClientListening()) {
        for (auto line = std::rbegin(lines); line != std::rend(lines); ++line)
            prependText(CharChunks::joined(*line));
        return;
    }
    prependParts(lines);
}

// One change: the parts go into the store together, the scroll bars are set
// and the paint is asked for once.
void TextView::prependParts(CharChunks::Parts parts)
{
    const qsizetype before = length();
    storePrepend(parts);
    if (length() != before)
        afterTextChange();
}

void TextView::appendText(QStringView piece)
{
    if (piece.isEmpty())
        return;
    storeAppend(piece);
    afterTextChange();
    if (assistiveClientListening())
        announceEdit(length() - piece.size(), QString(), piece.toString());
}

void TextView::appendText(QLatin1StringView piece)
{
    if (piece.isEmpty())
        return;
    storeAppend(piece);
    afterTextChange();
    if (assistiveClientListening())
        announceEdit(length() - piece.size(), QString(), piece.toString());
}

QString TextView::lineText(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    return m_store.lineText(line);
}

// Lines 0..added-1 come from the piece alone; line `added` is the piece's
// tail joined to the old first line.
template <typename Piece>
void TextView::storePrepend(Piece piece)
{
    const qsizetype added = m_store.prepend(piece);
    // The rows at the bottom do not change unless the old first line was among them.
    m_maxTopCache = m_maxTopCache > 0 ? m_maxTopCache + added : -1;
    if (!m_wrap)
        noteLineLengths(0, added);
    if (PageBudget::instance().mustShed())
        shedOldest();
}

template <typename Piece>
void TextView::storeAppend(Piece piece)
{
    const qsizetype joined = lineCount() - 1;
    m_store.append(piece);
    m_maxTopCache = -1;
    if (!m_wrap)
        noteLineLengths(joined, lineCount() - 1);
    if (PageBudget::instance().mustShed())
        shedOldest();
}

void TextView::shedOldest()
{
    const TextStore::Shed shed = m_store.shedOldest();
    if (shed.fromStart == 0 && shed.fromEnd == 0)
        return;
    // Positions keep pointing at the same characters where those are left.
    for (qsizetype* pos : {&m_anchor, &m_caret, &m_toldAnchor, &m_toldCaret})
        *pos = std::clamp<qsizetype>(*pos - shed.fromStart, 0, length());
    m_topLine = std::clamp<qsizetype>(m_topLine - shed.linesFromStart, 0, lineCount() - 1);
    m_desiredX = -1;
    m_maxTopCache = -1;
    rowsMayChange();
    invalidateView();
    PageBudget& budget = PageBudget::instance();
    if (budget.failingSpells() == m_toldSpell)
        return;
    m_toldSpell = budget.failingSpells();
    const QString notice = budget.lossNotice();
    QMetaObject::invokeMethod(
        this, [this, notice] { emit olderTextDropped(notice); }, Qt::QueuedConnection);
}

void TextView::afterTextChange()
{
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        paced(bar)->hold = true;
    updateScrollBars(kTextChanged);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        paced(bar)->hold = false;
    schedulePaint();
    emit textChanged();
}

// A user edit or a program's SelText: edits at either end take the cheap
// paths, anything else rebuilds the store.
void TextView::replaceRange(qsizetype pos, qsizetype len, const QString& with)
{
    const qsizetype n = length();
    pos = std::clamp<qsizetype>(pos, 0, n);
    len = std::clamp<qsizetype>(len, 0, n - pos);
    if (len == 0 && with.isEmpty())
        return;
    const QString removed = assistiveClientListening() ? m_store.mid(pos, len) : QString();
    if (len == 0 && pos == 0) {
        storePrepend(QStringView(with));
    } else if (len == 0 && pos == n) {
        storeAppend(QStringView(with));
    } else {
        QString t = m_store.text();
        t.replace(pos, len, with);
        m_store.setText(t);
        rowsMayChange();
        m_maxTopCache = -1;
        // Widths only grow here; a scroll range a little too wide is harmless.
        if (!m_wrap)
            noteLineLengths(m_store.lineOf(pos), m_store.lineOf(pos + with.size()));
    }
    m_anchor = m_caret = pos + with.size();
    m_desiredX = -1;
    updateScrollBars();
    invalidateView();
    ensureCaretVisible();
    if (assistiveClientListening())
        announceEdit(pos, removed, with);
    emit textChanged();
}

void TextView::announceEdit(qsizetype pos, const QString& removed, const QString& inserted)
{
    const int at = int(std::min<qsizetype>(pos, INT_MAX));
    if (removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, at, inserted);
        tellAssistiveClient(&event);
    } else if (inserted.isEmpty() && !removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, at, removed);
        tellAssistiveClient(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextUpdateEvent event(this, at, removed, inserted);
        tellAssistiveClient(&event);
    }
    announceCaret();
}

void TextView::announceCaret()
{
    if (m_caret == m_toldCaret && m_anchor == m_toldAnchor)
        return;
    // A selection that there is, or that there was.
    const bool selectionChanged = m_toldAnchor != m_toldCaret || m_anchor != m_caret;
    m_toldCaret = m_caret;
    m_toldAnchor = m_anchor;
    if (!assistiveClientListening())
        return;
    const auto clamp = [](qsizetype v) { return int(std::min<qsizetype>(v, INT_MAX)); };
    QAccessibleTextCursorEvent cursor(this, clamp(m_caret));
    tellAssistiveClient(&cursor);
    if (selectionChanged) {
        QAccessibleTextSelectionEvent selection(this, clamp(selStart()),
                                                clamp(selStart() + selLength()));
        tellAssistiveClient(&selection);
    }
}

void TextView::insertTyped(const QString& s)
{
    if (m_readOnly)
        return;
    replaceRange(selStart(), selLength(), s);
}

// ---------------------------------------------------------------- widths

void TextView::fontChanged()
{
    m_fontUnmeasured = false;
    const QFontMetricsF fm(font(), viewport());
    m_lineHeight = std::max(1, QFontMetrics(font()).height());
    m_hStep = std::max(1, QFontMetrics(font()).averageCharWidth() * 2);
    // Fixed pitch: every character of a row is as wide as this one.
    m_charWidth = std::max<qreal>(1, QFontInfo(font()).fixedPitch() ? fm.horizontalAdvance(u'M')
                                                                    : fm.averageCharWidth());
    if (!m_wrap)
        measureAllLines();
    rowsMayChange();
    m_maxTopCache = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::noteLineLengths(qsizetype first, qsizetype last)
{
    last = std::min(last, lineCount() - 1);
    for (qsizetype i = std::max<qsizetype>(0, first); i <= last; ++i)
        m_widestChars = std::max(m_widestChars, m_store.lineLength(i));
}

void TextView::measureAllLines()
{
    m_widestChars = 0;
    m_widestLaid = 0;
    noteLineLengths(0, lineCount() - 1);
}

qreal TextView::widestRow() const
{
    return std::max(qreal(m_widestChars) * m_charWidth, m_widestLaid);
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
    rowsMayChange();
    m_maxTopCache = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::setReadOnly(bool on)
{
    m_readOnly = on;
    setAttribute(Qt::WA_InputMethodEnabled, !on);
}

void TextView::setSelStart(qsizetype pos)
{
    m_anchor = m_caret = std::clamp<qsizetype>(pos, 0, length());
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
}

void TextView::setSelLength(qsizetype len)
{
    const qsizetype s = selStart();
    m_anchor = s;
    m_caret = s + std::clamp<qsizetype>(len, 0, length() - s);
    m_desiredX = -1;
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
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

// ---------------------------------------------------------------- layout

qreal TextView::wrapWidth() const
{
    return std::max(1, viewport()->width() - 2 * kMarginX - 1);
}

int TextView::visibleRows() const
{
    return std::max(1, (viewport()->height() - kMarginY) / m_lineHeight);
}

qsizetype TextView::visibleColumns() const
{
    return qsizetype(viewport()->width() / m_charWidth) + 2;
}

// Where a laid-out range starts on screen: rows scroll sideways without word wrap.
qreal TextView::originX(const Laid& laid) const
{
    return kMarginX + qreal(laid.x - (m_wrap ? 0 : m_hOffset));
}

qsizetype TextView::pieceCount(qsizetype line) const
{
    return m_wrap ? text_pieces::pieceCount(m_store.lineLength(line)) : 1;
}

text_pieces::Span TextView::piece(qsizetype line, qsizetype index) const
{
    const qsizetype length = m_store.lineLength(line);
    return m_wrap ? text_pieces::piece(length, index) : text_pieces::Span{0, length};
}

qsizetype TextView::pieceOf(qsizetype line, qsizetype pos) const
{
    return m_wrap ? text_pieces::pieceOf(m_store.lineLength(line), pos - m_store.lineStart(line))
                  : 0;
}

TextView::Laid TextView::layoutPiece(qsizetype line, qsizetype index, qsizetype column) const
{
    Laid laid = spanOf(line, index, column);
    layOut(laid);
    return laid;
}

TextView::Laid TextView::spanOf(qsizetype line, qsizetype index, qsizetype column) const
{
    const qsizetype lineStart = m_store.lineStart(line);
    const qsizetype length = m_store.lineLength(line);
    text_pieces::Span span;
    if (m_wrap) {
        span = text_pieces::piece(length, index);
    } else {
        span = text_pieces::slice(length, column, visibleColumns());
        span.start = text_cursor::characterStart(m_store, lineStart + span.start) - lineStart;
        if (span.end < length)
            span.end = text_cursor::characterStart(m_store, lineStart + span.end) - lineStart;
    }
    Laid laid;
    laid.line = line;
    laid.start = lineStart + span.start;
    laid.end = lineStart + span.end;
    laid.lastPiece = span.end == length;
    laid.x = m_wrap ? 0 : qint64(std::llround(qreal(span.start) * m_charWidth));
    laid.fromSeam = laid.start - m_store.seam();
    laid.generation = m_generation;
    return laid;
}

void TextView::layOut(Laid& laid) const
{
    layOut(laid, m_store.mid(laid.start, laid.end - laid.start));
}

void TextView::layOut(Laid& laid, const QString& text) const
{
    laid.layout = std::make_shared<QTextLayout>(text, font(), viewport());
    QTextOption opt;
    opt.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    laid.layout->setTextOption(opt);
    laid.layout->setCacheEnabled(true);
    const qreal width = m_wrap ? wrapWidth() : viewport()->width();
    laid.layout->beginLayout();
    int y = 0;
    for (;;) {
        QTextLine row = laid.layout->createLine();
        if (!row.isValid())
            break;
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += m_lineHeight;
    }
    laid.layout->endLayout();
}

// The piece that holds `pos`, or the slice of its row centred on it.
TextView::Laid TextView::layoutAround(qsizetype line, qsizetype pos) const
{
    const qsizetype column = pos - m_store.lineStart(line) - visibleColumns() / 2;
    return layoutPiece(line, pieceOf(line, pos), column);
}

qsizetype TextView::rowsOf(qsizetype line, qsizetype cap) const
{
    if (!m_wrap)
        return 1;
    const qsizetype count = pieceCount(line);
    if (count == 1)
        return layoutPiece(line, 0).rows();
    return pieceRows(line, count, cap).before.back();
}

qsizetype TextView::rowsBefore(qsizetype line, qsizetype index) const
{
    if (!m_wrap || index <= 0)
        return 0;
    return pieceRows(line, index, -1).before[std::size_t(index)];
}

const TextView::PieceRows& TextView::pieceRows(qsizetype line, qsizetype pieces,
                                               qsizetype rows) const
{
    const qsizetype from = m_store.lineStart(line) - m_store.seam();
    const qsizetype to = m_store.lineEnd(line) - m_store.seam();
    PieceRows& c = m_pieceRows;
    if (c.from != from || c.to != to || c.generation != m_generation)
        c = PieceRows{from, to, m_generation, {0}};
    const qsizetype count = pieceCount(line);
    pieces = std::min(pieces, count);
    while (qsizetype(c.before.size()) <= pieces && (rows < 0 || c.before.back() < rows)) {
        const qsizetype k = qsizetype(c.before.size()) - 1;
        c.before.push_back(c.before.back() + layoutPiece(line, k).rows());
    }
    return c;
}

void TextView::invalidateView()
{
    m_viewDirty = true;
    viewport()->update();
}

// A text that changes many times a frame paints once a frame: at once when
// the last paint is a frame ago, else when the frame is over.
void TextView::schedulePaint()
{
    m_viewDirty = true;
    // A paint asked for and not yet come shows this change too.
    if (m_paintTimer.isActive() || m_paintAsked)
        return;
    const QScreen* shownOn = screen();
    const qreal rate = std::clamp<qreal>(shownOn ? shownOn->refreshRate() : 60, 30, 240);
    const qint64 frameNs = qint64(1e9 / rate);
    const qint64 since = m_sinceLastPaint.isValid() ? m_sinceLastPaint.nsecsElapsed() : frameNs;
    // A text that keeps changing within every frame is painted 30 times a
    // second: smooth to the eye, and the event loop keeps its time for the data.
    constexpr qint64 kBusyFrameNs = 1'000'000'000 / 30;
    if (since >= frameNs)
        askForPaint();
    else
        m_paintTimer.start(int((std::max(frameNs, kBusyFrameNs) - since + 999999) / 1000000));
}

void TextView::askForPaint()
{
    m_paintAsked = true;
    viewport()->update();
}

// Lays out what is on screen, from the top row down to the bottom edge. A
// piece that was in view at the last paint keeps its layout when its text is
// the same: text put in front of a log leaves the lines below it as they were.
void TextView::ensureLaidOut() const
{
    if (!m_viewDirty)
        return;
    m_viewDirty = false;
    std::vector<Laid> previous = std::move(m_visible);
    m_visible.clear();
    // Pieces of the same text are laid out the same (the rows' generation
    // holds font and width): a busy log shows the same few lines many times
    // over, and each text is laid out once.
    QHash<QString, std::shared_ptr<QTextLayout>> byText;
    for (const Laid& p : previous)
        if (p.layout && p.generation == m_generation)
            byText.insert(p.layout->text(), p.layout);
    const auto laidOut = [&](qsizetype line, qsizetype k, qsizetype column) {
        Laid v = spanOf(line, k, column);
        const auto same = std::find_if(previous.begin(), previous.end(), [&](const Laid& p) {
            return p.layout && p.fromSeam == v.fromSeam && p.end - p.start == v.end - v.start &&
                   p.generation == v.generation && p.lastPiece == v.lastPiece && p.x == v.x;
        });
        if (same != previous.end()) {
            v.layout = same->layout;
            return v;
        }
        const QString text = m_store.mid(v.start, v.end - v.start);
        std::shared_ptr<QTextLayout>& known = byText[text];
        if (!known) {
            layOut(v, text);
            known = v.layout;
        }
        v.layout = known;
        return v;
    };
    const qsizetype n = lineCount();
    const int height = viewport()->height();
    const qsizetype column = m_wrap ? 0 : qsizetype(qreal(m_hOffset) / m_charWidth);
    int y = kMarginY;
    for (qsizetype line = std::clamp<qsizetype>(m_topLine, 0, n - 1); line < n && y < height;
         ++line) {
        const qsizetype count = pieceCount(line);
        qsizetype skip = line == m_topLine && m_wrap ? std::max<qsizetype>(0, m_topRow) : 0;
        qsizetype k = 0;
        if (skip > 0 && count > 1) {  // start at the piece that holds the top row
            const std::vector<qsizetype>& before = pieceRows(line, count, skip + 1).before;
            k = std::min<qsizetype>(count - 1,
                                    std::upper_bound(before.begin(), before.end(), skip) -
                                        before.begin() - 1);
            skip -= before[std::size_t(k)];
        }
        for (; k < count && y < height; ++k) {
            Laid v = laidOut(line, k, column);
            const int rows = v.rows();
            if (skip >= rows && !v.lastPiece) {
                skip -= rows;
                continue;
            }
            skip = std::min<qsizetype>(skip, rows - 1);
            v.y = y - int(skip) * m_lineHeight;
            y = v.y + rows * m_lineHeight;
            skip = 0;
            if (!m_wrap && v.lastPiece && v.layout->lineCount() > 0)
                m_widestLaid =
                    std::max(m_widestLaid, qreal(v.x) + v.layout->lineAt(0).naturalTextWidth());
            m_visible.push_back(std::move(v));
        }
    }
}

void TextView::paintEvent(QPaintEvent*)
{
    m_paintAsked = false;
    m_paintTimer.stop();
    m_sinceLastPaint.start();
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        paced(bar)->showChanges();
    const qreal widest = widestRow();
    ensureLaidOut();
    if (widestRow() > widest)
        updateScrollBars();  // a row shown for the first time is wider than its estimate
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Text));
    const qsizetype s = selStart();
    const qsizetype e = s + selLength();
    const bool showCaret = hasFocus() && isEnabled();
    const qsizetype caretLine = showCaret ? m_store.lineOf(m_caret) : -1;
    const qsizetype lastLine = lineCount() - 1;
    const qreal breakWidth = QFontMetricsF(font(), viewport()).horizontalAdvance(u' ');

    for (const Laid& v : m_visible) {
        const QPointF origin(originX(v), v.y);
        QList<QTextLayout::FormatRange> sel;
        if (e > s) {
            const qsizetype a = std::max(s, v.start);
            const qsizetype b = std::min(e, v.end);
            if (b > a) {
                QTextLayout::FormatRange r;
                r.start = int(a - v.start);
                r.length = int(b - a);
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
            const int idx = int(std::clamp<qsizetype>(m_caret - v.start, 0, v.end - v.start));
            v.layout->drawCursor(&p, origin, idx, 1);
        }
    }
}

// ---------------------------------------------------------------- scrolling

qsizetype TextView::maxTopLine() const
{
    if (m_maxTopCache >= 0)
        return m_maxTopCache;
    const qsizetype n = lineCount();
    // Walk up from the last line until the view is full.
    const qsizetype avail = visibleRows();
    qsizetype used = 0;
    qsizetype line = n - 1;
    while (line >= 0) {
        const qsizetype r = rowsOf(line, avail - used + 1);
        if (used + r > avail && line != n - 1)
            break;
        used += r;
        --line;
    }
    m_maxTopCache = line + 1;
    return m_maxTopCache;
}

// The bars count in units (text_pieces::scale) so that any size fits them;
// when a unit changes, the bar is set again to where the view is. A change
// of the text alone leaves the steps as they are (they follow the size and
// the font) unless a unit changes, and with word wrap the horizontal bar,
// which then never scrolls.
void TextView::updateScrollBars(Cause cause)
{
    QScrollBar* vb = verticalScrollBar();
    const text_pieces::Scale v = text_pieces::scale(maxTopLine());
    const bool vUnitChanged = v.unit != m_vScale.unit;
    m_vScale = v;
    if (cause != kTextChanged || vUnitChanged)
        setSteps(vb, 1, std::max(1, int(visibleRows() / v.unit)));
    setRange(vb, v.maximum);
    if (vUnitChanged) {
        const QSignalBlocker hold(vb);
        vb->setValue(int(m_topLine / v.unit));
    }
    if (cause == kTextChanged && m_wrap)
        return;

    QScrollBar* hb = horizontalScrollBar();
    const int vw = viewport()->width();
    const qint64 extent =
        m_wrap ? 0 : std::max<qint64>(0, qint64(std::ceil(widestRow())) + 2 * kMarginX + 1 - vw);
    const text_pieces::Scale h = text_pieces::scale(extent);
    const bool hUnitChanged = h.unit != m_hScale.unit;
    m_hScale = h;
    setSteps(hb, std::max(1, int(m_hStep / h.unit)), std::max(1, int(vw / h.unit)));
    setRange(hb, h.maximum);
    if (hUnitChanged) {
        const QSignalBlocker hold(hb);
        hb->setValue(int(m_hOffset / h.unit));
    }
}

void TextView::scrollContentsBy(int, int)
{
    const int value = verticalScrollBar()->value();
    if (!m_settingTop && m_topLine / m_vScale.unit != value) {
        m_topLine = std::min(qsizetype(value) * m_vScale.unit, lineCount() - 1);
        m_topRow = 0;
    }
    m_hOffset = m_wrap ? 0 : qint64(horizontalScrollBar()->value()) * m_hScale.unit;
    invalidateView();
}

void TextView::setTop(qsizetype line, qsizetype row)
{
    const qsizetype top = std::clamp<qsizetype>(line, 0, maxTopLine());
    QScrollBar* vb = verticalScrollBar();
    m_settingTop = true;
    vb->setValue(int(top / m_vScale.unit));
    m_settingTop = false;
    m_topRow = m_wrap && top == line ? std::max<qsizetype>(0, row) : 0;
    m_topLine = top;
    invalidateView();
}

void TextView::setHorizontalOffset(qint64 px)
{
    horizontalScrollBar()->setValue(int(std::max<qint64>(0, px) / m_hScale.unit));
}

// Scrolls by screen rows (with word wrap a line may have several).
void TextView::scrollRows(qsizetype d)
{
    qsizetype line = std::clamp<qsizetype>(m_topLine, 0, lineCount() - 1);
    qsizetype row = m_topRow;
    const qsizetype mt = maxTopLine();
    const qsizetype avail = visibleRows();
    while (d > 0) {
        const qsizetype rows = rowsOf(line, row + d + avail + 1);
        const qsizetype limit = line < mt                 ? rows - 1
                                : line == lineCount() - 1 ? std::max<qsizetype>(0, rows - avail)
                                                          : 0;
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
    const qsizetype line = m_store.lineOf(m_caret);
    const Laid laid = layoutAround(line, m_caret);
    const int idx = int(std::clamp<qsizetype>(m_caret - laid.start, 0, laid.end - laid.start));
    const QTextLine tl = laid.layout->lineForTextPosition(idx);
    const qsizetype row =
        rowsBefore(line, pieceOf(line, m_caret)) + (tl.isValid() ? tl.lineNumber() : 0);

    if (line < m_topLine || (line == m_topLine && row < m_topRow)) {
        setTop(line, row);
    } else {
        const qsizetype avail = visibleRows();
        qsizetype count = 0;
        if (line == m_topLine) {
            count = row - m_topRow + 1;
        } else {
            count = rowsOf(m_topLine, m_topRow + avail + 1) - m_topRow;
            for (qsizetype ln = m_topLine + 1; ln < line && count <= avail; ++ln)
                count += rowsOf(ln, avail + 1);
            count += row + 1;
        }
        if (count > avail) {
            // Put the caret's row at the bottom of the view.
            qsizetype back = avail - 1;
            qsizetype tline = line;
            qsizetype trow = row;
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
        const qint64 x = laid.x + qint64(std::ceil(tl.cursorToX(idx)));
        const qint64 room = viewport()->width() - 2 * kMarginX - 1;
        if (x < m_hOffset)
            setHorizontalOffset(x);
        else if (x > m_hOffset + room)
            setHorizontalOffset(x - room + m_hScale.unit - 1);
    }
}

void TextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    rowsMayChange();
    m_maxTopCache = -1;
    updateScrollBars();
    invalidateView();
}

void TextView::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    if (m_fontUnmeasured)
        fontChanged();
}

void TextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // A box out of sight takes its new font's measures once it is shown:
        // the first measure of a face loads it, which costs more at start
        // than building the box, for boxes that may never be shown.
        if (isVisible())
            fontChanged();
        else
            m_fontUnmeasured = true;
    } else if (e->type() == QEvent::EnabledChange || e->type() == QEvent::PaletteChange)
        viewport()->update();
}

}  // namespace qv::forms

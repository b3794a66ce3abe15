#pragma once

#include "forms/text_pieces.h"
#include "forms/text_store.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <initializer_list>
#include <memory>
#include <vector>

class QTextLayout;

namespace qv::forms {

// Multi-line text box that holds its text exactly (CR LF stays CR LF) and is
// built for logs that grow at the front: prependText() costs only the length
// of the piece, and only what is in view is ever laid out.
//
// CR LF, a lone CR and a lone LF each show as a line break. The vertical
// scroll bar counts logical lines (with word wrap one line may take several
// rows on screen); without word wrap each line is one row, however long, and
// the horizontal scroll bar counts pixels (or, for rows too wide for an int,
// a few pixels a step). Positions are 64-bit.
//
// The code is in two files: text_view.cpp (changing the text, layout,
// painting, scrolling, telling assistive technology of changes) and
// text_view_input.cpp (keys, mouse, input method, clipboard); its
// accessibility interface is in accessible_text.cpp.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    QString text() const { return m_store.text(); }
    // Characters [pos, pos + len) of the text (clamped): a long text can be
    // read a piece at a time.
    QString textMid(qsizetype pos, qsizetype len) const { return m_store.mid(pos, len); }
    void setText(const QString& text);
    // Takes over a text built elsewhere a piece at a time.
    void setText(TextStore&& text);
    // Puts `piece` in front of the whole text. The caret, the selection and the
    // scroll bar values keep their numbers.
    void prependText(QStringView piece);
    void prependText(QLatin1StringView piece);
    // Puts lines in front as one change of the text, the first of them on top,
    // as prependText() of each from the last to the first would. Each line is
    // given in parts, Latin-1 or UTF-16, which go into the text one after another; a listening
    // assistive technology is told of each line, its parts joined.
    void prependLines(CharChunks::Parts lines);
    // Adds `piece` at the end; same promises as prependText().
    void appendText(QStringView piece);
    void appendText(QLatin1StringView piece);
    void clear() { setText(QString()); }
    qsizetype length() const { return m_store.length(); }

    qsizetype lineCount() const { return m_store.lineCount(); }
    QString lineText(qsizetype line) const;
    qsizetype lineFromPosition(qsizetype pos) const { return m_store.lineOf(pos); }
    qsizetype lineStart(qsizetype line) const { return m_store.lineStart(line); }
    // Where character `pos` is shown, in the box's coordinates; null when it
    // is not in view.
    QRect characterRect(qsizetype pos) const;
    // The position nearest to a point in the box's coordinates.
    qsizetype positionAtPoint(QPoint p) const;

    bool wordWrap() const { return m_wrap; }
    void setWordWrap(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    // Selection in characters from the start of the text. Setting the start
    // collapses the selection there; both setters scroll the caret into view.
    qsizetype selStart() const { return std::min(m_anchor, m_caret); }
    void setSelStart(qsizetype pos);
    qsizetype selLength() const
    {
        return m_caret > m_anchor ? m_caret - m_anchor : m_anchor - m_caret;
    }
    void setSelLength(qsizetype len);
    QString selText() const { return m_store.mid(selStart(), selLength()); }
    // Replaces the selection, leaving the caret after the new text.
    void setSelText(const QString& text);
    qsizetype caretPosition() const { return m_caret; }

    // Memory held for the text and its line index.
    std::size_t storeBytes() const { return m_store.bytes(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void copy();
    void cut();
    void paste();
    void selectAll();

signals:
    void textChanged();
    // The disk took no more of the text and its oldest part was given up to
    // keep within the memory budget: told once a spell of failing, at the
    // next turn of the event loop, with the line that says so.
    void olderTextDropped(const QString& notice);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A laid-out part of a line: with word wrap a piece (text_pieces), which
    // may take several rows; without, the slice of the line's one row around
    // the columns in view.
    struct Laid {
        qsizetype line = 0;
        qsizetype start = 0;  // the range laid out, in the text
        qsizetype end = 0;    // content end, before the line break for the last piece
        bool lastPiece = true;
        qint64 x = 0;  // left of the range within its row, in pixels
        int y = 0;     // top of the layout in viewport coordinates
        // The start relative to the store's seam, and the rows' generation:
        // while both stay, the same text is laid out the same.
        qsizetype fromSeam = 0;
        quint64 generation = 0;
        // Shared by the pieces in view that have the same text.
        std::shared_ptr<QTextLayout> layout;
        int rows() const;
    };

    // ---- text_view.cpp
    template <typename Piece>
    void storePrepend(Piece piece);
    // Puts the parts in front as one change, nobody listening.
    void prependParts(CharChunks::Parts parts);
    template <typename Piece>
    void storeAppend(Piece piece);
    void afterSetText();
    void afterTextChange();
    // Gives up the oldest text while the memory budget calls for it.
    void shedOldest();
    void replaceRange(qsizetype pos, qsizetype len, const QString& with);
    void insertTyped(const QString& s);
    // Tell a listening assistive technology what changed. The callers build
    // the texts only while one listens (assistiveClientListening()).
    void announceEdit(qsizetype pos, const QString& removed, const QString& inserted);
    void announceCaret();

    void fontChanged();
    void noteLineLengths(qsizetype first, qsizetype last);
    void measureAllLines();
    qreal widestRow() const;

    qsizetype pieceCount(qsizetype line) const;
    text_pieces::Span piece(qsizetype line, qsizetype index) const;
    qsizetype pieceOf(qsizetype line, qsizetype pos) const;
    // Lays out piece `index` of a line; without word wrap the row's slice
    // around `column`.
    Laid layoutPiece(qsizetype line, qsizetype index, qsizetype column = 0) const;
    // The range layoutPiece() lays out, and laying it out.
    Laid spanOf(qsizetype line, qsizetype index, qsizetype column) const;
    void layOut(Laid& laid) const;
    void layOut(Laid& laid, const QString& text) const;
    Laid layoutAround(qsizetype line, qsizetype pos) const;
    // Screen rows of a line; counting stops once `cap` is reached.
    qsizetype rowsOf(qsizetype line, qsizetype cap = -1) const;
    qsizetype rowsBefore(qsizetype line, qsizetype index) const;
    // With word wrap, the rows of a long line's pieces: counted up to piece
    // `pieces` or until `rows` rows (-1: no limit), and kept for the next call.
    struct PieceRows {
        qsizetype from = 0;  // the line's content, relative to the store's seam
        qsizetype to = -1;
        quint64 generation = 0;
        std::vector<qsizetype> before{0};  // before[k]: rows of the pieces before piece k
    };
    const PieceRows& pieceRows(qsizetype line, qsizetype pieces, qsizetype rows) const;
    void rowsMayChange() { ++m_generation; }
    int visibleRows() const;
    qsizetype visibleColumns() const;
    qreal wrapWidth() const;
    qreal originX(const Laid& laid) const;
    void ensureLaidOut() const;
    void invalidateView();
    void schedulePaint();
    // Asks for the viewport's paint (once, till it comes).
    void askForPaint();

    enum Cause { kAnyChange, kTextChanged };
    void updateScrollBars(Cause cause = kAnyChange);
    qsizetype maxTopLine() const;
    void setTop(qsizetype line, qsizetype row);
    void setHorizontalOffset(qint64 px);
    void scrollRows(qsizetype rows);
    void ensureCaretVisible();

    // ---- text_view_input.cpp
    void setCaret(qsizetype pos, bool keepAnchor);
    void moveVertical(qsizetype rows, bool keepAnchor);
    void moveToRowEdge(bool home, bool keepAnchor);
    qsizetype positionAt(QPointF p) const;
    void selectWordAt(qsizetype pos);
    void copyToSelectionClipboard();

    TextStore m_store;
    bool m_wrap = true;
    bool m_readOnly = false;
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    qreal m_desiredX = -1;  // kept while moving up and down, within the row

    // Top of the view: a logical line and the row inside it.
    qsizetype m_topLine = 0;
    qsizetype m_topRow = 0;
    bool m_settingTop = false;
    text_pieces::Scale m_vScale;  // vertical bar units: lines
    text_pieces::Scale m_hScale;  // horizontal bar units: pixels
    qint64 m_hOffset = 0;         // pixels scrolled to the right
    int m_wheelRest = 0;
    bool m_dragging = false;

    // The measures below are of the font as it was when last measured: a
    // font set while the box is out of sight is measured when it is shown.
    bool m_fontUnmeasured = false;
    int m_lineHeight = 1;
    int m_hStep = 1;
    // Without word wrap: the widest line in characters, kept as text comes,
    // and the widest row seen laid out; the scroll range takes the wider of
    // that and the character count at the font's character width.
    qreal m_charWidth = 1;
    qsizetype m_widestChars = 0;
    mutable qreal m_widestLaid = 0;

    // The rows of the pieces of the long line seen last: scrolling deep into
    // a giant wrapped line lays out each piece before the view once, not on
    // every paint. Valid while the line's text, the width and the font stay.
    mutable PieceRows m_pieceRows;
    quint64 m_generation = 1;

    // Last top line that still fills the view with word wrap; -1 = unknown.
    mutable qsizetype m_maxTopCache = -1;
    mutable bool m_viewDirty = true;
    mutable std::vector<Laid> m_visible;

    // Caret and anchor as assistive technology was last told them (or would
    // have been, had one listened).
    qsizetype m_toldCaret = 0;
    qsizetype m_toldAnchor = 0;

    // The budget's failing spell last told of (PageBudget::failingSpells).
    quint64 m_toldSpell = 0;

    // Paints of a changing text are held to one a frame.
    QTimer m_paintTimer;
    QElapsedTimer m_sinceLastPaint;
    bool m_paintAsked = false;  // the viewport's update is asked for, its paint not yet come
};

}  // namespace qv::forms

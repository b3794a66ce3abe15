#pragma once

#include "forms/text_store.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QStringView>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

class QTextLayout;

namespace qv::forms {

// Multi-line text box that holds its text exactly (CR LF stays CR LF) and is
// built for logs that grow at the front: prependText() costs only the length
// of the piece, and only the visible lines are ever laid out.
//
// CR LF, a lone CR and a lone LF each show as a line break. The vertical
// scroll bar counts logical lines (with word wrap one line may take several
// rows on screen); without word wrap the horizontal scroll bar counts pixels.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    QString text() const { return m_store.text(); }
    void setText(const QString& text);
    // Puts `piece` in front of the whole text. The caret, the selection and the
    // scroll bar values keep their numbers.
    void prependText(QStringView piece);
    // Adds `piece` at the end; same promises as prependText().
    void appendText(QStringView piece);
    void clear() { setText(QString()); }
    int length() const { return m_store.length(); }

    int lineCount() const { return m_store.lineCount(); }
    QString lineText(int line) const;
    int lineFromPosition(int pos) const { return m_store.lineOf(pos); }

    bool wordWrap() const { return m_wrap; }
    void setWordWrap(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    // Selection in characters from the start of the text. Setting the start
    // collapses the selection there; both setters scroll the caret into view.
    int selStart() const { return std::min(m_anchor, m_caret); }
    void setSelStart(int pos);
    int selLength() const { return std::abs(m_caret - m_anchor); }
    void setSelLength(int len);
    QString selText() const { return m_store.mid(selStart(), selLength()); }
    // Replaces the selection, leaving the caret after the new text.
    void setSelText(const QString& text);
    int caretPosition() const { return m_caret; }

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

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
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
    // A line is shown in pieces of at most kPieceChars characters, counted
    // from the line's end: no layout ever takes more than one piece, and
    // putting text in front of a long line changes only its first piece.
    // Without word wrap each piece is one row.
    static constexpr int kPieceChars = 4096;
    struct Piece {
        int start = 0;
        int end = 0;
    };

    struct VisibleLine {
        int line = 0;
        int start = 0;  // the piece's range in the text
        int end = 0;    // content end, before the line break for the last piece
        bool lastPiece = true;
        int y = 0;  // top of the layout in viewport coordinates
        std::unique_ptr<QTextLayout> layout;
    };

    int pieceCount(int line) const;
    Piece piece(int line, int index) const;
    int pieceOf(int line, int pos) const;
    std::unique_ptr<QTextLayout> layoutPiece(int line, int index) const;
    // Screen rows of a line; counting stops once `cap` is reached.
    int rowsOf(int line, int cap = INT_MAX) const;
    // Rows of the pieces before `index`.
    int rowsBefore(int line, int index) const;
    qreal shownWidth(qreal width, int length) const;
    int visibleRows() const;
    qreal wrapWidth() const;
    int textLeft() const;
    void ensureVisible() const;
    void invalidateView();

    void updateScrollBars();
    int maxTopLine() const;
    void setTop(int line, int row);
    void scrollRows(int rows);

    qreal advance(int from, int to) const;
    void measureAllLines();
    void measureLines(int first, int last);
    void storePrepend(QStringView piece);
    void storeAppend(QStringView piece);
    void afterTextChange();

    void replaceRange(int pos, int len, const QString& with);
    void insertTyped(const QString& s);
    void setCaret(int pos, bool keepAnchor);
    void moveVertical(int rows, bool keepAnchor);
    void ensureCaretVisible();
    int positionAt(QPointF p) const;
    int nextPos(int pos) const;
    int prevPos(int pos) const;
    int wordEdge(int pos, int dir) const;
    void selectWordAt(int pos);
    void copyToSelectionClipboard();

    TextStore m_store;
    bool m_wrap = true;
    bool m_readOnly = false;
    int m_anchor = 0;
    int m_caret = 0;
    qreal m_desiredX = -1;  // kept while moving up and down

    // Top of the view: scroll bar value (a logical line) and the row inside it.
    int m_topLine = 0;
    int m_topRow = 0;
    bool m_settingTop = false;
    int m_hOffset = 0;
    int m_wheelRest = 0;
    bool m_dragging = false;

    int m_lineHeight = 1;
    int m_hStep = 1;
    // Widest line without word wrap, and the widths of the first and last
    // lines, which are the only ones that grow when text is added.
    qreal m_maxWidth = 0;
    qreal m_firstWidth = 0;
    qreal m_lastWidth = 0;
    bool m_widthsValid = false;

    // Last top line that still fills the view with word wrap; -1 = unknown.
    mutable int m_maxTopCache = -1;
    mutable bool m_viewDirty = true;
    mutable std::vector<VisibleLine> m_visible;
};

}  // namespace qv::forms

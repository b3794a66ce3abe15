#pragma once

#include <QImage>
#include <QLineEdit>
#include <QTimer>

namespace qv::forms {

// The line edit of a single-line text box.
//
// Its length limit applies to what the user types or pastes. QLineEdit's
// own maxLength would also cut text set by the program, so the limit is
// enforced on the input paths instead.
//
// Its caret blinks without laying out the text again: QLineEdit repaints
// the whole line for every blink, which for a line of thousands of
// characters costs as much as a change of the text. Here the caret is its
// own: the face of the box (everything but the caret) is painted into an
// image once after a change, and a blink repaints only the caret over it.
class LineEdit : public QLineEdit {
public:
    LineEdit(QWidget* parent, int limit);

    // Replaces `len` characters at `pos` as typing would: not in a read-only
    // box, within the length limit, up to the first line break (an edit
    // through assistive technology).
    void replaceAsTyped(int pos, int len, const QString& with);
    // Where character `pos` is shown, in the box's coordinates.
    QRect characterRect(int pos) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Characters the user may still add, counting a selection as replaced.
    int room() const;
    void pasteLimited();
    void insertLimited(QString text);

    void faceChanged();
    void paintFace();
    void paintCaret(QPainter& painter);
    void blink();

    int m_limit;
    QImage m_face;      // the box as painted, without its caret
    QRect m_faceCaret;  // where the caret stood when the face was painted
    bool m_faceValid = false;
    bool m_paintingFace = false;
    bool m_caretShown = true;
    QTimer m_blink;
};

}  // namespace qv::forms

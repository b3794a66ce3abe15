#include "forms/line_edit.h"

#include "forms/accessible_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleHints>

#include <algorithm>
#include <climits>

namespace qv::forms {

namespace {

// The application's style, but for a caret of no width: the line edit
// draws its caret itself.
class NoCaretStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// QLineEdit's caret rectangle reaches this far left of the caret itself.
constexpr int kCaretRectLead = 5;

}  // namespace

LineEdit::LineEdit(QWidget* parent, int limit) : QLineEdit(parent), m_limit(limit)
{
    installAccessibleText();
    setAcceptDrops(false);
    auto* style = new NoCaretStyle;
    style->setParent(this);
    setStyle(style);
    connect(this, &QLineEdit::textChanged, this, &LineEdit::faceChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &LineEdit::faceChanged);
    connect(this, &QLineEdit::selectionChanged, this, &LineEdit::faceChanged);
    connect(&m_blink, &QTimer::timeout, this, &LineEdit::blink);
}

bool LineEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        faceChanged();
        break;
    default:
        // Anything else may change how the box looks; the next paint paints it whole.
        m_faceValid = false;
        break;
    }
    return QLineEdit::event(event);
}

// The face changed (text, caret position, selection, focus): the caret
// shows at once and starts blinking afresh.
void LineEdit::faceChanged()
{
    m_faceValid = false;
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2);
    else
        m_blink.stop();
}

// A blink paints the face first when it changed: outside a paint event,
// and once a change, not once a blink.
void LineEdit::blink()
{
    m_caretShown = !m_caretShown;
    if (!m_faceValid && isVisible())
        paintFace();
    update(cursorRect());
}

void LineEdit::paintFace()
{
    const qreal ratio = devicePixelRatioF();
    m_face = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_face.setDevicePixelRatio(ratio);
    m_face.fill(Qt::transparent);
    m_paintingFace = true;
    render(&m_face, QPoint(), QRegion(), {});
    m_paintingFace = false;
    m_faceCaret = cursorRect();
    m_faceValid = true;
}

void LineEdit::paintEvent(QPaintEvent* event)
{
    if (m_paintingFace) {
        QLineEdit::paintEvent(event);
        return;
    }
    if (m_faceValid && m_faceCaret == cursorRect() && m_faceCaret.contains(event->rect())) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_face);
        paintCaret(painter);
        return;
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    paintCaret(painter);  // where the paint just scrolled the text to
}

// The caret as QLineEdit draws it: the width the style asks, from the top
// of the line to its bottom, inverting what lies below.
void LineEdit::paintCaret(QPainter& painter)
{
    if (!m_caretShown || !hasFocus() || isReadOnly())
        return;
    const QRect caretRect = cursorRect();
    const int width =
        std::max(1, QApplication::style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(QRect(caretRect.left() + kCaretRectLead, caretRect.top(), width,
                           caretRect.height() - 1),
                     palette().text());
}

void LineEdit::keyPressEvent(QKeyEvent* event)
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

void LineEdit::inputMethodEvent(QInputMethodEvent* event)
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

void LineEdit::contextMenuEvent(QContextMenuEvent* event)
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

int LineEdit::room() const
{
    if (m_limit <= 0)
        return INT_MAX;
    return m_limit - (text().size() - selectedText().size());
}

void LineEdit::pasteLimited()
{
    if (isReadOnly())
        return;
    insertLimited(QApplication::clipboard()->text());
}

// Puts text in place of the selection as far as it fits, up to its first line break.
void LineEdit::insertLimited(QString text)
{
    const int cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (cut >= 0)
        text.truncate(cut);
    text.truncate(qMax(0, qMin(text.size(), room())));
    if (!text.isEmpty() || hasSelectedText())
        insert(text);
}

void LineEdit::replaceAsTyped(int pos, int len, const QString& with)
{
    if (isReadOnly())
        return;
    if (len > 0)
        setSelection(pos, len);
    else
        setCursorPosition(pos);
    insertLimited(with);
}

// Measured from the caret, which QLineEdit places: the text's scroll offset
// and alignment are its own.
QRect LineEdit::characterRect(int pos) const
{
    const QString shown = displayText();
    pos = std::clamp(pos, 0, int(shown.size()));
    const QFontMetrics metrics(font());
    const QRect caret = cursorRect();
    const int x = caret.left() + kCaretRectLead + metrics.horizontalAdvance(shown.left(pos)) -
                  metrics.horizontalAdvance(shown.left(cursorPosition()));
    const int width = pos < shown.size() ? metrics.horizontalAdvance(shown.mid(pos, 1)) : 1;
    return {x, caret.top(), std::max(1, width), caret.height()};
}

}  // namespace qv::forms

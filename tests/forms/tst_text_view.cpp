#include "common/pages.h"
#include "forms/fonts.h"
#include "forms/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using qv::forms::TextView;

namespace {

// The lines a text shows: CR LF, lone CR and lone LF each end a line.
QStringList splitLines(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return s.split(re);
}

QStringList viewLines(const TextView& v)
{
    QStringList out;
    for (int i = 0; i < v.lineCount(); ++i)
        out << v.lineText(i);
    return out;
}

// The line holding each position, counted on the plain string.
int referenceLineOf(const QString& s, int pos)
{
    int line = 0;
    for (int i = 0; i < pos; ++i) {
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n')))
            if (i + 1 <= pos)
                ++line;
    }
    return line;
}

QString logLine(int i)
{
    return QStringLiteral(
               "%1:%2:%3 line %4 of the activity log, some more words to reach the usual width\r\n")
        .arg(i / 3600 % 24)
        .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg(i);
}

}  // namespace

class TstTextView : public QObject {
    Q_OBJECT

private slots:
    void fullDiskDropsTheOldestLinesAndSaysSoOnce_data();
    void fullDiskDropsTheOldestLinesAndSaysSoOnce();
    void edits_data();
    void edits();
    void randomEditsMatchPlainString();
    void piecesInFrontAreOneChange_data();
    void piecesInFrontAreOneChange();
    void prependKeepsCaretSelectionAndScroll();
    void setTextClamps();
    void copyIsExact();
    void typing_data();
    void typing();
    void readOnlyRefusesEditing();
    void navigationKeys();
    void mouseSelection();
    void wrapAndHorizontalScroll();
    void newestLineIsPaintedAtTop();
    void manyPrependsStayCompact();
    void longLineIsShownInPieces_data();
    void longLineIsShownInPieces();
    void fontSetOutOfSightIsMeasuredWhenShown_data();
    void fontSetOutOfSightIsMeasuredWhenShown();
    void barsFollowSizeFontAndTextInAnyOrder();
    void paintsAreHeldToTheFrameRate();
    void scrollingDeepInALongWrappedLine();
    void scrollBarOnScreenFollowsTheView();
    void paintsTheTextAfterEachChange();
};

// Each step: '<' puts the rest in front, '>' adds it at the end, '=' sets the text.
// clang-format off
void TstTextView::edits_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("CR then LF joins into one CR LF") << QStringList{"<\nb", "<a\r"};
    QTest::newRow("piece without break joins first line") << QStringList{"<y\r\n", "<x"};
    QTest::newRow("empty pieces") << QStringList{"<", "<a", "<", ">", "<b"};
    QTest::newRow("lone CR") << QStringList{"<\r", "<a\rb", "<\r"};
    QTest::newRow("lone LF and LF CR") << QStringList{"<\r", "<\n", "<x\n"};
    QTest::newRow("CR LF split over three pieces") << QStringList{"<\n", "<\r", "<\n", "<\r"};
    QTest::newRow("into empty text, then break") << QStringList{"<\r\n", "<\r\n"};
    QTest::newRow("append CR then LF") << QStringList{">a\r", ">\nb", ">\r", ">\n"};
    QTest::newRow("both ends meet at the seam") << QStringList{"<a\r", ">\n", "<z", ">\r", "<\n"};
    QTest::newRow("append onto prepended CR") << QStringList{"<x\r", ">\n", ">y"};
    QTest::newRow("set text resets") << QStringList{"<a\r", "=\n1\r\n2\r", "<\r", ">\n"};
}
// clang-format on

void TstTextView::edits()
{
    QFETCH(QStringList, steps);
    for (bool wrap : {true, false}) {
        TextView v;
        v.setWordWrap(wrap);
        QSignalSpy changed(&v, &TextView::textChanged);
        QString expected;
        int changes = 0;
        for (const QString& step : steps) {
            const QString piece = step.mid(1);
            if (step[0] == u'<') {
                v.prependText(piece);
                expected = piece + expected;
            } else if (step[0] == u'>') {
                v.appendText(piece);
                expected += piece;
            } else {
                v.setText(piece);
                expected = piece;
            }
            changes += piece.isEmpty() && step[0] != u'=' ? 0 : 1;
        }
        QCOMPARE(v.text(), expected);
        QCOMPARE(v.length(), expected.size());
        QCOMPARE(viewLines(v), splitLines(expected));
        QCOMPARE(changed.count(), changes);
    }
}

void TstTextView::randomEditsMatchPlainString()
{
    // Pieces over a small alphabet hit every CR/LF seam many times.
    QRandomGenerator rng(12345);
    static const char16_t alphabet[] = u"ab\r\n\r\n ";
    for (int round = 0; round < 20; ++round) {
        TextView v;
        v.setWordWrap(round % 2 == 0);
        QString expected;
        for (int step = 0; step < 40; ++step) {
            QString piece;
            const int len = rng.bounded(5);
            for (int i = 0; i < len; ++i)
                piece += QChar(alphabet[rng.bounded(7)]);
            if (rng.bounded(3) == 0) {
                v.appendText(piece);
                expected += piece;
            } else {
                v.prependText(piece);
                expected.prepend(piece);
            }
        }
        QCOMPARE(v.text(), expected);
        QCOMPARE(viewLines(v), splitLines(expected));
        for (int pos = 0; pos <= expected.size(); ++pos)
            QCOMPARE(v.lineFromPosition(pos), referenceLineOf(expected, pos));
    }
}

// clang-format off
void TstTextView::piecesInFrontAreOneChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("two lines") << "older\r\n" << QStringList{"new\r\n", "mid\r\n"};
    QTest::newRow("into empty text") << "" << QStringList{"a\r\n", "b\r\n"};
    QTest::newRow("CR LF split between pieces") << "x" << QStringList{"\nb", "a\r"};
    QTest::newRow("CR LF split with the old text") << "\nold" << QStringList{"b", "a\r"};
    QTest::newRow("empty pieces") << "old" << QStringList{"", "a", ""};
    QTest::newRow("nothing") << "old" << QStringList{"", ""};
}
// clang-format on

void TstTextView::piecesInFrontAreOneChange()
{
    QFETCH(QString, before);
    QFETCH(QStringList, pieces);
    const QString expected = pieces.join(QString()) + before;
    for (bool wrap : {true, false}) {
        TextView v;
        v.setWordWrap(wrap);
        v.setText(before);
        v.setSelStart(1);
        const qsizetype caret = v.selStart();  // 0 in an empty text
        QSignalSpy changed(&v, &TextView::textChanged);
        if (pieces.size() == 2)
            v.prependLines({{pieces[0]}, {pieces[1]}});
        else
            v.prependLines({{pieces[0]}, {pieces[1]}, {pieces[2]}});
        QCOMPARE(v.text(), expected);
        QCOMPARE(viewLines(v), splitLines(expected));
        QCOMPARE(changed.count(), expected == before ? 0 : 1);
        QCOMPARE(v.selStart(), caret);  // the caret keeps its number

        // The same pieces as lines given in parts, each cut after its first character.
        TextView inParts;
        inParts.setWordWrap(wrap);
        inParts.setText(before);
        inParts.setSelStart(1);
        QSignalSpy partsChanged(&inParts, &TextView::textChanged);
        const auto head = [&](int i) { return QStringView(pieces[i]).left(1); };
        const auto tail = [&](int i) { return QStringView(pieces[i]).mid(1); };
        if (pieces.size() == 2)
            inParts.prependLines({{head(0), tail(0)}, {head(1), QStringView(), tail(1)}});
        else
            inParts.prependLines({{head(0), tail(0)}, {head(1), tail(1)}, {head(2), tail(2)}});
        QCOMPARE(inParts.text(), expected);
        QCOMPARE(viewLines(inParts), splitLines(expected));
        QCOMPARE(partsChanged.count(), expected == before ? 0 : 1);
        QCOMPARE(inParts.selStart(), caret);
    }
}

void TstTextView::prependKeepsCaretSelectionAndScroll()
{
    TextView v;
    v.resize(300, 120);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QString start;
    for (int i = 0; i < 100; ++i)
        start += logLine(i);
    v.setText(start);

    // At the top: new lines arrive above, the view stays at value 0.
    QCOMPARE(v.verticalScrollBar()->value(), 0);
    v.prependText(logLine(100));
    QCOMPARE(v.verticalScrollBar()->value(), 0);
    QCOMPARE(v.lineText(0), splitLines(logLine(100)).first());

    v.verticalScrollBar()->setValue(40);
    v.setSelStart(7);
    v.setSelLength(5);
    v.verticalScrollBar()->setValue(40);  // setSelStart scrolled to the caret
    const int max = v.verticalScrollBar()->maximum();
    for (int i = 0; i < 50; ++i)
        v.prependText(logLine(200 + i));
    QCOMPARE(v.selStart(), 7);
    QCOMPARE(v.selLength(), 5);
    QCOMPARE(v.verticalScrollBar()->value(), 40);
    QCOMPARE(v.verticalScrollBar()->maximum(), max + 50);
}

void TstTextView::setTextClamps()
{
    TextView v;
    v.resize(200, 60);
    v.show();
    QString big;
    for (int i = 0; i < 50; ++i)
        big += logLine(i);
    v.setText(big);
    v.setSelStart(big.size() - 10);
    v.setSelLength(5);
    QVERIFY(v.verticalScrollBar()->value() > 0);

    v.setText(QStringLiteral("abc"));
    QCOMPARE(v.selStart(), 3);
    QCOMPARE(v.selLength(), 0);
    QCOMPARE(v.verticalScrollBar()->value(), 0);
    QCOMPARE(v.selText(), QString());

    v.setSelStart(-4);
    QCOMPARE(v.selStart(), 0);
    v.setSelLength(99);
    QCOMPARE(v.selLength(), 3);
}

void TstTextView::copyIsExact()
{
    TextView v;
    v.setReadOnly(true);  // copying works in read-only boxes too
    v.show();
    v.setText(QStringLiteral("one\r\ntwo\rthree\nfour"));
    v.setSelStart(2);
    v.setSelLength(9);
    QCOMPARE(v.selText(), QStringLiteral("e\r\ntwo\rth"));
    QApplication::clipboard()->clear();
    QTest::keyClick(&v, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("e\r\ntwo\rth"));

    QTest::keyClick(&v, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(v.selLength(), v.length());
    v.copy();
    QCOMPARE(QApplication::clipboard()->text(), v.text());
}

// Keys: plain characters are typed; '\n' is Enter, '\b' Backspace, '\x7f' Delete,
// '<' and '>' the arrows, '{' Shift+Left, '^' Ctrl+V, '~' Ctrl+X.
// clang-format off
void TstTextView::typing_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    QTest::newRow("Enter gives CR LF") << "" << 0 << 0 << "ab\nc" << "ab\r\nc" << 5;
    QTest::newRow("typing replaces the selection") << "hello world" << 0 << 5 << "bye" << "bye world" << 3;
    QTest::newRow("Backspace takes CR LF as one") << "a\r\nb" << 3 << 0 << "\b" << "ab" << 1;
    QTest::newRow("Delete takes CR LF as one") << "a\r\nb" << 1 << 0 << "\x7f" << "ab" << 1;
    QTest::newRow("Right steps over CR LF") << "a\r\nb" << 1 << 0 << ">x" << "a\r\nxb" << 4;
    QTest::newRow("typing at the front") << "log\r\n" << 0 << 0 << "new " << "new log\r\n" << 4;
    QTest::newRow("typing at the end") << "x\r" << 2 << 0 << "\ny" << "x\r\r\ny" << 5;
    QTest::newRow("shift-select then cut and paste")
        << "abc def" << 7 << 0 << "{{{~<<<<^" << "defabc " << 3;
}
// clang-format on

void TstTextView::typing()
{
    QFETCH(QString, initial);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    TextView v;
    v.show();
    v.setFocus();
    v.setText(initial);
    v.setSelStart(selStart);
    v.setSelLength(selLength);
    QSignalSpy changed(&v, &TextView::textChanged);
    for (QChar k : keys) {
        switch (k.unicode()) {
        case '\n':
            QTest::keyClick(&v, Qt::Key_Return);
            break;
        case '\b':
            QTest::keyClick(&v, Qt::Key_Backspace);
            break;
        case 0x7f:
            QTest::keyClick(&v, Qt::Key_Delete);
            break;
        case '<':
            QTest::keyClick(&v, Qt::Key_Left);
            break;
        case '>':
            QTest::keyClick(&v, Qt::Key_Right);
            break;
        case '{':
            QTest::keyClick(&v, Qt::Key_Left, Qt::ShiftModifier);
            break;
        case '^':
            QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
            break;
        case '~':
            QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier);
            break;
        default:
            QTest::keyClicks(&v, QString(k));
            break;
        }
    }
    QCOMPARE(v.text(), expected);
    QCOMPARE(viewLines(v), splitLines(expected));
    QCOMPARE(v.selStart(), caret);
    QCOMPARE(v.selLength(), 0);
    QVERIFY(changed.count() > 0);
}

void TstTextView::readOnlyRefusesEditing()
{
    TextView v;
    v.setReadOnly(true);
    v.show();
    v.setFocus();
    v.setText(QStringLiteral("keep\r\nme"));
    v.setSelStart(2);
    v.setSelLength(2);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QSignalSpy changed(&v, &TextView::textChanged);
    QTest::keyClicks(&v, QStringLiteral("xyz"));
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
        QTest::keyClick(&v, k);
    QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(v.text(), QStringLiteral("keep\r\nme"));
    QCOMPARE(changed.count(), 0);
    // The program still changes it.
    v.prependText(u"new\r\n");
    QCOMPARE(v.lineText(0), QStringLiteral("new"));
}

void TstTextView::navigationKeys()
{
    TextView v;
    v.resize(250, 80);
    v.show();
    v.setFocus();
    QString s;
    for (int i = 0; i < 60; ++i)
        s += logLine(i);
    v.setText(s);
    QScrollBar* vb = v.verticalScrollBar();

    // Putting the caret at the end scrolls to the newest text.
    v.setSelStart(v.length());
    QCOMPARE(vb->value(), vb->maximum());
    QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(v.selStart(), 0);
    QCOMPARE(vb->value(), 0);
    QTest::keyClick(&v, Qt::Key_PageDown);
    QVERIFY(vb->value() > 0);
    QVERIFY(v.selStart() > 0);
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(v.selStart() + v.selLength(), v.length());
    QCOMPARE(vb->value(), vb->maximum());

    // Wheel scrolling moves the view, not the caret.
    const int caret = v.caretPosition();
    QWheelEvent up(QPointF(10, 10), v.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &up);
    QVERIFY(vb->value() < vb->maximum());
    QCOMPARE(v.caretPosition(), caret);

    // Shift+Right over a CR LF selects both characters.
    v.setText(QStringLiteral("a\r\nb"));
    v.setSelStart(1);
    QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(v.selText(), QStringLiteral("\r\n"));
    QTest::keyClick(&v, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(v.selStart(), 0);
    QCOMPARE(v.selText(), QStringLiteral("a"));
}

void TstTextView::mouseSelection()
{
    TextView v;
    v.setWordWrap(false);
    v.resize(300, 100);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setText(QStringLiteral("first line\r\nsecond words here\r\nthird"));
    const int h = QFontMetrics(v.font()).height();
    QWidget* vp = v.viewport();

    // A click left of the second row puts the caret at that line's start.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(1, 1 + h + h / 2));
    QCOMPARE(v.selStart(), 12);
    QCOMPARE(v.selLength(), 0);

    // Double-click on "words" selects the word.
    const int x = QFontMetrics(v.font()).horizontalAdvance(QStringLiteral("second wo")) + 2;
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(x, 1 + h + h / 2));
    QCOMPARE(v.selText(), QStringLiteral("words"));

    // Dragging from the start of line 0 to far right of line 1 selects across the break.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(1, 1 + h / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(290, 1 + h + h / 2),
                     vp->mapToGlobal(QPointF(290, 1 + h + h / 2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(290, 1 + h + h / 2));
    QCOMPARE(v.selText(), QStringLiteral("first line\r\nsecond words here"));
}

void TstTextView::wrapAndHorizontalScroll()
{
    const QString longLine = QStringLiteral("word ").repeated(60);

    TextView nowrap;
    nowrap.setWordWrap(false);
    nowrap.resize(200, 80);
    nowrap.show();
    QVERIFY(nowrap.horizontalScrollBar()->isVisible());
    nowrap.setText(QStringLiteral("short\r\n"));
    QCOMPARE(nowrap.horizontalScrollBar()->maximum(), 0);
    nowrap.prependText(QString(longLine + QStringLiteral("\r\n")));
    const int afterLine = nowrap.horizontalScrollBar()->maximum();
    QVERIFY(afterLine > 0);
    // The joined first line grows the range too.
    nowrap.prependText(longLine);
    QVERIFY(nowrap.horizontalScrollBar()->maximum() > afterLine);
    // End on a long line scrolls right.
    nowrap.setFocus();
    nowrap.setSelStart(0);
    QTest::keyClick(&nowrap, Qt::Key_End);
    QVERIFY(nowrap.horizontalScrollBar()->value() > 0);

    TextView wrap;
    wrap.resize(200, 80);
    wrap.show();
    wrap.setFocus();
    QVERIFY(!wrap.horizontalScrollBar()->isVisible());
    wrap.setText(longLine + QStringLiteral("\r\nnext"));
    QCOMPARE(wrap.horizontalScrollBar()->maximum(), 0);
    // Down moves to the next row of the same wrapped line, not to the next line.
    wrap.setSelStart(0);
    QTest::keyClick(&wrap, Qt::Key_Down);
    QCOMPARE(wrap.lineFromPosition(wrap.selStart()), 0);
    QVERIFY(wrap.selStart() > 0);

    // Turning wrap off measures the lines already there.
    wrap.setWordWrap(false);
    QVERIFY(wrap.horizontalScrollBar()->maximum() > 0);
}

void TstTextView::newestLineIsPaintedAtTop()
{
    TextView v;
    v.resize(300, 60);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const QColor base = v.palette().color(QPalette::Base);
    const int h = QFontMetrics(v.font()).height();
    auto inkInFirstRow = [&] {  // right of where the caret is drawn
        const QImage img = v.viewport()->grab().toImage();
        for (int y = 1; y < 1 + h; ++y)
            for (int x = 4; x < img.width(); ++x)
                if (img.pixelColor(x, y) != base)
                    return true;
        return false;
    };
    v.setText(QStringLiteral("\r\nold"));
    QVERIFY(!inkInFirstRow());
    v.prependText(u"MMMM");
    QTRY_VERIFY(inkInFirstRow());
}

void TstTextView::manyPrependsStayCompact()
{
    TextView v;
    v.resize(543, 52);
    v.show();
    const int lines = 200000;
    qsizetype chars = 0;
    for (int i = 0; i < lines; ++i) {
        const QString l = logLine(i);
        chars += l.size();
        v.prependText(l);
        if (i % 5000 == 0)
            QCoreApplication::processEvents();
    }
    QCOMPARE(v.length(), chars);
    QCOMPARE(v.lineCount(), lines + 1);
    QCOMPARE(v.lineText(0), splitLines(logLine(lines - 1)).first());
    QCOMPARE(v.lineText(lines - 1), splitLines(logLine(0)).first());
    QCOMPARE(v.lineText(lines), QString());
    QVERIFY2(v.storeBytes() / lines <= 300, QByteArray::number(qulonglong(v.storeBytes() / lines)));
}

// clang-format off
void TstTextView::longLineIsShownInPieces_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::newRow("no wrap") << false;
    QTest::newRow("wrap") << true;
}
// clang-format on

// Data without line breaks keeps joining the first line. Showing it must
// cost a piece of the line, not the whole line, or each paint grows with
// what was received (this run took minutes when the line was laid out whole).
void TstTextView::longLineIsShownInPieces()
{
    QFETCH(bool, wrap);
    TextView v;
    v.setWordWrap(wrap);
    if (!wrap)  // as the program's no-wrap boxes
        v.setFont(qv::forms::designFont({"Fixedsys", 9, false}));
    v.resize(543, 254);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QStringList pieces;
    for (int i = 0; i < 3000; ++i) {
        pieces.prepend(QString(999, QChar(u'a' + i % 26)) + QLatin1Char('/'));
        v.prependText(pieces.first());
        if (i % 100 == 0)
            v.viewport()->repaint();
    }
    const QString expected = pieces.join(QString());
    QCOMPARE(v.lineCount(), 1);
    QCOMPARE(v.text(), expected);

    // The caret still reaches every character by keyboard.
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(v.selStart(), expected.size());
    const int h = v.fontMetrics().height();
    if (wrap) {
        // A click on the second row lands in the line beyond the first row.
        QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(5, h * 3 / 2));
        QVERIFY(v.selStart() > 0);
        QVERIFY(v.selStart() < expected.size());
    } else {
        // One row, scrolled sideways to its very end: a click at the right
        // edge lands among the last characters.
        QScrollBar* hb = v.horizontalScrollBar();
        QCOMPARE(v.verticalScrollBar()->maximum(), 0);
        QCOMPARE(hb->value(), hb->maximum());
        QVERIFY(hb->maximum() > 1000 * hb->pageStep());
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {},
                          QPoint(v.viewport()->width() - 4, h / 2));
        QVERIFY2(v.selStart() > expected.size() - 10, QByteArray::number(v.selStart()));
        QTest::keyClick(&v, Qt::Key_Home);
        QCOMPARE(v.selStart(), 0);
        QCOMPARE(hb->value(), 0);
    }
}

// A change of the text leaves the scroll bars' steps (and with word wrap
// the horizontal bar) as they were: after resizes, fonts and text in turn
// the steps are still those of the box's size and font, and the vertical
// range that of a box given the same size, font and text at once.
void TstTextView::barsFollowSizeFontAndTextInAnyOrder()
{
    for (bool wrap : {true, false}) {
        TextView v;
        v.setWordWrap(wrap);
        v.resize(300, 120);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QScrollBar* vb = v.verticalScrollBar();
        QScrollBar* hb = v.horizontalScrollBar();
        int n = 0;
        const auto step = [&](const std::function<void()>& change) {
            change();
            for (int i = 0; i < 7; ++i)
                v.prependText(logLine(n++));
            const QFontMetrics fm(v.font());
            QCOMPARE(vb->singleStep(), 1);
            QCOMPARE(vb->pageStep(), std::max(1, (v.viewport()->height() - 1) / fm.height()));
            QCOMPARE(hb->singleStep(), std::max(1, fm.averageCharWidth() * 2));
            QCOMPARE(hb->pageStep(), v.viewport()->width());
            if (wrap)
                QCOMPARE(hb->maximum(), 0);
            TextView fresh;
            fresh.setWordWrap(wrap);
            fresh.setFont(v.font());
            fresh.resize(v.size());
            fresh.setText(v.text());
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            QCOMPARE(vb->maximum(), fresh.verticalScrollBar()->maximum());
        };
        const std::function<void()> changes[] = {
            [] {},
            [&] { v.resize(420, 260); },
            [&] {
                v.setFont(qv::forms::designFont({"Fixedsys", 18, false}));
            },
            [&] { v.resize(250, 90); },
            [&] { v.setText(QString()); },
        };
        for (const auto& change : changes) {
            step(change);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// clang-format off
void TstTextView::fontSetOutOfSightIsMeasuredWhenShown_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<bool>("wrap");
    QTest::newRow("set before the first show") << false << true;
    QTest::newRow("set before the first show, no wrap") << false << false;
    QTest::newRow("set while hidden again") << true << false;
}
// clang-format on

// A box out of sight measures a new font only once it is shown; from then on
// its rows and its sideways range are those of that font, not of the one it
// had before.
void TstTextView::fontSetOutOfSightIsMeasuredWhenShown()
{
    QFETCH(bool, shownFirst);
    QFETCH(bool, wrap);
    TextView v;
    v.setWordWrap(wrap);
    v.resize(400, 240);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QString(60, QLatin1Char('M'));
    v.setText(lines.join(QStringLiteral("\r\n")));
    if (shownFirst) {
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.hide();
    }
    const QFont big = qv::forms::designFont({"Fixedsys", 24, false});
    v.setFont(big);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));

    const QFontMetricsF fm(big, v.viewport());
    const int rows = (v.viewport()->height() - 1) / QFontMetrics(big).height();
    QVERIFY(rows < (v.viewport()->height() - 1) / QFontMetrics(QFont()).height());
    QCOMPARE(v.verticalScrollBar()->pageStep(), rows);
    if (!wrap) {
        // The widest line, 60 characters of the font, reaches past the view.
        const qreal wide = 60 * fm.horizontalAdvance(u'M');
        QVERIFY2(v.horizontalScrollBar()->maximum() >= int(wide) - v.viewport()->width(),
                 QByteArray::number(v.horizontalScrollBar()->maximum()));
    }
}

// Text that changes many times a frame is painted about once a frame, and a
// change after a quiet moment is painted at once.
void TstTextView::paintsAreHeldToTheFrameRate()
{
    TextView v;
    v.resize(631, 312);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter, barCounter;  // the scroll bar's range grows with each line
    v.viewport()->installEventFilter(&counter);
    v.verticalScrollBar()->installEventFilter(&barCounter);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3000; ++i) {
        v.prependText(logLine(i));
        QCoreApplication::processEvents();
    }
    const qint64 ms = clock.elapsed();
    const qreal rate = std::clamp<qreal>(v.screen()->refreshRate(), 30, 240);
    QVERIFY2(counter.paints <= ms * rate / 1000 + 2,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(ms)));
    QVERIFY2(barCounter.paints <= ms / 250 + 2,
             qPrintable(QStringLiteral("%1 bar paints in %2 ms").arg(barCounter.paints).arg(ms)));
    QTRY_VERIFY(barCounter.paints > 0);

    // Quiet for longer than a frame: the next change is painted in the next
    // event loop turn, without waiting for a timer.
    QVERIFY(QTest::qWaitFor([&] { return clock.elapsed() > ms + 100; }));
    QCoreApplication::processEvents();
    const int before = counter.paints;
    v.prependText(u"one more\r\n");
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, before + 1);

    // A change while the view is hidden, a frame after the last paint (the
    // paint it asks for at once never comes), is painted when the view shows
    // again, and the next change as ever.
    v.hide();
    const qint64 hidden = clock.elapsed();
    QVERIFY(QTest::qWaitFor([&] { return clock.elapsed() > hidden + 100; }));
    v.prependText(u"while hidden\r\n");
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, before + 1);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTRY_VERIFY(counter.paints > before + 1);
    // The window system may paint the view it shows again more than once
    // (Wine does, for a while): the next change is looked at once a frame
    // has gone by without a paint.
    int painted = -1;
    QElapsedTimer settling;
    settling.start();
    while (painted != counter.paints && settling.elapsed() < 5000) {
        painted = counter.paints;
        const qint64 from = clock.elapsed();
        QVERIFY(QTest::qWaitFor([&] { return clock.elapsed() > from + 100; }));
    }
    v.prependText(u"shown\r\n");
    QTRY_COMPARE(counter.paints, painted + 1);
}

// Deep in a wrapped line of a million characters, the rows of the pieces
// above the view are counted once: scrolling on row by row and painting must
// not lay them all out again (that took as long as the first count, each time).
void TstTextView::scrollingDeepInALongWrappedLine()
{
    TextView v;
    v.resize(631, 312);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QString s(qsizetype(1) << 20, QLatin1Char('a'));
    for (qsizetype i = 7; i < s.size(); i += 8)
        s[i] = u' ';
    v.setText(s);
    v.setFocus();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    v.viewport()->repaint();
    const qint64 first = clock.nsecsElapsed();
    QCOMPARE(v.selStart(), s.size());

    const QImage atEnd = v.viewport()->grab().toImage();
    clock.restart();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&v, Qt::Key_Up, Qt::ControlModifier);
        v.viewport()->repaint();
    }
    const qint64 step = clock.nsecsElapsed() / 5;
    QVERIFY2(step * 10 < first, qPrintable(QStringLiteral("first %1 ms, then %2 ms a row")
                                               .arg(first / 1000000)
                                               .arg(step / 1000000)));
    QVERIFY(v.viewport()->grab().toImage() != atEnd);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&v, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(v.viewport()->grab().toImage(), atEnd);
}

// Once the text rests, the vertical bar on screen is what the bar paints for
// where the view is: the paced repaints of a growing log never leave a handle
// drawn from an older range or value.
void TstTextView::scrollBarOnScreenFollowsTheView()
{
    TextView v;
    v.resize(300, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QScrollBar* vb = v.verticalScrollBar();
    const auto onScreen = [&] {
        const QPoint at = vb->mapTo(&v, QPoint(0, 0));
        return v.screen()
            ->grabWindow(v.winId(), at.x(), at.y(), vb->width(), vb->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [&] { return vb->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto lines = [](int from, int count) {
        QString s;
        for (int i = from; i < from + count; ++i)
            s += QStringLiteral("line %1\r\n").arg(i);
        return s;
    };

    // A log growing at the front a line a turn, a few lines past the view.
    for (int i = 0; i < 18; ++i) {
        v.prependText(lines(i, 1));
        QCoreApplication::processEvents();
    }
    QCOMPARE(vb->value(), 0);
    QVERIFY(vb->maximum() > 0);
    QTRY_VERIFY(onScreen() == fresh());

    // At the end, then the text set anew: the view and its bar back at the top.
    v.verticalScrollBar()->setValue(vb->maximum());
    QTRY_VERIFY(onScreen() == fresh());
    const QImage atEnd = onScreen();
    v.setText(lines(0, 25));
    QCoreApplication::processEvents();
    v.setSelStart(0);
    QCOMPARE(vb->value(), 0);
    QTRY_VERIFY(onScreen() == fresh());
    QVERIFY(onScreen() != atEnd);

    // Lines added at the end while the view stays at the top.
    for (int i = 0; i < 30; ++i) {
        v.appendText(lines(100 + i, 1));
        QCoreApplication::processEvents();
    }
    QCOMPARE(vb->value(), 0);
    QTRY_VERIFY(onScreen() == fresh());
}

// Lines in view keep their layouts from one paint to the next while their
// text stays; after each kind of change the view paints just what a new view
// with the same text paints.
void TstTextView::paintsTheTextAfterEachChange()
{
    TextView v, fresh;
    for (TextView* view : {&v, &fresh}) {
        view->setFocusPolicy(Qt::NoFocus);  // no caret in either
        view->resize(300, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    const auto paintsLikeANewView = [&] {
        fresh.setText(v.text());
        return v.viewport()->grab().toImage() == fresh.viewport()->grab().toImage();
    };
    v.setText(QStringLiteral("alpha\r\nbeta\r\ngamma"));
    QVERIFY(paintsLikeANewView());
    v.prependText(u"zero\r\none ");  // joins the old first line
    QVERIFY(paintsLikeANewView());
    v.appendText(u" ray\r\ndelta");  // joins the old last line
    QVERIFY(paintsLikeANewView());
    v.setSelStart(v.text().indexOf(u"beta"));
    v.setSelLength(4);
    v.setSelText(QStringLiteral("BETA"));  // same length, in the middle
    v.setSelStart(0);
    QVERIFY(paintsLikeANewView());
    v.setText(QStringLiteral("one ALPHA\r\nBETA\r\ngamma ray"));  // same lengths again
    QVERIFY(paintsLikeANewView());

    // Lines of the same text share one layout: lines repeated, one put in
    // front that is in view already, and the same wrapped anew in a narrower
    // view, where the old layouts no longer fit.
    v.setWordWrap(true);
    fresh.setWordWrap(true);
    const QString wrapped = QStringLiteral("a rather long line that wraps in a narrow view");
    v.setText(wrapped + QStringLiteral("\r\nsame\r\n") + wrapped + QStringLiteral("\r\nsame"));
    QVERIFY(paintsLikeANewView());
    v.prependText(u"same\r\n");
    QVERIFY(paintsLikeANewView());
    v.resize(120, 200);
    TextView narrow;  // laid out at this width only
    narrow.setFocusPolicy(Qt::NoFocus);
    narrow.setWordWrap(true);
    narrow.resize(120, 200);
    narrow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&narrow));
    narrow.setText(v.text());
    QCOMPARE(v.viewport()->grab().toImage(), narrow.viewport()->grab().toImage());
}

void TstTextView::fullDiskDropsTheOldestLinesAndSaysSoOnce_data()
{
    QTest::addColumn<bool>("inFront");
    QTest::newRow("a log") << true;
    QTest::newRow("received data") << false;
}

// The spill file takes a few pages and then no more: the box keeps its
// newest lines within the budget, its caret on its text, and says so once;
// once the disk has taken more again and then fails anew, once more.
void TstTextView::fullDiskDropsTheOldestLinesAndSaysSoOnce()
{
    QFETCH(bool, inFront);
    qv::PageBudget& budget = qv::PageBudget::instance();
    QTemporaryDir folder;
    budget.setFolder(folder.path());
    budget.setLimit(std::size_t(1) << 20);
    budget.setDiskLimit(32 * 1024);
    TextView v;
    v.resize(300, 200);
    v.show();
    QSignalSpy told(&v, &TextView::olderTextDropped);
    QRandomGenerator random(5);
    QString newest;
    const auto lines = [&](int n) {
        for (int i = 0; i < n; ++i) {
            QString line;
            for (int k = 0; k < 20; ++k)
                line += QString::number(random.generate64(), 36) + u' ';
            line += QStringLiteral("\r\n");
            if (inFront)
                v.prependText(line);
            else
                v.appendText(line);
            newest = inFront ? line : newest + line;
            if (!inFront && newest.size() > 4096)
                newest = newest.right(2048);
        }
    };
    v.setSelStart(0);
    lines(4000);
    QVERIFY(told.wait(5000) || told.count() == 1);
    lines(1000);
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("older lines dropped: the disk is full"));
    QVERIFY(budget.resident() <= (std::size_t(1) << 20) + (std::size_t(1) << 18));
    QVERIFY(v.caretPosition() <= v.length());
    if (inFront)
        QCOMPARE(v.textMid(0, newest.size()), newest);
    else
        QCOMPARE(v.textMid(v.length() - newest.size(), newest.size()), newest);
    QCOMPARE(v.lineText(v.lineCount() / 2).endsWith(QStringLiteral("\r")), false);

    // Room again, then full anew: told once more.
    budget.setDiskLimit(-1);
    lines(1000);
    budget.setDiskLimit(budget.fileSize());
    lines(4000);
    QTRY_COMPARE(told.count(), 2);
    budget.setDiskLimit(-1);
    budget.setLimit(qv::PageBudget::kDefaultLimit);
    budget.setFolder(QDir::tempPath());
}

QTEST_MAIN(TstTextView)
#include "tst_text_view.moc"

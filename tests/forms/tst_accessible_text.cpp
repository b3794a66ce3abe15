// What assistive technology reads and edits in the text boxes, through Qt's
// accessibility API in the process.
#include "common/pages.h"
#include "forms/accessible_text.h"
#include "forms/text_box.h"
#include "forms/text_view.h"
#include "tests/support/assistive_recorder.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <vector>

using namespace qv::forms;
using qv::test::AssistiveRecorder;

namespace {

QAccessibleTextInterface* textOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->textInterface() : nullptr;
}

QAccessibleEditableTextInterface* editableOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->editableTextInterface() : nullptr;
}

}  // namespace

class AccessibleTextTest : public QObject {
    Q_OBJECT
private slots:
    void readsRangesAndCount();
    void readsSpilledTextInAnyOrder();
    void linesWithEveryBreak_data();
    void linesWithEveryBreak();
    void wordsAndCharacters_data();
    void wordsAndCharacters();
    void caretAndSelection();
    void editableOnlyWhereTheBoxIs();
    void editsGoThroughTheBox();
    void prependedLineRaisesItsInsertOnly();
    void piecesInFrontAreToldOneByOne();
    void listenerHearsChangesFromWhenItCame();
    void characterRectAndPointAgree();
    void lineEditReadsAndKeepsItsLimit();
};

void AccessibleTextTest::readsRangesAndCount()
{
    TextView view;
    view.setText(QStringLiteral("first\r\nsecond\nthird"));
    QAccessibleTextInterface* text = textOf(&view);
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 19);
    QCOMPARE(text->text(0, -1), view.text());
    QCOMPARE(text->text(7, 13), QStringLiteral("second"));
    QCOMPARE(text->text(15, 99), QStringLiteral("hird"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Value), view.text());
    QCOMPARE(QAccessible::queryAccessibleInterface(&view)->role(), QAccessible::EditableText);
    QVERIFY(QAccessible::queryAccessibleInterface(&view)->state().multiLine);
}

// Under a small memory budget most of a long log is out in the spill file: a
// screen reader reads any line, any range, in any order, and the selection
// that a copy takes is the text, as with the log in memory.
void AccessibleTextTest::readsSpilledTextInAnyOrder()
{
    qv::PageBudget::instance().setLimit(std::size_t(512) << 10);
    TextView view;
    QString expected;
    std::vector<int> starts;
    for (int i = 0; i < 100000; ++i) {
        const QString line = QStringLiteral("12:00:%1 Received from peer %2\r\n")
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i);
        view.prependText(line);
        expected.prepend(line);
    }
    for (qsizetype i = 0, at = 0; i < 100000; ++i) {
        starts.push_back(int(at));
        at = expected.indexOf(u'\n', at) + 1;
    }
    QVERIFY(qv::PageBudget::instance().spilled() > 0);
    QAccessibleTextInterface* text = textOf(&view);
    QCOMPARE(text->characterCount(), int(expected.size()));
    QRandomGenerator random(9);
    for (int k = 0; k < 200; ++k) {
        // The oldest line first, then anywhere.
        const int line = k == 0 ? 99999 : int(random.bounded(100000));
        const int from = starts[std::size_t(line)];
        int s = -1, e = -1;
        const QString read = text->textAtOffset(from + 3, QAccessible::LineBoundary, &s, &e);
        const int end = line + 1 < 100000 ? starts[std::size_t(line) + 1] : int(expected.size());
        QCOMPARE(read, expected.mid(from, end - from));
        QCOMPARE(s, from);
        const int a = int(random.bounded(int(expected.size())));
        const int b = std::min<int>(int(expected.size()), a + int(random.bounded(200000)));
        QVERIFY(text->text(a, b) == expected.mid(a, b - a));
        view.setSelStart(b);
        view.setSelLength(std::min<int>(int(expected.size()) - b, 70000));
        QVERIFY(view.selText() == expected.mid(b, view.selLength()));
    }
    qv::PageBudget::instance().setLimit(qv::PageBudget::kDefaultLimit);
}

void AccessibleTextTest::linesWithEveryBreak_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // "ab\r\ncd\ref\ngh": CR LF, a lone CR and a lone LF each end a line.
    QTest::newRow("first line") << 1 << "ab\r\n"
                                << 0 << ""
                                << "cd\r";
    QTest::newRow("on the CR of CR LF") << 2 << "ab\r\n"
                                        << 0 << ""
                                        << "cd\r";
    QTest::newRow("after a lone CR") << 7 << "ef\n"
                                     << 7 << "cd\r"
                                     << "gh";
    QTest::newRow("last line") << 11 << "gh" << 10 << "ef\n"
                               << "";
    QTest::newRow("end of the text") << 12 << "gh" << 10 << "ef\n"
                                     << "";
}

void AccessibleTextTest::linesWithEveryBreak()
{
    QFETCH(int, offset);
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TextView view;
    view.setText(QStringLiteral("ab\r\ncd\ref\ngh"));
    QAccessibleTextInterface* text = textOf(&view);
    int s = -1, e = -1;
    QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &s, &e), line);
    QCOMPARE(s, start);
    QCOMPARE(e, start + int(line.size()));
    QCOMPARE(text->textBeforeOffset(offset, QAccessible::LineBoundary, &s, &e), before);
    QCOMPARE(text->textAfterOffset(offset, QAccessible::LineBoundary, &s, &e), after);
}

void AccessibleTextTest::wordsAndCharacters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const int word = QAccessible::WordBoundary;
    const int chr = QAccessible::CharBoundary;
    // "9:15:00 Listening on port 23\r\nolder"
    QTest::newRow("word inside") << word << 10 << "Listening"
                                 << " "
                                 << " ";
    QTest::newRow("word at its start") << word << 8 << "Listening"
                                       << " "
                                       << " ";
    QTest::newRow("word at the end of a line") << word << 27 << "23"
                                               << " "
                                               << "\r\n";
    QTest::newRow("character") << chr << 8 << "L"
                               << " "
                               << "i";
    QTest::newRow("first character") << chr << 0 << "9"
                                     << ""
                                     << ":";
}

void AccessibleTextTest::wordsAndCharacters()
{
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(QString, at);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TextView view;
    view.setText(QStringLiteral("9:15:00 Listening on port 23\r\nolder"));
    QAccessibleTextInterface* text = textOf(&view);
    const auto boundary = QAccessible::TextBoundaryType(type);
    int s = -1, e = -1;
    QCOMPARE(text->textAtOffset(offset, boundary, &s, &e), at);
    QCOMPARE(view.textMid(s, e - s), at);
    QCOMPARE(text->textBeforeOffset(offset, boundary, &s, &e), before);
    QCOMPARE(text->textAfterOffset(offset, boundary, &s, &e), after);
}

void AccessibleTextTest::caretAndSelection()
{
    TextView view;
    view.setText(QStringLiteral("hello world"));
    QAccessibleTextInterface* text = textOf(&view);
    view.setSelStart(6);
    QCOMPARE(text->cursorPosition(), 6);
    QCOMPARE(text->selectionCount(), 0);
    view.setSelLength(5);
    QCOMPARE(text->selectionCount(), 1);
    int s = -1, e = -1;
    text->selection(0, &s, &e);
    QCOMPARE(s, 6);
    QCOMPARE(e, 11);

    // The assistive technology moves the caret and selects in the box itself.
    text->setCursorPosition(2);
    QCOMPARE(view.caretPosition(), 2);
    QCOMPARE(view.selLength(), 0);
    text->setSelection(0, 0, 5);
    QCOMPARE(view.selText(), QStringLiteral("hello"));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
}

void AccessibleTextTest::editableOnlyWhereTheBoxIs()
{
    TextView editable;
    TextView readOnly;
    readOnly.setReadOnly(true);
    QVERIFY(editableOf(&editable));
    QVERIFY(!editableOf(&readOnly));
    QVERIFY(textOf(&readOnly));
    QVERIFY(QAccessible::queryAccessibleInterface(&readOnly)->state().readOnly);
    QVERIFY(QAccessible::queryAccessibleInterface(&editable)->state().editable);
}

void AccessibleTextTest::editsGoThroughTheBox()
{
    TextView view;
    view.setText(QStringLiteral("one three"));
    int changes = 0;
    connect(&view, &TextView::textChanged, this, [&] { ++changes; });
    QAccessibleEditableTextInterface* edit = editableOf(&view);
    edit->insertText(4, QStringLiteral("two "));
    QCOMPARE(view.text(), QStringLiteral("one two three"));
    edit->replaceText(0, 3, QStringLiteral("1"));
    QCOMPARE(view.text(), QStringLiteral("1 two three"));
    edit->deleteText(1, 5);
    QCOMPARE(view.text(), QStringLiteral("1 three"));
    QCOMPARE(changes, 3);
}

void AccessibleTextTest::prependedLineRaisesItsInsertOnly()
{
    TextView view;
    view.setReadOnly(true);
    view.setText(QStringLiteral("9:15:00 older\r\n"));
    view.setSelStart(3);
    AssistiveRecorder log;
    for (int i = 0; i < 2000; ++i)
        view.prependText(QStringLiteral("9:15:%1 line\r\n").arg(i % 60, 2, 10, QLatin1Char('0')));
    const auto inserts = log.ofType(QAccessible::TextInserted);
    QCOMPARE(int(inserts.size()), 2000);
    for (const auto& e : inserts) {
        // Each event carries its line alone, at the front: never the whole text.
        QCOMPARE(e.position, 0);
        QCOMPARE(e.inserted.size(), qsizetype(14));
    }
    QCOMPARE(inserts.back().inserted, QStringLiteral("9:15:19 line\r\n"));
    // The newest line is the first line the reader finds.
    int s = -1, e = -1;
    QCOMPARE(textOf(&view)->textAtOffset(0, QAccessible::LineBoundary, &s, &e),
             QStringLiteral("9:15:19 line\r\n"));
    // The caret keeps its number: no caret event for a line put in front.
    QVERIFY(log.ofType(QAccessible::TextCaretMoved).empty());

    view.setText(QStringLiteral("new"));
    const auto updates = log.ofType(QAccessible::TextUpdated);
    QCOMPARE(int(updates.size()), 1);
    QCOMPARE(updates[0].inserted, QStringLiteral("new"));
    QCOMPARE(updates[0].removed.size(), qsizetype(15 + 2000 * 14));
}

// Pieces are told one by one; lines given in parts are told line by line,
// their parts joined.
void AccessibleTextTest::piecesInFrontAreToldOneByOne()
{
    for (bool inParts : {false, true}) {
        TextView view;
        view.setText(QStringLiteral("9:15:00 older\r\n"));
        AssistiveRecorder log;
        if (inParts)
            view.prependLines(
                {{u"9:15:02 ", u"reply", u"\r\n"}, {u"9:15:01 ", u"arrival", u"\r\n"}});
        else
            view.prependLines({{u"9:15:02 reply\r\n"}, {u"9:15:01 arrival\r\n"}});
        const auto inserts = log.ofType(QAccessible::TextInserted);
        QCOMPARE(int(inserts.size()), 2);
        // As if each had been put in front by itself, the lower one first.
        QCOMPARE(inserts[0].position, 0);
        QCOMPARE(inserts[0].inserted, QStringLiteral("9:15:01 arrival\r\n"));
        QCOMPARE(inserts[1].position, 0);
        QCOMPARE(inserts[1].inserted, QStringLiteral("9:15:02 reply\r\n"));
        QCOMPARE(view.text(),
                 QStringLiteral("9:15:02 reply\r\n9:15:01 arrival\r\n9:15:00 older\r\n"));
    }
}

void AccessibleTextTest::listenerHearsChangesFromWhenItCame()
{
    TextView view;
    view.prependText(QStringLiteral("line\r\n"));
    view.appendText(QStringLiteral("end"));
    view.setSelStart(2);
    AssistiveRecorder log;
    view.appendText(QStringLiteral("!"));
    QCOMPARE(int(log.seen.size()), 1);  // the insert alone: the caret did not move
    const auto inserts = log.ofType(QAccessible::TextInserted);
    QCOMPARE(int(inserts.size()), 1);
    QCOMPARE(inserts[0].position, 9);
}

void AccessibleTextTest::characterRectAndPointAgree()
{
    QWidget window;
    auto* view = new TextView(&window);
    view->setGeometry(0, 0, 300, 120);
    view->setText(QStringLiteral("first\r\nsecond"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleTextInterface* text = textOf(view);
    const QRect r = text->characterRect(8);  // the "e" of "second"
    QVERIFY(!r.isEmpty());
    QCOMPARE(text->offsetAtPoint(r.center() - QPoint(r.width() / 4, 0)), 8);
    QVERIFY(text->characterRect(0).top() < r.top());
}

void AccessibleTextTest::lineEditReadsAndKeepsItsLimit()
{
    QWidget window;
    TextBox box(QStringLiteral("Text3"), &window, {.centred = true, .maxLength = 3}, &window);
    box.setText(QStringLiteral("12"));
    QWidget* edit = box.widget();
    QAccessibleTextInterface* text = textOf(edit);
    QVERIFY(text);
    QCOMPARE(text->text(0, -1), QStringLiteral("12"));
    QCOMPARE(text->characterCount(), 2);
    static_cast<QLineEdit*>(edit)->setCursorPosition(1);
    QCOMPARE(text->cursorPosition(), 1);
    QVERIFY(!QAccessible::queryAccessibleInterface(edit)->state().multiLine);

    // An edit through the interface is the user's: the limit holds, no line breaks.
    editableOf(edit)->insertText(2, QStringLiteral("345\r\n6"));
    QCOMPARE(box.text(), QStringLiteral("123"));
    editableOf(edit)->replaceText(0, 3, QStringLiteral("9\n8"));
    QCOMPARE(box.text(), QStringLiteral("9"));

    TextBox info(QStringLiteral("txtHost"), &window, {.readOnly = true, .maxLength = 15}, &window);
    QVERIFY(!editableOf(info.widget()));
}

QTEST_MAIN(AccessibleTextTest)
#include "tst_accessible_text.moc"

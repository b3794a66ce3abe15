/*
 * Checks stepping and word lookup on a text store against tables of text, offset and expected
 * result. Each row's string goes through storeOf, which fills the store from both ends, and the
 * function under test then works on that store by offset. Offsets count UTF-16 units, so a CR LF
 * or a surrogate pair is two units long though a step takes it as one. The rows share no state;
 * each builds its own store.
 */
#include "forms/text_cursor.h"

#include <QTest>

using qv::forms::TextStore;
namespace text_cursor = qv::forms::text_cursor;

namespace {

// The text with its first half put in front and the rest added at the end, so
// that the steps also cross the seam between the two halves of the store.
TextStore storeOf(const QString& s)
{
    TextStore store;
    // The cut often lands inside a unit that must stay whole: "ab\r\ncd" has half = 3, so CR ends
    // the front half and LF starts the back one.
    const qsizetype half = s.size() / 2;
    store.append(QStringView(s).mid(half));
    store.prepend(QStringView(s).left(half));
    return store;
}

QString longWord(int n)
{
    return QString(n, QLatin1Char('a'));
}

}  // namespace

// Qt Test runs each slot once per row of the _data slot with the same name, and the names and
// types in QFETCH must match the columns declared there.
class TstTextCursor : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void wordAt_data();
    void wordAt();
};

// step: '>' next, '<' previous, 'R' Ctrl+Right, 'L' Ctrl+Left.
// clang-format off
void TstTextCursor::steps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<char>("step");
    QTest::addColumn<int>("to");

    // Offset 2 is before the CR, 3 between CR and LF, 4 after the LF.
    const QString crlf = QStringLiteral("ab\r\ncd");
    QTest::newRow("next over CR LF")          << crlf << 2 << '>' << 4;
    QTest::newRow("previous over CR LF")      << crlf << 4 << '<' << 2;
    QTest::newRow("next from inside CR LF")   << crlf << 3 << '>' << 4;
    QTest::newRow("lone CR is one step")      << QStringLiteral("a\rb") << 1 << '>' << 2;
    // In this order the two are separate breaks, so the step from 1 stops between them at 2.
    QTest::newRow("LF CR is two steps")       << QStringLiteral("a\n\rb") << 1 << '>' << 2;
    const QString pair = QStringLiteral("x") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("y");
    QTest::newRow("next over a surrogate pair")     << pair << 1 << '>' << 3;
    QTest::newRow("previous over a surrogate pair") << pair << 3 << '<' << 1;
    // With no low surrogate behind it, the high one counts as a single unit; taking two would
    // swallow the y.
    QTest::newRow("lone high surrogate")      << QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y")
                                              << 1 << '>' << 2;
    QTest::newRow("next at the end")          << crlf << 6 << '>' << 6;
    QTest::newRow("previous at the start")    << crlf << 0 << '<' << 0;
    QTest::newRow("empty text")               << QString() << 0 << '>' << 0;
    // Moving right passes the word and the blanks behind it: 0 to 3, then on to 5.
    QTest::newRow("word right to next word")  << QStringLiteral("foo  bar") << 0 << 'R' << 5;
    QTest::newRow("word right from blanks")   << QStringLiteral("foo  bar") << 3 << 'R' << 5;
    // A break stops the move, so the next word takes two: 0 to 3, then 3 to 5.
    QTest::newRow("word right stops at break") << QStringLiteral("foo\r\nbar") << 0 << 'R' << 3;
    QTest::newRow("word right over the break") << QStringLiteral("foo\r\nbar") << 3 << 'R' << 5;
    QTest::newRow("word left to word start")  << QStringLiteral("foo  bar") << 7 << 'L' << 5;
    QTest::newRow("word left over blanks")    << QStringLiteral("foo  bar") << 5 << 'L' << 0;
    QTest::newRow("word left over the break") << QStringLiteral("foo\r\nbar") << 5 << 'L' << 3;
    QTest::newRow("signs are a word of their own") << QStringLiteral("a/047b") << 0 << 'R' << 1;
    // 4096 and 4097 lie on either side of the length at which tst_text_pieces.cpp expects a second
    // piece; 0 gives a blank line.
    for (int n : {0, 4096, 4097, 10000}) {
        const QString line = longWord(n) + QStringLiteral("\r\nb");
        const QByteArray name = QByteArray::number(n) + "-character line: ";
        // A blank line has no word to stop behind, so the move crosses its CR LF and ends at 2.
        QTest::newRow(name + "word right to its end")   << line << 0 << 'R' << n + (n == 0 ? 2 : 0);
        QTest::newRow(name + "next over its break")     << line << n << '>' << n + 2;
        QTest::newRow(name + "previous over its break") << line << n + 2 << '<' << n;
        QTest::newRow(name + "word left to its start")  << line << n << 'L' << 0;
    }
}
// clang-format on

void TstTextCursor::steps()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(char, step);
    QFETCH(int, to);
    const TextStore store = storeOf(text);
    QCOMPARE(store.text(), text);
    // A step letter the switch doesn't know leaves -1, which no row expects, so the row fails.
    qsizetype got = -1;
    switch (step) {
    case '>':
        got = text_cursor::next(store, from);
        break;
    case '<':
        got = text_cursor::previous(store, from);
        break;
    case 'R':
        got = text_cursor::wordEdge(store, from, 1);
        break;
    case 'L':
        got = text_cursor::wordEdge(store, from, -1);
        break;
    }
    QCOMPARE(got, qsizetype(to));
}

// clang-format off
void TstTextCursor::wordAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("inside a word")       << QStringLiteral("one two three") << 5 << 4 << 7;
    // At a break the word before it is taken: offset 3 gives 0 to 3.
    QTest::newRow("at a line's end")     << QStringLiteral("one\r\ntwo") << 3 << 0 << 3;
    QTest::newRow("run of blanks")       << QStringLiteral("a   b") << 2 << 1 << 4;
    // Offset 3 lies between the two breaks, so the range is empty.
    QTest::newRow("blank line")          << QStringLiteral("a\r\n\r\nb") << 3 << 3 << 3;
    QTest::newRow("empty text")          << QString() << 0 << 0 << 0;
    // The store's seam is at 5001, just after this offset, so the word must be followed across it.
    QTest::newRow("10,000-character word") << longWord(10000) + QStringLiteral(" x") << 5000 << 0 << 10000;
}
// clang-format on

void TstTextCursor::wordAt()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(int, start);
    QFETCH(int, end);
    const text_cursor::Range r = text_cursor::wordAt(storeOf(text), pos);
    QCOMPARE(r.start, qsizetype(start));
    QCOMPARE(r.end, qsizetype(end));
}

QTEST_APPLESS_MAIN(TstTextCursor)
#include "tst_text_cursor.moc"

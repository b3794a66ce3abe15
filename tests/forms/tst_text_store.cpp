#include "common/pages.h"
#include "forms/text_store.h"
#include "tests/support/line_starts.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using qv::PageBudget;
using qv::forms::CharChunks;
using qv::forms::TextStore;

namespace {

QString latin1Run(qsizetype n, int seed)
{
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(char16_t((i * 7 + seed) % 256));
    return s;
}

// Puts the piece in front in parts, as log lines are given: cut at a third
// and at two thirds, in two groups, with an empty part among them.
qsizetype prependInParts(TextStore& store, QStringView piece)
{
    const qsizetype a = piece.size() / 3;
    const qsizetype b = 2 * piece.size() / 3;
    return store.prepend({{piece.left(a), QStringView()}, {piece.mid(a, b - a), piece.mid(b)}});
}

// The whole program's page budget set to nothing for a test: every full page
// goes out to the spill file as soon as it can, and is read back when used.
struct NoBudget {
    NoBudget() { PageBudget::instance().setLimit(0); }
    ~NoBudget() { PageBudget::instance().setLimit(PageBudget::kDefaultLimit); }
};

// The same with the middle and last parts as Latin-1 (bytes), the first as
// UTF-16: a log line of received bytes among texts.
qsizetype prependInMixedParts(TextStore& store, QStringView piece)
{
    const QByteArray bytes = piece.toLatin1();
    const qsizetype a = piece.size() / 3;
    const qsizetype b = 2 * piece.size() / 3;
    const QByteArrayView v(bytes);
    return store.prepend({{piece.left(a), QLatin1StringView(v.sliced(a, b - a))},
                          {QLatin1StringView(v.sliced(b)), QLatin1StringView()}});
}

}  // namespace

class TstTextStore : public QObject {
    Q_OBJECT

private slots:
    void keepsTextExactly_data();
    void keepsTextExactly();
    void findsEveryLineBreak_data();
    void findsEveryLineBreak();
    void characterAbove255AnywhereInAPieceInFront();
    void keepsTextExactlyWhenSpilled_data() { keepsTextExactly_data(); }
    void keepsTextExactlyWhenSpilled();
    void readsAnyPartWhileItGrowsSpilled();
    void spillsWithinTheBudget();
    void fullDiskGivesUpTheOldestText_data();
    void fullDiskGivesUpTheOldestText();

private:
    void checkKeepsTextExactly();
};

// Each step: '<' puts the piece in front, '>' adds it at the end; '[' and ']'
// do the same with the piece as Latin-1 (one byte a character); '{' puts it
// in front in parts (prependInParts), '}' in parts some of which are
// Latin-1 (prependInMixedParts). The pieces
// cross chunk borders (64 Ki characters), and characters of 256 and above come
// at the start, in the middle and at the end of a chunk.
// clang-format off
void TstTextStore::keepsTextExactly_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("maxBytesPerChar");

    // Big enough that the last, partly filled chunk of each end adds little.
    const qsizetype chunk = CharChunks::kChunk;
    const qsizetype many = 16 * chunk;
    const QString wide = QStringLiteral("\u20ac");              // euro sign: not a byte
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00);  // one emoji
    QTest::newRow("bytes only, at the end")
        << QStringList{">" + latin1Run(many + 17, 1)} << 1.15;
    QTest::newRow("bytes only, in front and at the end")
        << QStringList{"<" + latin1Run(chunk + 1, 2), "<" + latin1Run(many, 3), ">" + latin1Run(many, 3)}
        << 1.15;
    QTest::newRow("one wide character in the middle of a chunk")
        << QStringList{">" + latin1Run(chunk + 100, 4) + wide + latin1Run(many, 5)} << 1.3;
    QTest::newRow("wide character last of a chunk, then bytes")
        << QStringList{">" + latin1Run(chunk - 1, 6), ">" + wide, ">" + latin1Run(many, 7)} << 1.2;
    QTest::newRow("surrogate pair across a chunk border")
        << QStringList{">" + latin1Run(chunk - 1, 8), ">" + pair + latin1Run(many, 9)} << 1.3;
    QTest::newRow("wide in front, bytes behind")
        << QStringList{"<" + wide + latin1Run(chunk, 10), ">" + latin1Run(many, 11)} << 1.3;
    QTest::newRow("wide only")
        << QStringList{">" + QString(many, QChar(0x3042))} << 2.15;
    QTest::newRow("Latin-1 behind wide, in the same chunk")
        << QStringList{">" + wide + latin1Run(100, 14), "]" + latin1Run(many, 15)} << 1.3;
    QTest::newRow("Latin-1 in front and at the end")
        << QStringList{"[" + latin1Run(many, 16), "]" + latin1Run(chunk + 3, 17)} << 1.15;
    // Small texts: only exactness is checked.
    QTest::newRow("CR as Latin-1, LF as UTF-16, across the seam")
        << QStringList{"]a\r", "<b\n", ">\nc", "[\r"} << 1e9;
    QTest::newRow("every byte value, then CR LF joined across the seam")
        << QStringList{">" + latin1Run(512, 12) + "\r", "<" + latin1Run(300, 13), ">\n"} << 1e9;
    QTest::newRow("empty pieces") << QStringList{">", "<", ">x", "{"} << 1e9;
    // Parts are written straight into the last chunk when they fit in it.
    QTest::newRow("parts in front, the first chunk growing for them")
        << QStringList{"{" + latin1Run(40, 18), "{" + latin1Run(300, 19), "{" + latin1Run(5000, 20)} << 1e9;
    QTest::newRow("parts in front across a chunk border, then in the next chunk")
        << QStringList{"<" + latin1Run(chunk - 40, 21), "{" + latin1Run(100, 22), "{" + latin1Run(30, 23)}
        << 1e9;
    QTest::newRow("parts in front of a full chunk")
        << QStringList{"<" + latin1Run(chunk, 24), "{" + latin1Run(90, 25)} << 1e9;
    QTest::newRow("a wide character among the parts, then parts in the wide chunk")
        << QStringList{"{" + latin1Run(50, 26) + wide + latin1Run(20, 27), "{" + latin1Run(40, 28), "[" + latin1Run(9, 29)}
        << 1e9;
    QTest::newRow("Latin-1 parts among UTF-16 ones, wide first")
        << QStringList{"}" + latin1Run(30, 32), "{" + wide + latin1Run(60, 33), "}" + latin1Run(40, 34)} << 1e9;
    QTest::newRow("Latin-1 parts across a chunk border")
        << QStringList{"<" + latin1Run(chunk - 40, 35), "}" + latin1Run(100, 36), "}" + latin1Run(many, 37)}
        << 1.2;
    QTest::newRow("parts in front, more than a chunk")
        << QStringList{"{" + latin1Run(chunk + 5, 30), "{" + latin1Run(many, 31)} << 1.2;
}
// clang-format on

void TstTextStore::keepsTextExactly()
{
    checkKeepsTextExactly();
}

void TstTextStore::keepsTextExactlyWhenSpilled()
{
    const NoBudget spilling;
    checkKeepsTextExactly();
    QVERIFY(PageBudget::instance().resident() <= 8 * std::size_t(CharChunks::kChunk));
}

void TstTextStore::checkKeepsTextExactly()
{
    QFETCH(QStringList, steps);
    QFETCH(double, maxBytesPerChar);
    TextStore store;
    QString expected;
    for (const QString& step : steps) {
        const QStringView piece = QStringView(step).mid(1);
        const QByteArray bytes = piece.toLatin1();
        const QChar how = step.front();
        if (how == u'<')
            store.prepend(piece);
        else if (how == u'{')
            prependInParts(store, piece);
        else if (how == u'}')
            prependInMixedParts(store, piece);
        else if (how == u'>')
            store.append(piece);
        else if (how == u'[')
            store.prepend(QLatin1StringView(bytes));
        else
            store.append(QLatin1StringView(bytes));
        if (how == u'<' || how == u'[' || how == u'{' || how == u'}')
            expected.prepend(piece);
        else
            expected.append(piece);
    }
    QCOMPARE(store.length(), expected.size());
    QVERIFY(store.text() == expected);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QCOMPARE(store.lineCount(), expected.split(lineBreak).size());
    for (qsizetype i = 0; i < expected.size(); i += 4099)
        QCOMPARE(store.at(i), expected.at(i));
    QCOMPARE(store.mid(expected.size() / 3, 70000), expected.mid(expected.size() / 3, 70000));
    const double perChar = double(store.bytes()) / double(std::max<qsizetype>(1, expected.size()));
    QVERIFY2(perChar <= maxBytesPerChar, QByteArray::number(perChar));
}

// Pieces of random bytes thick with CR and LF, of every length around a
// machine word, put in front or added at the end: every line's start and end
// against a plain split of the whole text.
void TstTextStore::findsEveryLineBreak_data()
{
    // Per piece, in turn: '<' '>' as UTF-16, '[' ']' as Latin-1, '{' in front in parts,
    // '}' in front in parts some of which are Latin-1.
    QTest::addColumn<QString>("how");
    QTest::newRow("Latin-1 in front") << QStringLiteral("[");
    QTest::newRow("Latin-1 at the end") << QStringLiteral("]");
    QTest::newRow("UTF-16 in front") << QStringLiteral("<");
    QTest::newRow("in parts in front") << QStringLiteral("{");
    QTest::newRow("in Latin-1 and UTF-16 parts in front") << QStringLiteral("}");
    QTest::newRow("both ends, all kinds") << QStringLiteral("[<]>[]{>}{<");
}

void TstTextStore::findsEveryLineBreak()
{
    QFETCH(QString, how);
    std::mt19937 random(99);
    TextStore store;
    QString expected;
    for (int n = 0; n < 300; ++n) {
        const qsizetype length = n % 40;
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& c : bytes) {
            const unsigned r = random() % 64;
            c = r == 0 ? '\r' : r == 1 ? '\n' : char(random() % 256);
        }
        const QString piece = QString::fromLatin1(bytes);
        const QChar step = how[n % how.size()];
        if (step == u'[')
            store.prepend(QLatin1StringView(bytes));
        else if (step == u'<')
            store.prepend(QStringView(piece));
        else if (step == u'{')
            prependInParts(store, piece);
        else if (step == u'}')
            prependInMixedParts(store, piece);
        else if (step == u']')
            store.append(QLatin1StringView(bytes));
        else
            store.append(QStringView(piece));
        expected = step == u']' || step == u'>' ? expected + piece : piece + expected;
    }
    QVERIFY(store.text() == expected);
    qsizetype start = 0;
    qsizetype line = 0;
    for (qsizetype i = 0; i <= expected.size(); ++i) {
        const bool cr = i < expected.size() && expected[i] == u'\r';
        const bool lf = i < expected.size() && expected[i] == u'\n';
        if (!cr && !lf && i < expected.size())
            continue;
        QCOMPARE(store.lineStart(line), start);
        QCOMPARE(store.lineEnd(line), i);
        if (cr && i + 1 < expected.size() && expected[i + 1] == u'\n')
            ++i;
        start = i + 1;
        ++line;
    }
    QCOMPARE(store.lineCount(), line);
}

// Pieces put in front are read eight characters at a time, parts eight or
// four at a time: one character of 256 or above, at any place of a piece
// of any length up to three such groups, still comes out as it went in, line
// breaks included; so it does given in parts cut anywhere.
void TstTextStore::characterAbove255AnywhereInAPieceInFront()
{
    for (qsizetype length = 1; length <= 40; ++length) {
        for (qsizetype at = 0; at < length; ++at) {
            QString piece(length, u'x');
            piece[length - 1] = u'\n';
            piece[at] = QChar(0x20AC);
            const QString expected = piece + QStringLiteral("old\r\n");
            const qsizetype lines = at == length - 1 ? 2 : 3;
            TextStore store;
            store.setText(u"old\r\n");
            store.prepend(QStringView(piece));
            QCOMPARE(store.text(), expected);
            QCOMPARE(store.lineCount(), lines);
            for (qsizetype cut = 0; cut <= length; ++cut) {
                TextStore inParts;
                inParts.setText(u"old\r\n");
                const QStringView whole(piece);
                // lines gained
                QCOMPARE(inParts.prepend({{whole.left(cut), whole.mid(cut)}}), lines - 2);
                QCOMPARE(inParts.text(), expected);
                QCOMPARE(inParts.lineCount(), lines);
            }
        }
    }
}

// Every full page out in the spill file: a text that grows at both ends, in
// pieces of every kind, wide characters among them, and lines enough that
// their starts fill several pages too; any range, any line start and end,
// and the line of any position read back while it grows, against the plain
// text.
void TstTextStore::readsAnyPartWhileItGrowsSpilled()
{
    const NoBudget spilling;
    std::mt19937 random(7);
    TextStore store;
    QString expected;
    const auto pick = [&](qsizetype n) {
        return qsizetype(random() % quint64(std::max<qsizetype>(1, n)));
    };
    for (int step = 0; step < 2400; ++step) {
        QString piece(pick(700) + 1, Qt::Uninitialized);
        for (QChar& c : piece) {
            const unsigned r = random() % 32;
            c = r < 3                     ? QChar(u'\n')
                : r == 3                  ? QChar(u'\r')
                : r == 4 && step % 7 == 0 ? QChar(0x20AC)
                                          : QChar(u'a' + r);
        }
        const QByteArray bytes = piece.toLatin1();
        switch (step % 5) {
        case 0:
            store.prepend(QStringView(piece));
            break;
        case 1:
            prependInParts(store, piece);
            break;
        case 2:
            store.append(QStringView(piece));
            break;
        case 3:
            piece = QString::fromLatin1(bytes);
            store.prepend(QLatin1StringView(bytes));
            break;
        default:
            piece = QString::fromLatin1(bytes);
            store.append(QLatin1StringView(bytes));
            break;
        }
        expected = step % 5 == 2 || step % 5 == 4 ? expected + piece : piece + expected;
        if (step % 200 != 199)
            continue;
        QCOMPARE(store.length(), expected.size());
        const std::vector<qsizetype> starts = qv::test::lineStartsOf(expected);
        QCOMPARE(store.lineCount(), qsizetype(starts.size()));
        for (int k = 0; k < 40; ++k) {
            const qsizetype from = pick(expected.size());
            const qsizetype length = pick(3 * CharChunks::kChunk);
            QVERIFY(store.mid(from, length) == expected.mid(from, length));
            const qsizetype line = pick(qsizetype(starts.size()));
            QCOMPARE(store.lineStart(line), starts[std::size_t(line)]);
            const qsizetype pos = pick(expected.size());
            const qsizetype of =
                std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1;
            QCOMPARE(store.lineOf(pos), qsizetype(of));
            QCOMPARE(store.at(pos), expected.at(pos));
        }
    }
    QVERIFY(store.text() == expected);
    QVERIFY(store.lineCount() > 4 * (1 << 14));  // line starts on several pages
}

// A big log under a small budget keeps within it, its text on disk
// compressed to a fraction of its size, and reads back whole.
void TstTextStore::spillsWithinTheBudget()
{
    PageBudget& budget = PageBudget::instance();
    budget.setLimit(std::size_t(1) << 20);
    const QString line = QStringLiteral("12:00:01 Received from 127.0.0.1:40000: ping 0001\r\n");
    TextStore store;
    for (int i = 0; i < 200000; ++i)
        store.prepend({{line}});
    QVERIFY2(budget.resident() <= (std::size_t(1) << 20),
             QByteArray::number(qulonglong(budget.resident())));
    QVERIFY(store.bytes() < (std::size_t(2) << 20));
    const double perByte = double(budget.spilled()) / double(store.length());
    QVERIFY2(perByte > 0 && perByte <= 0.2, QByteArray::number(perByte));
    QVERIFY(store.text() == line.repeated(200000));
    QCOMPARE(store.lineCount(), 200001);
    budget.setLimit(PageBudget::kDefaultLimit);
    store.clear();
    QCOMPARE(budget.spilled(), 0);
    QVERIFY(!budget.fileOpen());
}

void TstTextStore::fullDiskGivesUpTheOldestText_data()
{
    QTest::addColumn<bool>("inFront");
    QTest::newRow("a log: lines put in front") << true;
    QTest::newRow("received data: added at the end") << false;
}

// A spill file that takes no more than a few pages (a full disk): the store
// keeps within its budget by giving up its oldest text a chunk at a time,
// and what it keeps is the newest text exactly, its lines with it; once the
// disk has room again, nothing more goes.
void TstTextStore::fullDiskGivesUpTheOldestText()
{
    QFETCH(bool, inFront);
    PageBudget& budget = PageBudget::instance();
    QTemporaryDir folder;
    budget.setFolder(folder.path());
    const std::size_t limit = 8 * std::size_t(CharChunks::kChunk);
    budget.setLimit(limit);
    budget.setDiskLimit(16 * 1024);
    const quint64 spells = budget.failingSpells();
    std::mt19937 random(3);
    TextStore store;
    QString model;
    qsizetype given = 0;
    for (int i = 0; i < 40000; ++i) {
        QString line = QString::number(random()) + QStringLiteral(" received, CRC ") +
                       QString::number(random(), 16) + QStringLiteral("\r\n");
        if (i % 100 == 0)
            line.prepend(QChar(0x20AC));
        if (inFront) {
            store.prepend({{line}});
            model.prepend(line);
        } else {
            store.append(QStringView(line));
            model.append(line);
        }
        const TextStore::Shed shed = store.shedOldest();
        given += shed.fromStart + shed.fromEnd;
        QCOMPARE(inFront ? shed.fromStart : shed.fromEnd, 0);
    }
    QVERIFY(given > 0);
    QCOMPARE(budget.failingSpells(), spells + 1);
    QVERIFY2(budget.resident() <= limit + 2 * std::size_t(CharChunks::kChunk),
             QByteArray::number(qulonglong(budget.resident())));
    const QString kept = inFront ? model.left(model.size() - given) : model.mid(given);
    QCOMPARE(store.length(), kept.size());
    QVERIFY(store.text() == kept);
    const std::vector<qsizetype> starts = qv::test::lineStartsOf(kept);
    QCOMPARE(store.lineCount(), qsizetype(starts.size()));
    for (std::size_t k = 0; k < starts.size(); k += 97)
        QCOMPARE(store.lineStart(qsizetype(k)), starts[k]);
    // Near both ends too, where the line starts given up were.
    for (qsizetype pos : {qsizetype(0), qsizetype(1), qsizetype(40), kept.size() / 2,
                          kept.size() - 40, kept.size()}) {
        QCOMPARE(store.lineOf(pos), qsizetype(std::upper_bound(starts.begin(), starts.end(), pos) -
                                              starts.begin() - 1));
    }

    // Room again: the store grows past its old length and gives up nothing.
    budget.setDiskLimit(-1);
    for (int i = 0; i < 20000; ++i) {
        if (inFront)
            store.prepend({{QStringView(u"12:00:00 more\r\n")}});
        else
            store.append(QStringView(u"12:00:00 more\r\n"));
        const TextStore::Shed shed = store.shedOldest();
        QCOMPARE(shed.fromStart + shed.fromEnd, 0);
    }
    QCOMPARE(store.length(), kept.size() + 20000 * 15);
    budget.setLimit(PageBudget::kDefaultLimit);
    budget.setFolder(QDir::tempPath());
}

QTEST_APPLESS_MAIN(TstTextStore)
#include "tst_text_store.moc"

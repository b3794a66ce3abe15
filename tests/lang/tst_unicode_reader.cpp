/*
 * Checks the line reader for UTF-16 text: OpenUnicode opens a file into a handle and returns a
 * status string, and LineInputUnicode then takes one line at a time from that handle. The tests
 * write exact bytes to a temporary folder, so that marks, odd lengths and line ends are under
 * their control. Reading from a handle that is exhausted, closed or was not opened successfully
 * gives empty strings instead of an error, so callers tell the end by atEnd().
 */
#include "lang/unicode_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::lang;

namespace {

// Puts the low byte first and adds no byte-order mark; tests that want a valid file prepend kMark.
// "A" becomes the bytes 41 00.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

const QByteArray kMark("\xFF\xFE", 2);

}  // namespace

class TestUnicodeReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Stops the whole run if the file cannot be written, since a later mismatch would then say
    // nothing about the reader. A short write counts as a failure too.
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    int m_files = 0;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The status is "OK" for the mark FF FE; otherwise it is the first two bytes as a decimal
    // number, low byte first. For EF BB that is 0xBB * 256 + 0xEF = 47872 + 239 = 48111.
    void status_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("status");
        QTest::newRow("UTF-16 LE mark") << (kMark + utf16le("A")) << "OK";
        QTest::newRow("only the mark") << kMark << "OK";
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFhello") << "48111";
        // The length is given because the third byte is zero and would otherwise end the array.
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\x00\x41", 4) << "65534";
        QTest::newRow("8-bit text") << QByteArray("12\r\n") << "12849";
        QTest::newRow("empty file") << QByteArray() << "0";
        QTest::newRow("one byte, the second counts as 0") << QByteArray("\xFF") << "255";
    }
    void status()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        UnicodeFile file;
        QCOMPARE(OpenUnicode(write(bytes), file), status);
        file.close();
    }

    // A missing file has the same status as an empty one, and opening it for reading must not
    // leave a new file behind.
    void missingFileIsEmptyAndNotCreated()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.IAU"));
        UnicodeFile file;
        QCOMPARE(OpenUnicode(path, file), QStringLiteral("0"));
        QVERIFY(file.atEnd());
        QCOMPARE(LineInputUnicode(file), QString());
        file.close();
        QVERIFY(!QFile::exists(path));
    }

    void directoryIsNotAFile()
    {
        UnicodeFile file;
        QCOMPARE(OpenUnicode(m_dir.path(), file), QStringLiteral("0"));
        QCOMPARE(LineInputUnicode(file), QString());
    }

    // Bytes after the mark, and the lines they must read as; after them every
    // further read is empty.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing after the mark") << QByteArray() << QStringList{};
        QTest::newRow("CR LF, last line without LF") << utf16le("A\r\nB") << QStringList{"A", "B"};
        QTest::newRow("LF alone") << utf16le("A\nB\n") << QStringList{"A", "B"};
        // Only LF ends a line, and a CR is removed wherever it stands: "A\rB" reads as "AB", and
        // "\rC\r" at the end of the file reads as "C".
        QTest::newRow("CR inside a line is dropped")
            << utf16le("A\rB\n\rC\r") << QStringList{"AB", "C"};
        QTest::newRow("empty lines") << utf16le("\n\r\nX") << QStringList{"", "", "X"};
        // The literals are split before "b" because it is a hex digit and would be read as part of
        // the escape \x80.
        QTest::newRow("surrogate pair passes through")
            << utf16le(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                         "b\n"))
            << QStringList{QString::fromUtf8("a\xF0\x9F\x98\x80"
                                             "b")};
        QTest::newRow("non-ASCII and a NUL code unit")
            << utf16le(QString::fromUtf8("Par\xC3\xA1metros\n") + QChar(0) + QChar(0xFEFF))
            << QStringList{QString::fromUtf8("Par\xC3\xA1metros"),
                           QString(QChar(0)) + QChar(0xFEFF)};
        // A single byte cannot form a code unit. After a line end it must not produce an extra
        // line either, as the next row checks.
        QTest::newRow("odd trailing byte is dropped") << (utf16le("AB") + 'C') << QStringList{"AB"};
        QTest::newRow("odd byte after a line end") << (utf16le("A\n") + 'C') << QStringList{"A"};

        // Longer than one read chunk of the reader, so lines straddle its buffer.
        const QString longLine(50000, QChar(u'x'));
        QTest::newRow("lines across the read buffer")
            << utf16le(longLine + "\r\n" + longLine + "y\r\nz")
            << QStringList{longLine, longLine + "y", "z"};
    }
    void lines()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        UnicodeFile file;
        QCOMPARE(OpenUnicode(write(kMark + body), file), QStringLiteral("OK"));
        for (const QString& expected : lines) {
            // atEnd() must be false before each expected line, even an empty one, and true right
            // after the last. A final LF therefore adds no empty line.
            QVERIFY(!file.atEnd());
            QCOMPARE(LineInputUnicode(file), expected);
        }
        QVERIFY(file.atEnd());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(LineInputUnicode(file), QString());
        file.close();
        QCOMPARE(LineInputUnicode(file), QString());
    }

    // A handle can be used again for another file.
    void reopenStartsAfresh()
    {
        // The first file is left open with "rest" unread. The second open must discard both the
        // buffered text and the old position.
        UnicodeFile file;
        QCOMPARE(OpenUnicode(write(kMark + utf16le("first\nrest")), file), QStringLiteral("OK"));
        QCOMPARE(LineInputUnicode(file), QStringLiteral("first"));
        QCOMPARE(OpenUnicode(write(kMark + utf16le("second")), file), QStringLiteral("OK"));
        QCOMPARE(LineInputUnicode(file), QStringLiteral("second"));
        QVERIFY(file.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestUnicodeReader)
#include "tst_unicode_reader.moc"

#include "lang/lang_table.h"
#include "tests/support/lang_file_writer.h"
#include "tests/support/system.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::lang;
using qv::test::numberedLanguageSource;
using qv::test::writeUtf16Le;

namespace {

const QString kIncorrect = QStringLiteral("QXLANG.IAU Incorrecto\n\n");

QString errorOf(const std::variant<Language, LoadError>& result)
{
    if (const auto* error = std::get_if<LoadError>(&result))
        return error->message;
    return QStringLiteral("<loaded>");
}

// "from\nEND\n" ... "to\nEND\n": empty blocks.
QString emptyBlocks(int from, int to)
{
    QString text;
    for (int block = from; block <= to; ++block)
        text += QString::number(block) + QStringLiteral("\nEND\n");
    return text;
}

// A file with English (2) current, empty blocks except block 72, whose number
// line, body (the lines between it and its end line, each ended by LF) and end
// line are given.
QString withBlock72(const QString& body, const QString& numberLine = QStringLiteral("72"),
                    const QString& endLine = QStringLiteral("END"))
{
    return QStringLiteral("2\n74\n44\n2\n") + emptyBlocks(0, 71) + numberLine + u'\n' + body +
           endLine + u'\n' + emptyBlocks(73, 74);
}

}  // namespace

// Loads `path` into `lang`, failing the test with the loader's message if it cannot.
#define LOAD_LANGUAGE(lang, path)                                                                  \
    const auto lang##Result = InitIdioma(path);                                                    \
    QVERIFY2(std::holds_alternative<Language>(lang##Result), qPrintable(errorOf(lang##Result)));   \
    const Language& lang = std::get<Language>(lang##Result)

class TestLangLoader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString write(const QString& text, bool withBom = true)
    {
        const QString path = m_dir.filePath(QStringLiteral("QXLang%1.IAU").arg(++m_files));
        writeUtf16Le(path, text, withBom);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("languages");
        QTest::addColumn<int>("current");
        QTest::newRow("two languages, English") << numberedLanguageSource(2, 2) << 2 << 2;
        QTest::newRow("three languages, first") << numberedLanguageSource(3, 1) << 3 << 1;
        QString crlf = numberedLanguageSource(2, 1);
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        QTest::newRow("CR LF line ends") << crlf << 2 << 1;
        // A huge declared table must load without allocating its cube.
        QString huge = numberedLanguageSource(2, 2);
        huge.replace(QStringLiteral("2\n74\n44\n2\n"), QStringLiteral("2\n74\n32767\n2\n"));
        QTest::newRow("MaxEntry 32767") << huge << 2 << 2;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, languages);
        QFETCH(int, current);
        LOAD_LANGUAGE(lang, write(text));
        QCOMPARE(lang.index, current);
        QCOMPARE(lang.table.maxBlock(), 74);
        QCOMPARE(lang.table.languages(), languages);

        const auto expected = [](int block, int entry, int language) {
            return QStringLiteral("%1/%2/%3")
                .arg(block)
                .arg(entry, 2, 10, QChar(u'0'))
                .arg(language);
        };
        QCOMPARE(lang.text(72, 0), expected(72, 0, current));
        QCOMPARE(lang.text(72, 44), expected(72, 44, current));
        QCOMPARE(lang.text(73, 24), expected(73, 24, current));
        QCOMPARE(lang.text(74, 16), expected(74, 16, current));
        for (int language = 1; language <= languages; ++language)
            QCOMPARE(lang.table.at(73, 7, language), expected(73, 7, language));
        // Entries past a block's last group, empty blocks, language 0, out of bounds.
        QCOMPARE(lang.text(73, 25), QString());
        QCOMPARE(lang.text(0, 0), QString());
        QCOMPARE(lang.table.at(72, 1, 0), QString());
        QCOMPARE(lang.table.at(75, 0, 1), QString());
        QCOMPARE(lang.table.at(72, -1, 1), QString());
        QCOMPARE(lang.table.at(72, 1, languages + 1), QString());
    }

    // Block 72 bodies and the texts they give for entries 0 and 1 (languages 1, 2).
    void groups_data()
    {
        QTest::addColumn<QString>("numberLine");
        QTest::addColumn<QString>("endLine");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("entry0");
        QTest::addColumn<QStringList>("entry1");
        const QString two = QStringLiteral("000QX001Uno\n000QX002One\n001QX001Dos\n001QX002Two\n");
        QTest::newRow("plain") << "72"
                               << "END" << two << QStringList{"Uno", "One"}
                               << QStringList{"Dos", "Two"};
        QTest::newRow("leading zero")
            << "072"
            << "END" << two << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("number then other text")
            << "72abc"
            << "END" << two << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("untagged group takes no number")
            << "72"
            << "END" << QStringLiteral("000QY001skip\n000QX002also skipped\n") + two
            << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("lower-case tag is no tag")
            << "72"
            << "END" << QStringLiteral("000qx001skip\n000QX002skip\n") + two
            << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("only the first line carries the tag")
            << "72"
            << "END" << QStringLiteral("xxxQXxxxUno\nabcdefghOne\n") << QStringList{"Uno", "One"}
            << QStringList{"", ""};
        QTest::newRow("short lines give empty text")
            << "72"
            << "END" << QStringLiteral("000QX001\n000QX002One\n001QX001Dos\n001QX\n")
            << QStringList{"", "One"} << QStringList{"Dos", ""};
        QTest::newRow("text keeps blanks and the ninth character on")
            << "72"
            << "END" << QStringLiteral("000QX001 a \n000QX002END\n") << QStringList{" a ", "END"}
            << QStringList{"", ""};
        // "end" starts an untagged group, whose second line it swallows.
        QTest::newRow("ENDE ends the block")
            << "72"
            << "ENDE" << two << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("END OF BLOCK ends the block")
            << "72"
            << "END OF BLOCK" << two << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("lower-case end is a group line")
            << "72"
            << "END" << QStringLiteral("end\n000QX001swallowed\n") + two
            << QStringList{"Uno", "One"} << QStringList{"Dos", "Two"};
        QTest::newRow("END on a second line is text")
            << "72"
            << "END" << QStringLiteral("000QX001Uno\nEND\n001QX001Dos\n001QX002Two\n")
            << QStringList{"Uno", ""} << QStringList{"Dos", "Two"};
    }
    void groups()
    {
        QFETCH(QString, numberLine);
        QFETCH(QString, endLine);
        QFETCH(QString, body);
        QFETCH(QStringList, entry0);
        QFETCH(QStringList, entry1);
        LOAD_LANGUAGE(lang, write(withBlock72(body, numberLine, endLine)));
        QCOMPARE((QStringList{lang.table.at(72, 0, 1), lang.table.at(72, 0, 2)}), entry0);
        QCOMPARE((QStringList{lang.table.at(72, 1, 1), lang.table.at(72, 1, 2)}), entry1);
        QCOMPARE(lang.table.at(72, 2, 1), QString());
    }

    void languageZeroIsEmpty()
    {
        LOAD_LANGUAGE(lang, write(numberedLanguageSource(2, 0)));
        QCOMPARE(lang.index, qint16(0));
        QCOMPARE(lang.text(72, 0), QString());
        QCOMPARE(lang.text(74, 16), QString());
        QCOMPARE(lang.table.at(72, 0, 1), QStringLiteral("72/00/1"));
    }

    void restAfterLastBlockIsNotRead()
    {
        const QString text =
            numberedLanguageSource() + QStringLiteral("75\ngarbage\n") + QChar(0xD800);
        LOAD_LANGUAGE(lang, write(text));
        QCOMPARE(lang.text(74, 15), QStringLiteral("74/15/2"));
    }

    void notUnicode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("IAu/QXLang.IAU"));
        QTest::newRow("no byte-order mark") << write(numberedLanguageSource(), false);
        const QString utf8 = m_dir.filePath(QStringLiteral("utf8.IAU"));
        QFile file(utf8);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF"
                   "2\n74\n44\n2\n");
        file.close();
        QTest::newRow("UTF-8") << utf8;
        // Neither answers an open or a read on its own: refused unopened.
        QTest::newRow("folder") << m_dir.path();
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.IAU"));
        if (qv::test::makeFifo(fifo))
            QTest::newRow("FIFO") << fifo;
    }
    void notUnicode()
    {
        QFETCH(QString, path);
        QCOMPARE(errorOf(InitIdioma(path)), path + QStringLiteral(" must be Unicode"));
    }

    void blockNumberMismatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("72.5 is not 72") << withBlock72(QString(), QStringLiteral("72.5"))
                                        << kIncorrect + QStringLiteral("72 <> 72.5");
        QTest::newRow("line kept exactly as read")
            << withBlock72(QString(), QStringLiteral(" 71 x\t"))
            << kIncorrect + QStringLiteral("72 <>  71 x\t");
        QTest::newRow("file ends after block 5")
            << QStringLiteral("2\n74\n44\n2\n") + emptyBlocks(0, 5)
            << kIncorrect + QStringLiteral("6 <> ");
        QTest::newRow("block missing")
            << QStringLiteral("2\n74\n44\n2\n") + emptyBlocks(0, 2) + emptyBlocks(4, 74)
            << kIncorrect + QStringLiteral("3 <> 4");
    }
    void blockNumberMismatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(errorOf(InitIdioma(write(text))), message);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString body = emptyBlocks(0, 74);
        QTest::newRow("only the mark")
            << QString()
            << kIncorrect + "header line 1 (current language): missing, the file ends before it";
        QTest::newRow("header cut short")
            << QStringLiteral("2\n74\n")
            << kIncorrect + "header line 3 (MaxEntry): missing, the file ends before it";
        QTest::newRow("not a number")
            << QStringLiteral("2\nabc\n44\n2\n") + body
            << kIncorrect + "header line 2 (MaxBlock): \"abc\" is not a whole number";
        QTest::newRow("number with trailing text")
            << QStringLiteral("2 x\n74\n44\n2\n") + body
            << kIncorrect + "header line 1 (current language): \"2 x\" is not a whole number";
        QTest::newRow("empty header line")
            << QStringLiteral("2\n74\n44\n\n") + body
            << kIncorrect + "header line 4 (Languages): \"\" is not a whole number";
        QTest::newRow("overflow")
            << QStringLiteral("2\n74\n40000\n2\n") + body
            << kIncorrect + "header line 3 (MaxEntry): \"40000\" is out of range (-32768 to 32767)";
        QTest::newRow("negative size") << QStringLiteral("2\n74\n-1\n2\n") + body
                                       << kIncorrect + "header line 3 (MaxEntry): -1 is negative";
        QTest::newRow("MaxBlock too small")
            << QStringLiteral("2\n60\n44\n2\n") + body << kIncorrect + "MaxBlock 60 < 74";
        QTest::newRow("MaxEntry too small")
            << QStringLiteral("2\n74\n43\n2\n") + body << kIncorrect + "MaxEntry 43 < 44";
        QTest::newRow("no language")
            << QStringLiteral("0\n74\n44\n0\n") + body << kIncorrect + "Languages 0 < 1";
        QTest::newRow("language above Languages")
            << QStringLiteral("3\n74\n44\n2\n") + body
            << kIncorrect + "current language 3 is outside 0..2";
        QTest::newRow("negative language") << QStringLiteral("-1\n74\n44\n2\n") + body
                                           << kIncorrect + "current language -1 is outside 0..2";

        QString tooMany;
        for (int entry = 0; entry <= 45; ++entry)
            tooMany += QStringLiteral("000QX001a\n000QX002b\n");
        QTest::newRow("more groups than entries")
            << withBlock72(tooMany) << kIncorrect + "block 72: more than 45 entries";
        QTest::newRow("end of file before END")
            << QStringLiteral("2\n74\n44\n2\n") + emptyBlocks(0, 11) + "12\n"
            << kIncorrect + "block 12: end of file before END";
        QTest::newRow("end of file inside a group")
            << QStringLiteral("2\n74\n44\n2\n") + emptyBlocks(0, 11) + "12\n000QX001a"
            << kIncorrect + "block 12: end of file before END";
        QTest::newRow("huge declared sizes, small file")
            << QStringLiteral("2\n32767\n32767\n32767\n") + body << kIncorrect + "75 <> ";
    }
    void malformed()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(errorOf(InitIdioma(write(text))), message);
    }

    // The file that ships with the program: English current, and every entry the
    // program looks up filled in both languages.
    void shippedFile()
    {
        const QString path = QStringLiteral(QV_LANGUAGE_FILE_PATH);
        QFile raw(path);
        QVERIFY2(raw.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = raw.readAll();
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QCOMPARE(bytes.count(QByteArray("\n\0", 2)), bytes.count(QByteArray("\r\0\n\0", 4)));

        LOAD_LANGUAGE(lang, path);
        QCOMPARE(lang.index, qint16(2));
        QCOMPARE(lang.table.languages(), 2);
        QCOMPARE(lang.table.at(72, 1, 1), QStringLiteral("Puerto"));
        QCOMPARE(lang.table.at(72, 2, 1), QString::fromUtf8("Par\xC3\xA1metros"));
        QCOMPARE(lang.table.at(73, 0, 1), QStringLiteral("Abrir"));
        QCOMPARE(lang.text(73, 0), QStringLiteral("Open"));

        const QList<std::pair<int, QList<int>>>
            used{{72, {}},
                 {73, {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12,
                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
                 {74, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}};
        for (const auto& [block, listed] : used) {
            QList<int> entries = listed;
            if (block == 72)
                for (int entry = 0; entry <= 44; ++entry)
                    entries << entry;
            for (int entry : entries)
                for (int language = 1; language <= 2; ++language)
                    QVERIFY2(!lang.table.at(block, entry, language).trimmed().isEmpty(),
                             qPrintable(QStringLiteral("%1/%2 language %3")
                                            .arg(block)
                                            .arg(entry)
                                            .arg(language)));
        }
    }

    // A table's revision tells whether texts looked up from it still hold:
    // it changes with every text set, a copy keeps it, another table has
    // another.
    void revisionFollowsTheTexts()
    {
        qv::lang::LangTable table(74, 44, 2);
        const qv::lang::LangTable other(74, 44, 2);
        QVERIFY(table.revision() != other.revision());
        const quint64 first = table.revision();
        const qv::lang::LangTable copy = table;
        QCOMPARE(copy.revision(), first);
        table.set(72, 40, 2, QStringLiteral("Received:"));
        QVERIFY(table.revision() != first);
        const quint64 second = table.revision();
        table.set(72, 40, 2, QString());
        QVERIFY(table.revision() != second);
        QCOMPARE(copy.revision(), first);
    }
};

QTEST_GUILESS_MAIN(TestLangLoader)
#include "tst_lang_loader.moc"

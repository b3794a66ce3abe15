// The English text written beside each name in lang/text_names.h (in quotes,
// perhaps followed by a comma and a remark) is the shipped language file's: a
// name that points at another entry, or a text changed in the file alone,
// shows here.
#include "lang/lang_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int kEnglish = 2;

}  // namespace

class TextNamesTest : public QObject {
    Q_OBJECT
private slots:
    void commentIsTheEnglishText_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("comment");

        QFile header(QStringLiteral(QV_TEXT_NAMES_PATH));
        QVERIFY2(header.open(QIODevice::ReadOnly | QIODevice::Text), QV_TEXT_NAMES_PATH);
        const QRegularExpression name(
            QStringLiteral("^inline constexpr TextName (k\\w+)\\{(\\d+), "
                           "(\\d+)\\};\\s*(?://\\s*\"([^\"]*)\"(?:,.*)?)?\\s*$"));
        int rows = 0;
        const QStringList lines = QString::fromUtf8(header.readAll()).split(u'\n');
        for (const QString& line : lines) {
            if (!line.contains(QLatin1String("constexpr TextName k")))
                continue;
            const QRegularExpressionMatch m = name.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("not read: ") + line));
            QTest::newRow(qPrintable(m.captured(1)))
                << m.captured(2).toInt() << m.captured(3).toInt() << m.captured(4);
            ++rows;
        }
        QVERIFY(rows > 0);
    }
    void commentIsTheEnglishText()
    {
        QFETCH(int, block);
        QFETCH(int, entry);
        QFETCH(QString, comment);

        const auto loaded = qv::lang::InitIdioma(QStringLiteral(QV_LANGUAGE_FILE_PATH));
        QVERIFY(std::holds_alternative<qv::lang::Language>(loaded));
        const QString english =
            std::get<qv::lang::Language>(loaded).table.at(block, entry, kEnglish);
        QVERIFY2(!comment.isEmpty(), "no English text beside the name");
        QVERIFY2(!english.isEmpty(), "no English text in the language file");
        // A long text is written as its start and " ...".
        if (comment.endsWith(QLatin1String(" ..."))) {
            const QString start = comment.chopped(4);
            QVERIFY2(english.startsWith(start), qPrintable(english));
            QVERIFY2(english.size() > start.size(), qPrintable(english));
        } else {
            QCOMPARE(comment, english);
        }
    }
};

QTEST_APPLESS_MAIN(TextNamesTest)
#include "tst_text_names.moc"

#include "lang/lang_table.h"
#include "lang/unicode_reader.h"

#include "common/error.h"
#include "common/numeric.h"

#include <optional>

namespace qv::lang {

namespace {

const QString kIncorrect = QStringLiteral("QXLANG.IAU Incorrecto\n\n");

LoadError incorrect(const QString& what)
{
    return LoadError{kIncorrect + what};
}

// Fills a language table from an open file, or says why the file cannot be used.
class Loader {
public:
    explicit Loader(UnicodeFile& file) : m_file(file) {}

    std::variant<Language, LoadError> run()
    {
        qint16 current = 0;
        qint16 maxBlock = 0;
        qint16 maxEntry = 0;
        qint16 languages = 0;
        if (auto err = header(1, u"current language", current))
            return *err;
        if (auto err = header(2, u"MaxBlock", maxBlock))
            return *err;
        if (auto err = header(3, u"MaxEntry", maxEntry))
            return *err;
        if (auto err = header(4, u"Languages", languages))
            return *err;

        if (maxBlock < kMinMaxBlock)
            return incorrect(QStringLiteral("MaxBlock %1 < %2").arg(maxBlock).arg(kMinMaxBlock));
        if (maxEntry < kMinMaxEntry)
            return incorrect(QStringLiteral("MaxEntry %1 < %2").arg(maxEntry).arg(kMinMaxEntry));
        // Without a language no line of a group would ever be read, and the END
        // line could never be found.
        if (languages < 1)
            return incorrect(QStringLiteral("Languages %1 < 1").arg(languages));
        if (current < 0 || current > languages)
            return incorrect(
                QStringLiteral("current language %1 is outside 0..%2").arg(current).arg(languages));

        Language result{LangTable(maxBlock, maxEntry, languages), current};
        for (int block = 0; block <= maxBlock; ++block) {
            if (auto err = readBlock(block, result.table))
                return *err;
        }
        return result;
    }

private:
    std::optional<LoadError> header(int number, QStringView name, qint16& value)
    {
        const QString where = QStringLiteral("header line %1 (%2)").arg(number).arg(name);
        if (m_file.atEnd())
            return incorrect(where + QStringLiteral(": missing, the file ends before it"));
        const QString line = LineInputUnicode(m_file);
        try {
            value = qv::wholeTextToInt16(line);
        } catch (const qv::PlatformError& error) {
            if (error.number == qv::kErrOverflow)
                return incorrect(
                    where + QStringLiteral(": \"%1\" is out of range (-32768 to 32767)").arg(line));
            return incorrect(where + QStringLiteral(": \"%1\" is not a whole number").arg(line));
        }
        if (number > 1 && value < 0)
            return incorrect(where + QStringLiteral(": %1 is negative").arg(value));
        return std::nullopt;
    }

    std::optional<LoadError> readBlock(int block, LangTable& table)
    {
        // At the end of the file the number line reads as an empty line.
        const QString numberLine = LineInputUnicode(m_file);
        if (qv::numericValue(numberLine) != double(block))
            return LoadError{kIncorrect + QString::number(block) + QStringLiteral(" <> ") +
                             numberLine};

        const int languages = table.languages();
        int entry = 0;
        for (;;) {
            // Past the end every line would read empty, and END would never come.
            if (m_file.atEnd())
                return incorrect(QStringLiteral("block %1: end of file before END").arg(block));
            const QString first = LineInputUnicode(m_file);
            if (first.startsWith(u"END"))
                return std::nullopt;

            const bool tagged = QStringView(first).mid(3, 2) == u"QX";
            if (tagged && entry > table.maxEntry()) {
                return incorrect(QStringLiteral("block %1: more than %2 entries")
                                     .arg(block)
                                     .arg(table.maxEntry() + 1));
            }
            if (tagged)
                table.set(block, entry, 1, textOf(first));
            for (int language = 2; language <= languages; ++language) {
                if (m_file.atEnd())
                    return incorrect(QStringLiteral("block %1: end of file before END").arg(block));
                const QString line = LineInputUnicode(m_file);
                if (tagged)
                    table.set(block, entry, language, textOf(line));
            }
            if (tagged)
                ++entry;
        }
    }

    // The text of a group line starts at its ninth character.
    static QString textOf(const QString& line) { return line.size() > 8 ? line.mid(8) : QString(); }

    UnicodeFile& m_file;
};

}  // namespace

std::variant<Language, LoadError> InitIdioma(const QString& path)
{
    UnicodeFile file;
    if (OpenUnicode(path, file) != u"OK") {
        file.close();
        return LoadError{path + QStringLiteral(" must be Unicode")};
    }
    auto result = Loader(file).run();
    file.close();
    return result;
}

}  // namespace qv::lang

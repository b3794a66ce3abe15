#include "tests/support/lang_file_writer.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace qv::test {

void writeUtf16Le(const QString& path, const QString& text, bool withBom)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    const auto put = [&bytes](char16_t unit) {
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    };
    if (withBom)
        put(0xFEFF);
    for (QChar c : text)
        put(c.unicode());

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString numberedLanguageSource(int languages, int current)
{
    const auto lastEntry = [](int block) {
        switch (block) {
        case 72:
            return 44;
        case 73:
            return 24;
        case 74:
            return 19;
        default:
            return -1;
        }
    };
    QStringList lines{QString::number(current), QStringLiteral("74"), QStringLiteral("44"),
                      QString::number(languages)};
    for (int block = 0; block <= 74; ++block) {
        lines << QString::number(block);
        for (int entry = 0; entry <= lastEntry(block); ++entry) {
            for (int language = 1; language <= languages; ++language) {
                lines << QStringLiteral("%1QX%2%3/%4/%5")
                             .arg(entry, 3, 10, QChar(u'0'))
                             .arg(language, 3, 10, QChar(u'0'))
                             .arg(block)
                             .arg(entry, 2, 10, QChar(u'0'))
                             .arg(language);
            }
        }
        lines << QStringLiteral("END");
    }
    return lines.join(u'\n') + u'\n';
}

}  // namespace qv::test

// Turns the UTF-8 source of a language file into the form the program reads:
// UTF-16 little-endian with byte-order mark, every line ended by CR LF.
//
//   mklangfile <source.txt> <output.IAU>

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklangfile <source.txt> <output.IAU>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mklangfile: cannot read %s\n", argv[1]);
        return 1;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(in.readAll());
    if (utf8.hasError()) {
        std::fprintf(stderr, "mklangfile: %s is not valid UTF-8\n", argv[1]);
        return 1;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the newline that ends the last line

    QByteArray out;
    const auto put = [&out](char16_t unit) {
        out.append(char(unit & 0xFF));
        out.append(char(unit >> 8));
    };
    put(0xFEFF);
    for (const QString& line : lines) {
        for (QChar c : line)
            put(c.unicode());
        put(u'\r');
        put(u'\n');
    }

    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "mklangfile: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

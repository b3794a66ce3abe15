// The text store, every full page of it spilled at every step, against a
// plain string: the input is a script of pieces put in front (whole, in
// parts, or as Latin-1), added at the end, set and cleared, a disk that fills
// up (the store then gives up its oldest text, and the model the same) or has
// room again, and of reads of its length, lines, line starts and any range;
// both must always agree.
// Pieces are repeated to cross the store's pages, which are small enough in
// lines (16 Ki line starts) for a short script to fill several.
#include "common/pages.h"
#include "forms/text_store.h"
#include "tests/support/line_starts.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::PageBudget& budget = qv::PageBudget::instance();
    budget.setLimit(0);
    budget.setDiskLimit(-1);
    qv::forms::TextStore store;
    QString model;
    size_t i = 0;
    const auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        const uint8_t arg = next();
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {  // a piece of the next `arg` bytes, repeated; high bits of op pick wide
            const size_t n = std::min<size_t>(arg, size - i);
            QByteArray bytes(reinterpret_cast<const char*>(data + i), qsizetype(n));
            i += n;
            bytes = bytes.repeated(1 + ((op >> 3) & 7) * 64);
            QString piece = QString::fromLatin1(bytes);
            if (op & 0x80 && !piece.isEmpty())
                piece[piece.size() / 2] = QChar(0x3042);
            const QByteArray latin1 = piece.toLatin1();
            switch (op % 4) {
            case 0:
                store.prepend(QStringView(piece));
                model.prepend(piece);
                break;
            case 1: {
                const QStringView v(piece);
                const qsizetype a = v.size() / 3;
                store.prepend({{v.left(a)}, {v.mid(a, a), QStringView(), v.mid(2 * a)}});
                model.prepend(piece);
                break;
            }
            case 2:
                store.append(QStringView(piece));
                model.append(piece);
                break;
            default:
                if (op & 0x40) {
                    store.prepend(QLatin1StringView(latin1));
                    model.prepend(QString::fromLatin1(latin1));
                } else {
                    store.append(QLatin1StringView(latin1));
                    model.append(QString::fromLatin1(latin1));
                }
                break;
            }
            break;
        }
        case 4:  // set the text to a part of itself
            model = model.mid(arg * 37 % (model.size() + 1));
            store.setText(model);
            break;
        case 5:
            if (op > 200) {
                store.clear();
                model.clear();
            } else if (op > 100) {  // the disk fills up, or has room again
                budget.setDiskLimit(op & 0x20 ? budget.fileSize() + arg : -1);
            }
            break;
        case 6: {  // a range
            const qsizetype from = (qsizetype(arg) << 10 | next()) % (model.size() + 1);
            const qsizetype length = qsizetype(next()) << 9;
            check(store.mid(from, length) == model.mid(from, length));
            if (from < model.size())
                check(store.at(from) == model.at(from));
            break;
        }
        default: {  // lines
            const std::vector<qsizetype> starts = qv::test::lineStartsOf(model);
            check(store.lineCount() == qsizetype(starts.size()));
            const qsizetype line = (qsizetype(arg) << 8 | next()) % qsizetype(starts.size());
            check(store.lineStart(line) == starts[size_t(line)]);
            const qsizetype end =
                line + 1 < qsizetype(starts.size()) ? starts[size_t(line) + 1] : model.size();
            check(store.lineEnd(line) <= end && store.lineEnd(line) >= starts[size_t(line)]);
            check(store.lineText(line) ==
                  model.mid(starts[size_t(line)], store.lineEnd(line) - starts[size_t(line)]));
            const qsizetype pos = (qsizetype(arg) * 977) % (model.size() + 1);
            check(store.lineOf(pos) ==
                  qsizetype(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) -
                      1);
            break;
        }
        }
        // What a full disk makes the store give up goes from the model too.
        const qv::forms::TextStore::Shed shed = store.shedOldest();
        model.remove(0, shed.fromStart);
        model.chop(shed.fromEnd);
        check(store.length() == model.size());
    }
    check(store.text() == model);
    return 0;
}

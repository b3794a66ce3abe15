// The pending receive buffer against a plain byte array: the input is a
// script of appends, searches and takes, and both must always agree.
#include "serial/pending_bytes.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::serial::PendingBytes pending;
    QByteArray model;
    size_t i = 0;
    while (i < size) {
        const uint8_t op = data[i++];
        const size_t arg = i < size ? data[i++] : 0;
        switch (op % 4) {
        case 0: {  // append the next `arg` bytes of the input, repeated to grow it
            const size_t n = std::min(arg, size - i);
            const QByteArray piece =
                QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n)).repeated(1 + op / 64);
            i += n;
            pending.append(piece);
            model.append(piece);
            break;
        }
        case 1: {  // take up to a byte, as a Read does
            const qsizetype at = pending.indexOf(char(arg));
            if (at != model.indexOf(char(arg)))
                std::abort();
            const qsizetype count = at < 0 ? pending.size() : at + 1;
            if (pending.take(count) != model.left(count))
                std::abort();
            model.remove(0, count);
            break;
        }
        case 2:  // take a count
            if (pending.take(qsizetype(arg) * 7) != model.left(qsizetype(arg) * 7))
                std::abort();
            model.remove(0, std::min<qsizetype>(model.size(), qsizetype(arg) * 7));
            break;
        default:
            if (op == 255) {
                pending.clear();
                model.clear();
            }
            break;
        }
        if (pending.size() != model.size() || pending.view() != QByteArrayView(model))
            std::abort();
    }
    return 0;
}

// The received-data store against two plain byte arrays: the input is a
// script of appends, Read-like takes and clears, with chunks of a few bytes
// so that every operation crosses chunk borders; both must always agree.
// With a memory budget of nothing, every full chunk goes to the spill file
// and comes back when read.
#include "common/pages.h"
#include "serial/port/capture_store.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    qv::PageBudget::instance().setLimit(0);
    qv::serial::CaptureStore store(1 + data[0] % 16);
    QByteArray memory, pending;
    size_t i = 1;
    while (i < size) {
        const uint8_t op = data[i++];
        const uint8_t arg = i < size ? data[i++] : 0;
        switch (op % 5) {
        case 0: {  // a capture pass: the next `arg` bytes, repeated to grow
            const size_t n = std::min<size_t>(arg, size - i);
            const QByteArray piece =
                QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n))
                    .repeated(1 + op / 64);
            i += n;
            store.append(piece);
            memory += piece;
            pending += piece;
            break;
        }
        case 1: {  // a Read up to byte `arg`
            const qsizetype at = store.indexOfPending(char(arg));
            if (at != pending.indexOf(char(arg)))
                std::abort();
            const qsizetype count = at < 0 ? pending.size() : at + 1;
            if (store.takePending(count) != pending.left(count))
                std::abort();
            pending.remove(0, count);
            break;
        }
        case 2:  // closing the port
            store.clearPending();
            pending.clear();
            break;
        case 3:  // opening it
            if (op == 3) {
                store.clearMemory();
                memory.clear();
                pending.clear();
            }
            break;
        default:  // a save
            QBuffer file;
            file.open(QIODevice::WriteOnly);
            if (!store.writeMemory(file) || file.data() != memory)
                std::abort();
            break;
        }
        if (store.memorySize() != memory.size() || store.pendingSize() != pending.size() ||
            store.pending() != pending || store.memory() != memory)
            std::abort();
    }
    return 0;
}

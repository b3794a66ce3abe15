// Feeds arbitrary bytes to the language loader as a file on disk. Any input must
// end in a table or a message, without crashing, hanging or growing memory with
// the sizes the header declares.

#include "lang/lang_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One file for the whole run, rewritten per input; removed at exit.
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fuzz_lang_XXXXXX.IAU"));
    if (!file.isOpen() && !file.open())
        std::abort();

    if (!file.resize(0) || !file.seek(0) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) ||
        !file.flush())
        std::abort();

    const auto result = qv::lang::InitIdioma(file.fileName());
    if (const auto* lang = std::get_if<qv::lang::Language>(&result)) {
        // A loaded table answers every lookup, in and out of its bounds.
        volatile qsizetype sink =
            lang->text(72, 0).size() + lang->table.at(-1, 99999, 1 << 30).size();
        (void)sink;
    }
    return 0;
}

// Portable fallback: the C library's temporary file, removed when it is
// closed or the program ends normally; it lies where the library puts it.
#include "common/os_spill.h"

#include <cstdio>

namespace qv::os {

namespace {

std::FILE* fileOf(qintptr file)
{
    return reinterpret_cast<std::FILE*>(file);
}

}  // namespace

qintptr openSpill(const QString&)
{
    std::FILE* f = std::tmpfile();
    return f ? reinterpret_cast<qintptr>(f) : -1;
}

bool writeSpill(qintptr file, qint64 at, const void* data, qint64 size)
{
    return std::fseek(fileOf(file), long(at), SEEK_SET) == 0 &&
           std::fwrite(data, 1, size_t(size), fileOf(file)) == size_t(size) &&
           std::fflush(fileOf(file)) == 0;
}

bool readSpill(qintptr file, qint64 at, void* data, qint64 size)
{
    return std::fseek(fileOf(file), long(at), SEEK_SET) == 0 &&
           std::fread(data, 1, size_t(size), fileOf(file)) == size_t(size);
}

void closeSpill(qintptr file)
{
    std::fclose(fileOf(file));
}

}  // namespace qv::os

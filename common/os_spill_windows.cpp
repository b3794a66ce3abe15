// Windows: the file is opened with no sharing and to be deleted on close;
// the system closes the handle, and so deletes the file, however the
// program ends. The user's temporary folder is the user's own.
#include "common/os_spill.h"

#include <QDir>

#include <windows.h>

#include <algorithm>

namespace qv::os {

namespace {

HANDLE handleOf(qintptr file)
{
    return reinterpret_cast<HANDLE>(file);
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED o = {};
    o.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    o.OffsetHigh = DWORD(quint64(offset) >> 32);
    return o;
}

}  // namespace

qintptr openSpill(const QString& folder)
{
    const QString base =
        QDir::toNativeSeparators(folder) + QStringLiteral("\\quorvane-spill-%1-%2");
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const QString name = base.arg(GetCurrentProcessId()).arg(GetTickCount64() + attempt);
        const HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(name.utf16()),
                                     GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return reinterpret_cast<qintptr>(h);
        if (GetLastError() != ERROR_FILE_EXISTS)
            return -1;
    }
    return -1;
}

namespace {

// Moves all `size` bytes through ReadFile or WriteFile, part by part.
template <typename Byte, typename Call>
bool whole(qintptr file, qint64 offset, Byte* p, qint64 size, Call call)
{
    while (size > 0) {
        OVERLAPPED o = at(offset);
        DWORD done = 0;
        const DWORD n = DWORD(std::min<qint64>(size, 1 << 30));
        if (!call(handleOf(file), p, n, &done, &o) || done == 0)
            return false;
        p += done;
        offset += done;
        size -= done;
    }
    return true;
}

}  // namespace

bool writeSpill(qintptr file, qint64 offset, const void* data, qint64 size)
{
    return whole(file, offset, static_cast<const char*>(data), size, WriteFile);
}

bool readSpill(qintptr file, qint64 offset, void* data, qint64 size)
{
    return whole(file, offset, static_cast<char*>(data), size, ReadFile);
}

void closeSpill(qintptr file)
{
    CloseHandle(handleOf(file));
}

}  // namespace qv::os

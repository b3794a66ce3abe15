// Linux: the file is made without a name (O_TMPFILE), or, where the file
// system cannot, made with a unique one and unlinked at once; the system
// frees it when its one descriptor closes, whatever ends the program.
#include "common/os_spill.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::os {

qintptr openSpill(const QString& folder)
{
    const QByteArray dir = QFile::encodeName(folder);
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        return fd;
    QByteArray name = dir + "/quorvane-spill-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0)
        return -1;
    ::unlink(name.constData());
    return fd;
}

namespace {

// Moves all `size` bytes through pread or pwrite, part by part.
template <typename Byte, typename Call>
bool whole(qintptr file, qint64 at, Byte* p, qint64 size, Call call)
{
    while (size > 0) {
        const ssize_t n = call(int(file), p, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        at += n;
        size -= n;
    }
    return true;
}

}  // namespace

bool writeSpill(qintptr file, qint64 at, const void* data, qint64 size)
{
    return whole(file, at, static_cast<const char*>(data), size, ::pwrite);
}

bool readSpill(qintptr file, qint64 at, void* data, qint64 size)
{
    return whole(file, at, static_cast<char*>(data), size, ::pread);
}

void closeSpill(qintptr file)
{
    ::close(int(file));
}

}  // namespace qv::os

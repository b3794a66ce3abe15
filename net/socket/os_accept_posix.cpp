#include "net/socket/os_accept.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qv::net {

AcceptResult acceptConnection(qintptr listeningDescriptor)
{
    int fd;
    do {
        fd = ::accept(int(listeningDescriptor), nullptr, nullptr);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
        return {AcceptResult::Kind::Accepted, fd};
    }
    switch (errno) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ECONNABORTED:
    case EPROTO:
        return {AcceptResult::Kind::NoneWaiting};
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return {AcceptResult::Kind::OutOfDescriptors};
    default:
        return {AcceptResult::Kind::Failed};
    }
}

void closeDescriptor(qintptr descriptor)
{
    ::close(int(descriptor));
}

bool acceptsOnItsOwn()
{
    return true;
}

qint64 descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(limit.rlim_cur);
}

namespace {

// The entries of the process's descriptor folder, less the folder's own
// descriptor; -1 when there is no such folder or no descriptor to open it.
qint64 countListed(const char* folder)
{
    DIR* dir = ::opendir(folder);
    if (!dir)
        return -1;
    qint64 count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count - 1;
}

}  // namespace

qint64 openDescriptorCount()
{
    const qint64 limit = descriptorLimit();
    for (const char* folder : {"/proc/self/fd", "/dev/fd"}) {
        const qint64 count = countListed(folder);
        if (count >= 0)
            return count;
        if (errno == EMFILE || errno == ENFILE)
            return limit;  // not one is left to open the folder
    }
    // No folder lists them: ask each number below the limit.
    if (limit < 0)
        return -1;
    qint64 count = 0;
    for (int fd = 0; fd < int(std::min<qint64>(limit, 1 << 16)); ++fd)
        count += ::fcntl(fd, F_GETFD) != -1;
    return count;
}

}  // namespace qv::net

#include "net/os_accept.h"

#include <sys/socket.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace qv::net

// Windows: the listener's SOCKET is non-blocking, as Qt made it. There is no
// per-process limit of sockets; running out of buffer space is the case that
// comes nearest, and is waited out in the same way.
#include "net/os_accept.h"

#include <winsock2.h>

#include <windows.h>

namespace qv::net {

AcceptResult acceptConnection(qintptr listeningDescriptor)
{
    const SOCKET s = ::accept(SOCKET(listeningDescriptor), nullptr, nullptr);
    if (s != INVALID_SOCKET) {
        // Not handed on to programs this one starts.
        SetHandleInformation(HANDLE(s), HANDLE_FLAG_INHERIT, 0);
        return {AcceptResult::Kind::Accepted, qintptr(s)};
    }
    switch (WSAGetLastError()) {
    case WSAEWOULDBLOCK:
    case WSAECONNRESET:
    case WSAEINTR:
        return {AcceptResult::Kind::NoneWaiting};
    case WSAEMFILE:
    case WSAENOBUFS:
        return {AcceptResult::Kind::OutOfDescriptors};
    default:
        return {AcceptResult::Kind::Failed};
    }
}

void closeDescriptor(qintptr descriptor)
{
    ::closesocket(SOCKET(descriptor));
}

bool acceptsOnItsOwn()
{
    return true;
}

// Sockets have no per-process limit here.
qint64 descriptorLimit()
{
    return -1;
}

qint64 openDescriptorCount()
{
    return -1;
}

}  // namespace qv::net

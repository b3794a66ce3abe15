// The least a server can do per round trip on one core: a single-threaded
// epoll server on 127.0.0.1 that answers every read with the same reply, as
// the bare Qt server does. It prints its port and serves until its standard
// input closes. The measuring side reads its CPU time from /proc.
//
// Usage: epoll_echo REPLY        (C escapes \r \n allowed)
#include "bench/loopback_clients.h"

#include <sys/epoll.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string reply = bench::unescape(argc > 1 ? argv[1] : "OK\\r");
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1024) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener;
    epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &ev);
    ev.data.fd = STDIN_FILENO;
    epoll_ctl(epoll, EPOLL_CTL_ADD, STDIN_FILENO, &ev);
    char buffer[65536];
    for (;;) {
        epoll_event events[256];
        const int n = epoll_wait(epoll, events, 256, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == STDIN_FILENO) {
                if (::read(fd, buffer, sizeof buffer) <= 0)
                    return 0;
            } else if (fd == listener) {
                int client;
                while ((client = ::accept4(listener, nullptr, nullptr,
                                           SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                    int one = 1;
                    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    ev.data.fd = client;
                    epoll_ctl(epoll, EPOLL_CTL_ADD, client, &ev);
                }
            } else {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    ::close(fd);
                    continue;
                }
                ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }
}

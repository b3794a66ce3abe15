// A load generator for TCP servers: N clients on loopback, each in strict
// request/response (send one message, wait for the whole reply, check it,
// repeat). Single-threaded, epoll, no Qt, so that it costs the server's
// machine as little as possible and runs as a process of its own.
//
// Usage: load_generator PORT CLIENTS MESSAGE_BYTES REPLY [SECONDS [MAX_ROUND_TRIPS [QUIET]]]
//   REPLY is the exact reply expected to every message (C escapes \r \n allowed).
//   The run ends after SECONDS of measuring or after MAX_ROUND_TRIPS, whichever
//   comes first (0: no bound). QUIET more clients connect first and then stay
//   connected and silent all along (connections a server holds but seldom hears
//   from); one the server closes counts as closed.
//
// Once every client is connected, each first makes a few round trips of
// warm-up (kWarmUpRounds, not counted): what the server does once per
// connection, and whatever it does until its log is a screenful, is behind
// it when the measuring starts.
//
// Output (stdout, one record a line):
//   connected <clients> <ms>                                     after the warm-up
//   tick <ms since start of measuring> <round trips so far>     every 100 ms
//   done rt=<round trips> wrong=<replies that differ> lost=<requests never answered>
//        closed=<connections the server closed> ms=<measured time>

#include "bench/loopback_clients.h"

#include <sys/epoll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUpRounds = 20;

using bench::Clock;
using bench::msSince;

struct Client {
    int fd = -1;
    bool connected = false;
    bool waiting = false;  // a request is out, its reply not complete yet
    std::string got;       // reply bytes so far
    std::size_t sentOfRequest = 0;
};

struct Run {
    int port = 0;
    int clients = 0;  // busy ones, in request/response
    int quiet = 0;
    std::string message;
    std::string reply;
    double seconds = 10;
    long long maxRoundTrips = 0;

    int epoll = -1;
    std::vector<Client> all;
    long long roundTrips = 0;
    long long wrong = 0;
    long long closed = 0;
    long long answered = 0;  // correct replies, measured or not
    bool measuring = false;
    bool stopping = false;

    void watch(int index, unsigned events, int op)
    {
        epoll_event ev{};
        ev.events = events;
        ev.data.u32 = unsigned(index);
        epoll_ctl(epoll, op, all[std::size_t(index)].fd, &ev);
    }

    bool startConnect(int index)
    {
        Client& c = all[std::size_t(index)];
        c.fd = bench::startLoopbackConnect(port);
        if (c.fd < 0)
            return false;
        watch(index, EPOLLOUT, EPOLL_CTL_ADD);
        return true;
    }

    // Writes what is left of the current request; false when the peer is gone.
    bool sendRequest(int index)
    {
        Client& c = all[std::size_t(index)];
        while (c.sentOfRequest < message.size()) {
            const ssize_t n = ::send(c.fd, message.data() + c.sentOfRequest,
                                     message.size() - c.sentOfRequest, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    watch(index, EPOLLIN | EPOLLOUT, EPOLL_CTL_MOD);
                    return true;
                }
                return false;
            }
            c.sentOfRequest += std::size_t(n);
        }
        watch(index, EPOLLIN, EPOLL_CTL_MOD);
        return true;
    }

    void beginRequest(int index)
    {
        Client& c = all[std::size_t(index)];
        c.waiting = true;
        c.got.clear();
        c.sentOfRequest = 0;
        if (!sendRequest(index))
            drop(index);
    }

    void drop(int index)
    {
        Client& c = all[std::size_t(index)];
        if (c.fd < 0)
            return;
        epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        c.fd = -1;
        ++closed;
    }

    void readReply(int index)
    {
        Client& c = all[std::size_t(index)];
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n == 0) {
                drop(index);
                return;
            }
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    drop(index);
                break;
            }
            c.got.append(buffer, std::size_t(n));
        }
        if (!c.waiting) {
            if (!c.got.empty())
                ++wrong;  // bytes nobody asked for
            c.got.clear();
            return;
        }
        if (c.got.size() < reply.size())
            return;
        c.waiting = false;
        if (c.got != reply)
            ++wrong;
        else
            ++answered;
        if (c.got == reply && measuring)
            ++roundTrips;
        if (!stopping)
            beginRequest(index);
    }

    int outstanding() const
    {
        int n = 0;
        for (const Client& c : all)
            n += c.fd >= 0 && c.waiting;
        return n;
    }

    void poll(int timeoutMs)
    {
        epoll_event events[256];
        const int n = epoll_wait(epoll, events, 256, timeoutMs);
        for (int i = 0; i < n; ++i) {
            const int index = int(events[i].data.u32);
            Client& c = all[std::size_t(index)];
            if (c.fd < 0)
                continue;
            if (!c.connected) {
                int error = 0;
                socklen_t len = sizeof error;
                getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &len);
                if (error != 0) {
                    drop(index);
                    continue;
                }
                c.connected = true;
                watch(index, EPOLLIN, EPOLL_CTL_MOD);
                continue;
            }
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                readReply(index);
            if (c.fd >= 0 && (events[i].events & EPOLLOUT) && c.waiting &&
                c.sentOfRequest < message.size()) {
                if (!sendRequest(index))
                    drop(index);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s PORT CLIENTS MESSAGE_BYTES REPLY [SECONDS [MAX_ROUND_TRIPS]]\n",
                     argv[0]);
        return 2;
    }
    bench::raiseFileLimit();
    Run run;
    run.port = std::atoi(argv[1]);
    run.clients = std::atoi(argv[2]);
    const int size = std::max(2, std::atoi(argv[3]));
    run.reply = bench::unescape(argv[4]);
    if (argc > 5)
        run.seconds = std::atof(argv[5]);
    if (argc > 6)
        run.maxRoundTrips = std::atoll(argv[6]);
    if (argc > 7)
        run.quiet = std::max(0, std::atoi(argv[7]));
    // A printable message of the asked size, ending in a line feed.
    run.message.assign(std::size_t(size - 1), 'x');
    std::memcpy(run.message.data(), "hello", std::min<std::size_t>(5, run.message.size()));
    run.message += '\n';

    run.epoll = epoll_create1(EPOLL_CLOEXEC);
    // The quiet clients come after the busy ones in the list, and connect first.
    const int total = run.clients + run.quiet;
    run.all.resize(std::size_t(total));

    // Connect in small batches, so that the server's listen backlog is not
    // overrun (an overrun costs a one-second SYN retry, not a failure).
    const auto started = Clock::now();
    int next = 0;
    auto connectedCount = [&] {
        int n = 0;
        for (const Client& c : run.all)
            n += c.connected && c.fd >= 0;
        return n;
    };
    for (;;) {
        const int settled = connectedCount() + int(run.closed);
        if (settled >= total || msSince(started) > 60000)
            break;
        for (int inFlight = next - settled; next < total && inFlight < 32; ++inFlight) {
            const int index = (next + run.clients) % total;  // the quiet ones first
            if (!run.startConnect(index)) {
                ::close(run.all[std::size_t(index)].fd);
                run.all[std::size_t(index)].fd = -1;
                ++run.closed;
            }
            ++next;
        }
        run.poll(10);
    }
    const int connected = connectedCount();
    if (connected == total) {
        for (int i = 0; i < run.clients; ++i)
            run.beginRequest(i);
        const auto warming = Clock::now();
        while (run.answered < (long long)kWarmUpRounds * run.clients && run.closed == 0 &&
               msSince(warming) < 30000)
            run.poll(10);
    }
    std::printf("connected %d %lld\n", connected, msSince(started));
    std::fflush(stdout);
    if (connected < total)
        return 1;

    run.measuring = true;
    const auto measured = Clock::now();
    long long lastTick = 0;
    for (;;) {
        run.poll(5);
        const long long ms = msSince(measured);
        if (ms - lastTick >= 100) {
            lastTick = ms - ms % 100;
            std::printf("tick %lld %lld\n", ms, run.roundTrips);
            std::fflush(stdout);
        }
        if (ms >= run.seconds * 1000 || (run.maxRoundTrips && run.roundTrips >= run.maxRoundTrips))
            break;
    }
    const long long measuredMs = msSince(measured);
    const long long roundTrips = run.roundTrips;

    // Let the requests in flight be answered; what stays unanswered is lost.
    run.stopping = true;
    run.measuring = false;
    const auto drain = Clock::now();
    while (run.outstanding() > 0 && msSince(drain) < 5000)
        run.poll(10);
    std::printf("done rt=%lld wrong=%lld lost=%d closed=%lld ms=%lld\n", roundTrips, run.wrong,
                run.outstanding(), run.closed, measuredMs);
    std::fflush(stdout);
    for (const Client& c : run.all)
        if (c.fd >= 0)
            ::close(c.fd);
    return 0;
}

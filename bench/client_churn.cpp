// Clients that come and go, for a TCP server on loopback: single-threaded,
// epoll, no Qt, a process of its own. Each client connects, sends "ping\n"
// and waits for the reply (REPLY bytes, C escapes allowed).
//
//   client_churn hold  PORT REPLY CLIENTS SECONDS
//       CLIENTS connect at once and stay; each pings again a second after its
//       answer. After SECONDS the clients that were served leave; the ones
//       still waiting must then be served too. Then all leave.
//   client_churn churn PORT REPLY CYCLES PARALLEL
//       PARALLEL clients at a time connect, ping, get the answer and close,
//       until CYCLES connections have done so.
//   client_churn mass  PORT REPLY CLIENTS
//       CLIENTS connect and are answered once; then all close at once.
//
// Output (stdout, one record a line):
//   served <clients answered at least once> <waiting> <ms>      hold, every second
//   all served <ms>                                               hold, once every client has been
//   answered ready <ms>                 mass: all answered; closing now done key=value ... the end,
//   with the counts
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

using bench::Clock;
using bench::msSince;

const std::string kPing = "ping\n";

struct Client {
    int fd = -1;
    bool connected = false;
    bool waiting = false;  // a ping is out, its answer not complete yet
    int answers = 0;
    long long nextPingMs = -1;  // hold: when to ping again
    std::string got;
};

struct Run {
    int port = 0;
    std::string reply;
    int epoll = -1;
    std::vector<Client> all;
    Clock::time_point start = Clock::now();
    long long wrong = 0, dropped = 0, cycles = 0, connectFailures = 0;

    void watch(int i, unsigned events, int op)
    {
        epoll_event ev{};
        ev.events = events;
        ev.data.u32 = unsigned(i);
        epoll_ctl(epoll, op, all[std::size_t(i)].fd, &ev);
    }

    bool open(int i)
    {
        Client& c = all[std::size_t(i)];
        c = Client{};
        c.fd = bench::startLoopbackConnect(port);
        if (c.fd < 0)
            return false;
        watch(i, EPOLLOUT, EPOLL_CTL_ADD);
        return true;
    }

    void close(int i)
    {
        Client& c = all[std::size_t(i)];
        if (c.fd < 0)
            return;
        epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        c.fd = -1;
        c.connected = false;
    }

    void ping(int i)
    {
        Client& c = all[std::size_t(i)];
        c.waiting = true;
        c.got.clear();
        if (::send(c.fd, kPing.data(), kPing.size(), MSG_NOSIGNAL) != ssize_t(kPing.size())) {
            close(i);
            ++dropped;
        }
    }

    // Returns true when client i got a whole answer in this event.
    bool onEvent(int i, unsigned events)
    {
        Client& c = all[std::size_t(i)];
        if (c.fd < 0)
            return false;
        if (!c.connected) {
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0) {
                close(i);
                ++connectFailures;
                return false;
            }
            c.connected = true;
            watch(i, EPOLLIN, EPOLL_CTL_MOD);
            ping(i);
            return false;
        }
        if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
            return false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                close(i);
                ++dropped;
                return false;
            }
            if (n < 0)
                break;
            c.got.append(buffer, std::size_t(n));
        }
        if (!c.waiting || c.got.size() < reply.size())
            return false;
        c.waiting = false;
        if (c.got != reply)
            ++wrong;
        ++c.answers;
        return true;
    }

    template <class OnAnswer>
    void poll(int timeoutMs, OnAnswer onAnswer)
    {
        epoll_event events[256];
        const int n = epoll_wait(epoll, events, 256, timeoutMs);
        for (int k = 0; k < n; ++k) {
            const int i = int(events[k].data.u32);
            if (onEvent(i, events[k].events))
                onAnswer(i);
        }
    }

    int count(bool (*what)(const Client&)) const
    {
        int n = 0;
        for (const Client& c : all)
            n += what(c);
        return n;
    }
};

bool isServed(const Client& c)
{
    return c.fd >= 0 && c.answers > 0;
}
bool isWaiting(const Client& c)
{
    return c.fd >= 0 && c.answers == 0;
}

int hold(Run& run, int clients, double seconds)
{
    run.all.resize(std::size_t(clients));
    for (int i = 0; i < clients; ++i)
        if (!run.open(i))
            ++run.connectFailures;
    long long lastReport = 0;
    int mostServed = 0;
    const auto repingLater = [&](int i) {
        run.all[std::size_t(i)].nextPingMs = msSince(run.start) + 1000;
    };
    const auto report = [&] {
        const int served = run.count(isServed);
        mostServed = std::max(mostServed, served);
        std::printf("served %d %d %lld\n", served, run.count(isWaiting), msSince(run.start));
        std::fflush(stdout);
    };
    bool allServed = false;
    while (msSince(run.start) < seconds * 1000) {
        run.poll(20, repingLater);
        const long long now = msSince(run.start);
        if (!allServed && run.count(isServed) == clients) {
            allServed = true;
            std::printf("all served %lld\n", now);
            std::fflush(stdout);
        }
        for (int i = 0; i < clients; ++i) {
            Client& c = run.all[std::size_t(i)];
            if (c.fd >= 0 && !c.waiting && c.nextPingMs >= 0 && now >= c.nextPingMs) {
                c.nextPingMs = -1;
                run.ping(i);
            }
        }
        if (now - lastReport >= 1000) {
            lastReport = now;
            report();
        }
    }
    report();
    // The served ones leave; the waiting ones must be served now.
    const int servedAtEnd = run.count(isServed);
    int left = 0;
    for (int i = 0; i < clients; ++i)
        if (isServed(run.all[std::size_t(i)])) {
            run.close(i);
            ++left;
        }
    const auto leaving = Clock::now();
    while (run.count(isWaiting) > 0 && msSince(leaving) < 120000)
        run.poll(20, [](int) {});
    const long long restMs = msSince(leaving);
    const int rest = run.count(isServed);
    const int neverServed = run.count(isWaiting);
    for (int i = 0; i < clients; ++i)
        run.close(i);
    std::printf("done most_served=%d served_at_end=%d left=%d rest_served=%d never_served=%d "
                "rest_ms=%lld wrong=%lld dropped=%lld connect_failures=%lld\n",
                mostServed, servedAtEnd, left, rest, neverServed, restMs, run.wrong, run.dropped,
                run.connectFailures);
    return 0;
}

int churn(Run& run, long long cycles, int parallel)
{
    run.all.resize(std::size_t(parallel));
    for (int i = 0; i < parallel; ++i)
        if (!run.open(i))
            ++run.connectFailures;
    long long started = parallel;
    while (run.cycles < cycles && msSince(run.start) < 600000) {
        run.poll(20, [&](int i) {
            run.close(i);
            ++run.cycles;
            if (started < cycles) {
                ++started;
                if (!run.open(i))
                    ++run.connectFailures;
            }
        });
        // A client that was dropped is replaced.
        for (int i = 0; i < parallel; ++i)
            if (run.all[std::size_t(i)].fd < 0 && started < cycles &&
                run.all[std::size_t(i)].answers == 0) {
                ++started;
                if (!run.open(i))
                    ++run.connectFailures;
            }
    }
    std::printf("done cycles=%lld ms=%lld wrong=%lld dropped=%lld connect_failures=%lld\n",
                run.cycles, msSince(run.start), run.wrong, run.dropped, run.connectFailures);
    return 0;
}

int mass(Run& run, int clients)
{
    run.all.resize(std::size_t(clients));
    int next = 0;
    while (run.count(isServed) < clients && msSince(run.start) < 60000) {
        for (int inFlight = next - run.count(isServed); next < clients && inFlight < 64; ++inFlight)
            if (!run.open(next++))
                ++run.connectFailures;
        run.poll(10, [](int) {});
    }
    std::printf("ready %lld\n", msSince(run.start));
    std::fflush(stdout);
    // A moment for the server to settle before the close.
    const auto settle = Clock::now();
    while (msSince(settle) < 1000)
        run.poll(10, [](int) {});
    const int served = run.count(isServed);
    for (int i = 0; i < clients; ++i)
        run.close(i);
    std::printf("done served=%d wrong=%lld dropped=%lld connect_failures=%lld\n", served, run.wrong,
                run.dropped, run.connectFailures);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s hold|churn|mass PORT REPLY ...\n", argv[0]);
        return 2;
    }
    bench::raiseFileLimit();
    Run run;
    run.port = std::atoi(argv[2]);
    run.reply = bench::unescape(argv[3]);
    run.epoll = epoll_create1(EPOLL_CLOEXEC);
    const std::string mode = argv[1];
    if (mode == "hold" && argc >= 6)
        return hold(run, std::atoi(argv[4]), std::atof(argv[5]));
    if (mode == "churn" && argc >= 6)
        return churn(run, std::atoll(argv[4]), std::atoi(argv[5]));
    if (mode == "mass")
        return mass(run, std::atoi(argv[4]));
    std::fprintf(stderr, "%s: unknown mode or missing arguments\n", argv[0]);
    return 2;
}

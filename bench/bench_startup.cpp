// Process start to the first frame on screen: the shipped program against its
// window as Designer's generated code would build it (the same controls,
// geometry and fonts, designer_window.cpp), the fairest baseline, and a
// plain Qt window with three tabs, measured the same way in the same run.
//
// The bench starts a private Xvfb (it picks a free display itself), then
// starts the three programs by turns, each as a fresh process, and watches the
// X server: every window a program creates on the root gets a damage
// monitor, and the first drawing into one of them is the first frame. The
// program is then ended and the other one started. Nothing inside either
// program is changed or probed.
//
//   bench_startup [samples per program per round, default 1000] [rounds, default 3]
//
// Pin it to one CPU (taskset -c N): Xvfb and the programs run there too.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The private X server, ended on every way out.
pid_t g_xvfb = 0;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    if (g_xvfb > 0)
        kill(g_xvfb, SIGKILL);
    std::exit(1);
}

// Starts a program with its output going nowhere, unless `actions` say otherwise.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr)
{
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, argv[0], actions ? actions : &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (failed != 0)
        fail("cannot start " + args[0]);
    return pid;
}

void endProcess(pid_t pid)
{
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// A private X server at 96 dpi; its display number comes back on a pipe.
struct Xvfb {
    pid_t pid = 0;
    std::string display;

    Xvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid = spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-dpi",
                     "96", "-nolisten", "tcp", "-noreset"},
                    {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        g_xvfb = pid;
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = 0;
        for (ssize_t n; got < ssize_t(sizeof buf) - 1 && (n = read(fds[0], buf + got, 1)) > 0;) {
            if (buf[got] == '\n')
                break;
            got += n;
        }
        close(fds[0]);
        buf[got] = 0;
        if (got == 0)
            fail("Xvfb did not start");
        display = std::string(":") + buf;
    }
    ~Xvfb() { endProcess(pid); }
};

class FrameWatch {
public:
    explicit FrameWatch(const std::string& display)
    {
        m_conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            fail("cannot connect to " + display);
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_conn, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no damage extension");
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_conn, xcb_damage_query_version(m_conn, 1, 1),
                                            nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
    }
    ~FrameWatch() { xcb_disconnect(m_conn); }

    // Starts the program and returns the milliseconds to its first frame;
    // negative when none came within the time-out.
    double timeToFirstFrame(const std::vector<std::string>& args,
                            const std::vector<std::string>& env)
    {
        const double start = monotonicMs();
        const pid_t pid = spawn(args, env);
        double frame = -1;
        while (frame < 0) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_conn);
            if (!event) {
                if (xcb_connection_has_error(m_conn))
                    fail("lost the X server");
                pollfd p{xcb_get_file_descriptor(m_conn), POLLIN, 0};
                if (poll(&p, 1, 10000) == 0)
                    break;
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                xcb_damage_create(m_conn, xcb_generate_id(m_conn), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_conn);
            } else if (type == m_damageEvent) {
                frame = monotonicMs() - start;
            }
            free(event);
        }
        endProcess(pid);
        // The program's windows go with it, and their monitors with them.
        drain();
        return frame;
    }

private:
    // Takes every event the ended program left behind.
    void drain()
    {
        free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn))
            free(e);
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
};

struct Contender {
    const char* name;
    std::vector<std::string> args;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char* argv[])
{
    const int samples = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 3;

    Xvfb xvfb;
    FrameWatch watch(xvfb.display);
    char runtimeDir[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(runtimeDir))
        fail("mkdtemp");
    std::vector<std::string> env{"DISPLAY=" + xvfb.display, "QT_QPA_PLATFORM=xcb",
                                 std::string("XDG_RUNTIME_DIR=") + runtimeDir};
    for (const char* keep : {"HOME", "PATH", "LANG"})
        if (const char* value = std::getenv(keep))
            env.push_back(std::string(keep) + "=" + value);

    std::printf("process start to first frame on screen (Xvfb %s), %d samples a program, %d "
                "rounds\n",
                xvfb.display.c_str(), samples, rounds);
    // The program's median against each baseline's, round by round.
    std::vector<double> ratios[2];
    for (int round = 0; round < rounds; ++round) {
        Contender contenders[] = {{"Designer", {QV_DESIGNER_WINDOW}, {}},
                                  {"plain Qt", {QV_PLAIN_WINDOW}, {}},
                                  {"program", {QV_PROGRAM}, {}}};
        // A warm-up start of each, so that all find their files in the cache.
        for (Contender& c : contenders)
            watch.timeToFirstFrame(c.args, env);
        for (int i = 0; i < samples; ++i) {
            for (Contender& c : contenders) {
                const double ms = watch.timeToFirstFrame(c.args, env);
                if (ms < 0)
                    fail(std::string(c.name) + ": no frame within 10 s");
                c.ms.push_back(ms);
            }
        }
        std::printf("round %d\n", round + 1);
        for (const Contender& c : contenders)
            std::printf("  %-9s p10 %6.1f  p50 %6.1f  p90 %6.1f  p99 %6.1f  max %6.1f ms\n", c.name,
                        percentile(c.ms, 0.10), percentile(c.ms, 0.50), percentile(c.ms, 0.90),
                        percentile(c.ms, 0.99), percentile(c.ms, 1.0));
        for (int b = 0; b < 2; ++b) {
            const double ratio =
                percentile(contenders[2].ms, 0.5) / percentile(contenders[b].ms, 0.5);
            std::printf("  median ratio program / %s: %.3f\n", contenders[b].name, ratio);
            ratios[b].push_back(ratio);
        }
    }
    std::printf("median of the rounds' ratios: program / Designer %.3f, program / plain Qt %.3f\n",
                percentile(ratios[0], 0.5), percentile(ratios[1], 0.5));
    rmdir(runtimeDir);
    return 0;
}

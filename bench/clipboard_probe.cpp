// Asks the X server, again and again, for the clipboard that the program owns,
// and prints how long each answer took: a request of another program that the
// program's GUI thread must answer, as it must answer a user's click. One
// request a millisecond (after the answer to the last one), so that the
// answers sample the time evenly.
//
// Output (stdout, one line an answer): <microseconds> <1 when the owner gave
// the text, 0 when nobody owned the clipboard>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "clipboard_probe: no X display\n");
        return 2;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "QV_PROBE", False);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        const auto asked = std::chrono::steady_clock::now();
        XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
        XFlush(display);
        XEvent event{};
        bool answered = false;
        while (!answered) {
            while (!answered && XPending(display)) {
                XNextEvent(display, &event);
                answered = event.type == SelectionNotify;
            }
            if (!answered && ::poll(&connection, 1, 60000) <= 0)
                return 1;
        }
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - asked)
                            .count();
        const bool owned = event.xselection.property != None;
        if (owned)
            XDeleteProperty(display, window, property);
        std::printf("%lld %d\n", static_cast<long long>(us), owned ? 1 : 0);
        std::fflush(stdout);
        ::usleep(1000);
    }
}

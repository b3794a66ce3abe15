// Linux: an epoll set, level-triggered, whose own descriptor the event loop
// watches. A descriptor that is closed leaves the set by itself; its entry
// is dropped before that (remove) or replaced when the number comes again.
#include "net/socket/os_ready.h"

#include <QObject>
#include <QSocketNotifier>

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace qv::net {

namespace {

// Ready descriptors taken from the set at a time.
constexpr int kBatch = 64;

bool control(qintptr set, int op, qintptr descriptor)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = int(descriptor);
    return ::epoll_ctl(int(set), op, int(descriptor), &event) == 0;
}

}  // namespace

// The set's descriptor is made at once, so that it is not the one that
// takes a connection's place under the descriptor limit later; its notifier
// waits for the first descriptor (and the event loop's dispatcher).
ReadySet::ReadySet(std::function<bool()> mayTake)
    : m_mayTake(std::move(mayTake)), m_set(::epoll_create1(EPOLL_CLOEXEC))
{}

ReadySet::~ReadySet()
{
    delete m_notifier;
    if (m_set >= 0)
        ::close(int(m_set));
}

bool ReadySet::add(qintptr descriptor, Entry& entry)
{
    if (descriptor < 0 || m_set < 0)
        return false;
    if (!m_notifier) {
        m_notifier = new QSocketNotifier(m_set, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier,
                         [this] { takeReady(); });
    }
    const auto at = std::size_t(descriptor);
    if (at >= m_entries.size()) {
        m_entries.resize(at + 1 + at / 2, nullptr);
        m_on.resize(m_entries.size(), false);
    }
    // An entry still under this number belongs to a descriptor that was
    // closed meanwhile (the system reuses the number): it is forgotten.
    if (!m_entries[at])
        ++m_watched;
    m_entries[at] = &entry;
    // The old descriptor may still be in the set, where a child process
    // held a copy of it when it was closed: the new one takes its place.
    m_on[at] = control(m_set, EPOLL_CTL_ADD, descriptor) ||
               (errno == EEXIST && control(m_set, EPOLL_CTL_MOD, descriptor));
    if (!m_on[at]) {
        m_entries[at] = nullptr;
        --m_watched;
        return false;
    }
    return true;
}

void ReadySet::setWatching(qintptr descriptor, const Entry& entry, bool on)
{
    const auto at = std::size_t(descriptor);
    if (descriptor < 0 || at >= m_entries.size() || m_entries[at] != &entry || m_on[at] == on)
        return;
    // Out of the set rather than watching for nothing: the end and a
    // failure would be told all the same, at every wake-up.
    m_on[at] = on;
    if (on)
        control(m_set, EPOLL_CTL_ADD, descriptor);
    else
        control(m_set, EPOLL_CTL_DEL, descriptor);
}

void ReadySet::remove(qintptr descriptor, const Entry& entry)
{
    const auto at = std::size_t(descriptor);
    if (descriptor < 0 || at >= m_entries.size() || m_entries[at] != &entry)
        return;
    if (m_on[at])
        control(m_set, EPOLL_CTL_DEL, descriptor);
    m_entries[at] = nullptr;
    m_on[at] = false;
    --m_watched;
}

void ReadySet::takeReady()
{
    epoll_event events[kBatch];
    while (!m_mayTake || m_mayTake()) {
        int n;
        do {
            n = ::epoll_wait(int(m_set), events, kBatch, 0);
        } while (n < 0 && errno == EINTR);
        for (int i = 0; i < n; ++i) {
            // Past the turn's room the rest stay ready in the set, and come
            // again at the next wake-up.
            if (i > 0 && m_mayTake && !m_mayTake())
                return;
            // An entry may go, or another take its number, while the ones
            // before it are told.
            const auto at = std::size_t(events[i].data.fd);
            if (at < m_entries.size() && m_entries[at] && m_on[at])
                m_entries[at]->ready();
        }
        if (n < kBatch)
            return;
    }
}

}  // namespace qv::net

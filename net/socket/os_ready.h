#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class QSocketNotifier;

namespace qv::net {

// Watches many connected sockets' descriptors for bytes waiting (or their
// end) through one descriptor of the system's own, which the event loop
// watches in their place: a wake-up of the loop then costs by the sockets
// that are ready, not by all those held (Linux: an epoll set). Where the
// system has no such set, add() refuses and each socket's own notifier
// serves.
//
// A wake-up takes ready descriptors only while `mayTake` allows the next
// one (see SocketContext: while the pacer has room for its event, or one to
// wait its turn when nothing waits); the rest stay ready in the set and are
// told in a later turn, in the set's own order. One set serves the thread
// that uses it; it outlives the entries it watches.
class ReadySet {
public:
    // What a watched descriptor tells.
    class Entry {
    public:
        // Bytes, or the end of the peer's sending, or a failure, wait.
        virtual void ready() = 0;

    protected:
        ~Entry() = default;
    };

    explicit ReadySet(std::function<bool()> mayTake = {});
    ~ReadySet();
    ReadySet(const ReadySet&) = delete;
    ReadySet& operator=(const ReadySet&) = delete;

    // Watches `descriptor`, a connected socket's, for `entry`; false where
    // the set cannot.
    bool add(qintptr descriptor, Entry& entry);
    // Whether the descriptor's readiness is told to its entry; off, not even
    // its end or a failure is told.
    void setWatching(qintptr descriptor, const Entry& entry, bool on);
    // Forgets the descriptor and its entry; call it before the descriptor
    // is closed, or once the entry goes.
    void remove(qintptr descriptor, const Entry& entry);

    // How many descriptors are watched now.
    qsizetype watched() const { return m_watched; }

private:
    void takeReady();

    std::function<bool()> m_mayTake;
    qintptr m_set = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<Entry*> m_entries;  // by descriptor
    std::vector<bool> m_on;         // by descriptor: watched in the set now
    qsizetype m_watched = 0;
};

}  // namespace qv::net

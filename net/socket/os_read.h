#pragma once

#include "net/socket/os_ready.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>

#include <functional>

class QSocketNotifier;
class QTcpSocket;

namespace qv::net {

// Reads a connected socket's bytes from its descriptor straight into the
// caller's buffer, in place of Qt, where the system allows it: one system
// call an arrival, where Qt first asks the system how many bytes wait and
// reads them into a buffer of its own, allocated for the purpose.
//
// The notice of bytes waiting comes from the thread's ReadySet where the
// system has one (Qt's own notifier for the socket then rests), else from
// Qt's notifier, kept from Qt; it is told to the owner, who reads. The end
// of the peer's sending, and a failed read, are left for Qt to find
// (handToQt): the socket then closes and reports as it always does.
class DirectRead : public QObject, private ReadySet::Entry {
public:
    // Reads from `socket`, a connected one whose read notice is `notifier`,
    // and dies with it; `readable` runs when bytes (or the end) wait. The
    // descriptor is watched in `set` where it can be; `set` outlives this.
    DirectRead(QTcpSocket& socket, QSocketNotifier& notifier, ReadySet& set,
               std::function<void()> readable);
    ~DirectRead() override;

    // Reads at most `size` bytes: how many came, 0 when none waits now, -1
    // when the peer has ended its sending or the read failed (failure()).
    qint64 read(char* data, qint64 size);
    // The system's number for the failure the last read met; 0 when it met
    // the end of the peer's sending.
    int failure() const { return m_failure; }
    // The kind of that failure, as Qt tells a failed read of its own.
    QAbstractSocket::SocketError failureKind() const;
    // Whether the notice of bytes waiting comes; off, they wait in the system.
    void setWatching(bool on);
    // Lets Qt read what read() met in place of bytes, the end or a failure.
    void handToQt();
    // Tells nothing more, for good: the connection is let go.
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ready() override;
    // The descriptor leaves the set; Qt's notifier is Qt's again.
    void leaveSet();

    // Qt's notifier while the socket's engine, which owns it, lives: null
    // once Qt has closed the socket (its descriptor is then another).
    QSocketNotifier* notifier() const;

    QSocketNotifier* m_notifier;  // Qt's, of the engine that had m_descriptor
    qintptr m_descriptor;
    ReadySet* m_set = nullptr;  // where the descriptor is watched; null: Qt's notifier
    std::function<void()> m_readable;
    int m_failure = 0;
    bool m_handing = false;
    bool m_stopped = false;
};

// A direct read of `socket`, connected, where the system allows one,
// watched in `set` where it can be; null where Qt reads (the socket has no
// descriptor or read notice of its own, or the system tells the end of
// sending apart: see os_peer_end.h).
DirectRead* readDirectly(QTcpSocket& socket, ReadySet& set, std::function<void()> readable);

// Whether this build reads directly where the system allows it; false in
// the portable fallback (QV_PORTABLE_NET, or a system without a layer file
// of its own). A build with it gets a direct read of every connected TCP
// socket: none means that Qt no longer keeps the read notice where the layer
// looks for it (os_read_posix.cpp names the Qt versions it was checked
// against), and a test says so rather than the program falling back.
bool directReadBuilt();

}  // namespace qv::net

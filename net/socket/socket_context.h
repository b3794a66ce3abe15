#pragma once

#include "net/socket/descriptor_reserve.h"
#include "net/socket/event_pacer.h"
#include "net/socket/os_ready.h"
#include "net/socket/pending_connections.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace qv::net {

// What the sockets of one thread share: the registry of connection requests
// that wait for an element to accept them, the pacer of their events, the
// reserve of descriptors that their listeners leave free, the room they read
// arrivals into, and the set that watches their connections for bytes
// waiting: it takes as many ready ones a turn as the pacer has room for, and
// past that one to wait its turn while none waits, as each connection's own
// notice would have come and waited.
// Whoever makes the sockets owns one and keeps it until the last of them is
// gone (the sockets hold a reference to it).
struct SocketContext {
    PendingConnections requests;
    EventPacer pacer;
    DescriptorReserve descriptors;
    QByteArray readRoom;
    ReadySet ready{[this] { return pacer.mayRunNow() || pacer.waiting() == 0; }};
    // The last peer's address and its text: the connections of one host
    // share that text rather than each holding a copy of its own.
    QHostAddress lastPeer;
    QString lastPeerText;
};

}  // namespace qv::net

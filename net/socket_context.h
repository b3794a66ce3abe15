#pragma once

#include "net/event_pacer.h"
#include "net/pending_connections.h"

namespace qv::net {

// What the sockets of one thread share: the registry of connection requests
// that wait for an element to accept them, and the pacer of their events.
// Whoever makes the sockets owns one and keeps it until the last of them is
// gone (the sockets hold a reference to it).
struct SocketContext {
    PendingConnections requests;
    EventPacer pacer;
};

}  // namespace qv::net

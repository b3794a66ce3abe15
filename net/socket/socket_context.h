#pragma once

#include "net/socket/descriptor_reserve.h"
#include "net/socket/event_pacer.h"
#include "net/socket/pending_connections.h"

#include <QByteArray>

namespace qv::net {

// What the sockets of one thread share: the registry of connection requests
// that wait for an element to accept them, the pacer of their events, and
// the reserve of descriptors that their listeners leave free, and the room
// they read arrivals into.
// Whoever makes the sockets owns one and keeps it until the last of them is
// gone (the sockets hold a reference to it).
struct SocketContext {
    PendingConnections requests;
    EventPacer pacer;
    DescriptorReserve descriptors;
    QByteArray readRoom;
};

}  // namespace qv::net

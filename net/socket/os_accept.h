#pragma once

#include <QtGlobal>

namespace qv::net {

// Takes one connection off a listening socket's queue, without waiting.
struct AcceptResult {
    enum class Kind {
        Accepted,          // `descriptor` is the new connection's
        NoneWaiting,       // the queue is empty (or the peer gave up meanwhile)
        OutOfDescriptors,  // the system has no descriptor for it now
        Failed,            // any other refusal
    };
    Kind kind;
    qintptr descriptor = -1;
};
AcceptResult acceptConnection(qintptr listeningDescriptor);
// Closes a descriptor that no socket object took over.
void closeDescriptor(qintptr descriptor);

// False where accepting is left to Qt.
bool acceptsOnItsOwn();

// The most descriptors the process may hold open (its soft limit), or -1
// where the system sets no such limit per process.
qint64 descriptorLimit();
// How many descriptors the process holds open now, or -1 where the system
// cannot tell. It walks them: call it seldom.
qint64 openDescriptorCount();

}  // namespace qv::net

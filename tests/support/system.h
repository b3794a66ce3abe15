#pragma once

#include <QTcpSocket>

namespace qv::test {

// The CPU time this process has used so far, user and system, in ms.
double processCpuMs();

// Whether the system limits the descriptors (files and sockets) a process
// may hold, so that a test can take them all.
bool hasDescriptorLimit();

// Stops sending on a connected socket and keeps reading (a half close), as
// a client does that pipes one request into the connection. False where the
// system refuses it.
bool stopSending(QTcpSocket& socket);

}  // namespace qv::test

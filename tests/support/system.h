#pragma once

#include <QString>
#include <QTcpSocket>

namespace qv::test {

// The CPU time this process has used so far, user and system, in ms.
double processCpuMs();

// Whether the system limits the descriptors (files and sockets) a process
// may hold, so that a test can take them all.
bool hasDescriptorLimit();

// Sets the process's soft limit of descriptors to `limit`, as far as its
// hard limit allows; the limit that holds then, or -1 where the system sets
// none.
qint64 setDescriptorLimit(qint64 limit);

// Stops sending on a connected socket and keeps reading (a half close), as
// a client does that pipes one request into the connection. False where the
// system refuses it.
bool stopSending(QTcpSocket& socket);

// Makes the socket's close a reset (no linger), as a peer's that crashes.
// False where the system refuses it.
bool resetOnClose(QTcpSocket& socket);

// Makes the connected socket give up on bytes its peer has not
// acknowledged for `ms` (a peer that stops reading), its next read then
// failing. False where the system has no such limit.
bool giveUpUnacknowledgedAfter(QTcpSocket& socket, int ms);

// Makes a FIFO (a named pipe) at `path`. False where the system has none.
bool makeFifo(const QString& path);

// Whether the system tells a socket that its peer has stopped sending by a
// notice of its own (Windows: FD_CLOSE), rather than by a read of nothing.
bool endOfSendingIsANotice();

// Whether a serial port opened by one program is refused to every other.
// Windows and Linux do so; Wine's serial driver lets two programs open the
// same COM port.
bool portsOpenForOneProgram();

}  // namespace qv::test

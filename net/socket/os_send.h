#pragma once

#include <QtGlobal>

namespace qv::net {

// Hands bytes to a connected socket's descriptor without waiting, as many as
// the system takes now, and never raises SIGPIPE. Returns how many it took;
// 0 also when it refused, so that the caller queues the rest with Qt, which
// reports the error in its own way.
qint64 sendDirect(qintptr descriptor, const char* data, qint64 size);

}  // namespace qv::net

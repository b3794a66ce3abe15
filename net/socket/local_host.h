#pragma once

#include <QString>

namespace qv::net {

// The machine's host name, as the server tab shows it.
QString localHostName();

// The first non-loopback IPv4 address of the machine, else 127.0.0.1.
QString localIP();

}  // namespace qv::net

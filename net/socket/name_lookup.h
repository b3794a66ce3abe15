#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace qv::net {

// Finds the addresses of a host name for a connect. The socket asks it only
// for a real name: an address literal or a name of the loopback host
// (`isLoopbackName`) is known without asking anyone. Tests put in a lookup
// of their own, so that none of them depends on the system's resolver.
class NameLookup {
public:
    // The addresses found, in the order to try them; empty when the name is unknown.
    using Answer = std::function<void(const QList<QHostAddress>&)>;

    virtual ~NameLookup() = default;
    // Looks `host` up and calls `answer` once, from the event loop (never
    // inside this call); not at all once `context` is gone.
    virtual void lookUp(const QString& host, QObject* context, Answer answer) const = 0;
};

// The system's resolver (QHostInfo).
const NameLookup& systemNameLookup();

// "localhost" and the names under it ("printer.localhost"), in any case and
// with or without the final dot: they always mean this machine.
bool isLoopbackName(const QString& host);

// The addresses of this machine for a loopback name: IPv4 first, as most
// local servers listen there.
QList<QHostAddress> loopbackAddresses();

}  // namespace qv::net

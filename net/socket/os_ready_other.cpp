// Systems without a set of their own: each socket's notifier serves.
#include "net/socket/os_ready.h"

namespace qv::net {

ReadySet::ReadySet(std::function<bool()> mayTake) : m_mayTake(std::move(mayTake))
{}

ReadySet::~ReadySet() = default;

bool ReadySet::add(qintptr, Entry&)
{
    return false;
}

void ReadySet::setWatching(qintptr, const Entry&, bool)
{}

void ReadySet::remove(qintptr, const Entry&)
{}

void ReadySet::takeReady()
{}

}  // namespace qv::net

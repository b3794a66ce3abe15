// Systems without a direct read here: Qt reads.
#include "net/socket/os_read.h"

#include <QSocketNotifier>
#include <QTcpSocket>

namespace qv::net {

DirectRead::DirectRead(QTcpSocket& socket, QSocketNotifier& notifier, ReadySet&,
                       std::function<void()> readable)
    : QObject(&socket), m_notifier(&notifier), m_descriptor(-1), m_readable(std::move(readable))
{}

DirectRead::~DirectRead() = default;

qint64 DirectRead::read(char*, qint64)
{
    return -1;
}

QAbstractSocket::SocketError DirectRead::failureKind() const
{
    return QAbstractSocket::UnknownSocketError;
}

void DirectRead::setWatching(bool)
{}

void DirectRead::handToQt()
{}

void DirectRead::stop()
{
    m_stopped = true;
}

void DirectRead::ready()
{}

void DirectRead::leaveSet()
{}

bool DirectRead::eventFilter(QObject*, QEvent*)
{
    return false;
}

DirectRead* readDirectly(QTcpSocket&, ReadySet&, std::function<void()>)
{
    return nullptr;
}

bool directReadBuilt()
{
    return false;
}

}  // namespace qv::net

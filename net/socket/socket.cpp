#include "net/socket/socket.h"

#include "net/socket/event_pacer.h"
#include "net/socket/listener.h"
#include "net/socket/local_host.h"
#include "net/socket/os_peer_end.h"
#include "net/socket/os_read.h"
#include "net/socket/os_send.h"
#include "net/socket/socket_errors.h"

#include <QHostAddress>
#include <QMetaMethod>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <utility>

namespace qv::net {

namespace {

// An address as dotted text; an IPv4 peer of a dual-stack listener comes as
// ::ffff:a.b.c.d and is shown as a.b.c.d.
QString dotted(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

void requirePort(qint32 port, qint32 lowest, const char* property)
{
    if (port < lowest || port > 65535)
        throw socketError(kErrInvalidValue, QStringLiteral("Invalid %1 %2: a port is %3 to 65535")
                                                .arg(QLatin1String(property))
                                                .arg(port)
                                                .arg(lowest));
}

// The most one DataArrival announces (256 KiB).
constexpr qint64 kArrivalLimit = 1 << 18;
// The room for arrivals a connection keeps between them.
constexpr qsizetype kKeptRoom = 4096;
// While more than this waits to go out to a peer, nothing more is read from
// it: a peer that does not read is pushed back on by TCP itself, in place of
// its replies piling up here. Reading starts again once half of it is gone.
constexpr qint64 kUnsentBound = 1 << 20;

// Counts one of our own calls into Qt, during which no signal is raised.
struct InCall {
    explicit InCall(int& depth) : m_depth(++depth) {}
    ~InCall() { --m_depth; }
    int& m_depth;
};

}  // namespace

template <typename Emit>
bool Socket::raise(Emit&& emitIt)
{
    if (m_inCall == 0 && m_context.pacer.mayRunNow()) {
        emitIt();
        return true;
    }
    later(std::forward<Emit>(emitIt));
    return false;
}

Socket::Socket(SocketContext& context, QObject* parent) : QObject(parent), m_context(context)
{}

Socket::~Socket()
{
    // The children die after this; nothing of theirs may reach us then.
    if (m_socket)
        m_socket->disconnect(this);
    if (m_server)
        m_server->disconnect(this);
}

void Socket::setRemotePort(qint32 port)
{
    requirePort(port, 1, "RemotePort");
    m_remotePort = port;
}

void Socket::setLocalPort(qint32 port)
{
    if (m_state != state::kClosed && port == m_localPort)
        return;  // nothing changes
    if (m_state == state::kListening)
        throw socketError(kErrInvalidOperation,
                          QStringLiteral("Cannot use local port %1: already listening on local "
                                         "port %2")
                              .arg(port)
                              .arg(m_localPort));
    if (m_state != state::kClosed)
        throw socketError(kErrInvalidOperation,
                          QStringLiteral("LocalPort cannot change while the socket is in use "
                                         "(state %1)")
                              .arg(m_state));
    requirePort(port, 0, "LocalPort");
    m_localPort = port;
}

QString Socket::target() const
{
    // Without a remote host of its own, the listener names its local port and
    // an accepted element its peer's address.
    const QString host = m_remoteHost.trimmed();
    if (host.isEmpty() && m_server)
        return QStringLiteral("local port %1").arg(m_localPort);
    return (host.isEmpty() ? m_remoteHostIP : host) + u':' + QString::number(m_remotePort);
}

void Socket::Connect()
{
    if (m_state != state::kClosed)
        throw socketError(kErrInvalidOperation,
                          QStringLiteral(
                              "Cannot connect to %1: the socket is not closed (state %2)")
                              .arg(target(), QString::number(m_state)));
    const QString host = m_remoteHost.trimmed();
    if (host.isEmpty())
        throw socketError(kErrHostNotFound,
                          QStringLiteral("Host not found: no remote host is set (port %1)")
                              .arg(m_remotePort));
    if (m_remotePort < 1)
        throw socketError(kErrAddressNotAvailable,
                          QStringLiteral("Address not available: no remote port is set for %1")
                              .arg(host));

    attach(new QTcpSocket(this));
    if (const QHostAddress address(host); !address.isNull()) {
        onResolved({address});
        return;
    }
    if (isLoopbackName(host)) {
        onResolved(loopbackAddresses());
        return;
    }
    m_state = state::kResolvingHost;
    InCall call(m_inCall);
    m_lookup->lookUp(host, this,
                     [this, generation = m_generation](const QList<QHostAddress>& found) {
                         // Nothing for an attempt that was closed or replaced meanwhile.
                         if (generation == m_generation)
                             onResolved(found);
                     });
}

void Socket::onResolved(const QList<QHostAddress>& addresses)
{
    if (addresses.isEmpty()) {
        m_state = state::kError;
        const SocketFailure failure =
            socketFailure(QAbstractSocket::HostNotFoundError, target(), {});
        raise([this, failure] { tellError(failure); });
        return;
    }
    m_addresses = addresses;
    connectNext();
}

void Socket::connectNext()
{
    m_state = state::kConnecting;
    InCall call(m_inCall);
    m_socket->connectToHost(m_addresses.takeFirst(), quint16(m_remotePort));
}

void Socket::Listen()
{
    const QString where = QStringLiteral("local port %1").arg(m_localPort);
    if (m_state == state::kListening)
        throw socketError(kErrInvalidOperation,
                          QStringLiteral("Already listening on %1").arg(where));
    if (m_state != state::kClosed)
        throw socketError(kErrInvalidOperation,
                          QStringLiteral("Cannot listen on %1: the socket is not closed (state %2)")
                              .arg(where, QString::number(m_state)));
    auto* server = new Listener(m_context, this);
    if (!server->listenOn(quint16(m_localPort))) {
        const SocketFailure failure =
            socketFailure(server->serverError(), where, server->errorString());
        delete server;
        throw socketError(failure.number, failure.description);
    }
    m_server = server;
    m_localPort = server->serverPort();
    m_state = state::kListening;
    connect(server, &QTcpServer::newConnection, this, &Socket::onNewConnection);
}

void Socket::Accept(qint32 requestId)
{
    if (m_state != state::kClosed)
        throw socketError(kErrInvalidOperation,
                          QStringLiteral("Cannot accept request %1: the socket is not closed "
                                         "(state %2)")
                              .arg(requestId)
                              .arg(m_state));
    const PendingConnections::Request request = m_context.requests.take(requestId);
    QTcpSocket* socket = request.socket.data();
    if (!socket)
        throw socketError(kErrInvalidArgument,
                          QStringLiteral("No connection request %1 is waiting").arg(requestId));

    socket->setParent(this);
    attach(socket);
    m_state = state::kConnected;
    m_wasConnected = true;
    m_remoteHostIP = request.peerIP;
    m_remotePort = request.peerPort;
    m_localPort = socket->localPort();
    watchForPeerEnd();
    startReading();
    // What came, or ended, before the accept is told as if it happened now.
    if (waiting() > 0 || socket->state() != QAbstractSocket::ConnectedState) {
        later([this] {
            if (waiting() > 0)
                onReadyRead();
            if (m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
                onDisconnected();
        });
    }
}

void Socket::Close()
{
    flushUnsent();
    ++m_generation;
    if (m_server) {
        // Requests taken in and not accepted die with the listener.
        m_server->disconnect(this);
        m_server->stop();
        m_server->deleteLater();
        m_server = nullptr;
    }
    release();
    m_addresses.clear();
    m_state = state::kClosed;
}

QString Socket::LocalHostName() const
{
    return localHostName();
}

QString Socket::LocalIP() const
{
    return localIP();
}

void Socket::SendData(const QString& data)
{
    if (m_state != state::kConnected)
        throw socketError(kErrWrongState,
                          QStringLiteral("Cannot send to %1: not connected (state %2)")
                              .arg(target(), QString::number(m_state)));
    if (data.isEmpty())
        return;
    // What is sent in a turn goes to the system together at the turn's end:
    // a peer that serves several connections (a load of clients in one
    // process) is then woken once for all the replies of a turn, not once a
    // reply, as a plain Qt socket's deferred write does.
    // One byte a character, straight onto what waits ("?" above 255, as
    // toLatin1 gives it), with no byte array of its own.
    const qsizetype at = m_unsent.size();
    m_unsent.resize(at + data.size());
    char* out = m_unsent.data() + at;
    for (const QChar c : data)
        *out++ = c.unicode() > 0xff ? '?' : char(c.unicode());
    if (!m_flushQueued) {
        m_flushQueued = true;
        m_context.pacer.atTurnEnd(this, [this] { flushUnsent(); });
    }
}

void Socket::flushUnsent()
{
    m_flushQueued = false;
    // Out of the way while it goes; put back empty afterwards, so that its
    // room serves the next turn's replies without an allocation.
    QByteArray bytes;
    bytes.swap(m_unsent);
    const bool allSent = handOver(bytes);
    bytes.resize(0);
    if (m_unsent.isEmpty())
        m_unsent.swap(bytes);
    if (allSent)
        completeSend();
    else if (!m_sendHeld && m_socket && m_socket->bytesToWrite() > kUnsentBound)
        holdForUnsent();
}

void Socket::holdForUnsent()
{
    m_sendHeld = true;
    if (m_reader)
        m_reader->setWatching(false);
    else
        m_socket->setReadBufferSize(std::max<qint64>(1, m_socket->bytesAvailable()));
}

void Socket::readOnAfterUnsent()
{
    m_sendHeld = false;
    if (m_reader)
        m_reader->setWatching(!m_readHeld);
    else
        m_socket->setReadBufferSize(kArrivalLimit);
    // What came before the hold and was not taken is told again.
    if (waiting() > 0)
        onReadyRead();
}

bool Socket::handOver(const QByteArray& bytes)
{
    // A connection the peer ended meanwhile takes nothing more.
    if (bytes.isEmpty() || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    InCall call(m_inCall);
    // With nothing queued before them, the bytes go straight to the system,
    // as far as it takes them: a reply per arrival then arms and disarms no
    // write notifier in the event loop.
    qint64 sent = 0;
    if (m_socket->bytesToWrite() == 0 && m_socket->socketDescriptor() != -1)
        sent = sendDirect(m_socket->socketDescriptor(), bytes.constData(), bytes.size());
    if (sent == bytes.size())
        return true;
    connect(m_socket, &QIODevice::bytesWritten, this, &Socket::onBytesWritten,
            Qt::UniqueConnection);
    m_socket->write(bytes.constData() + sent, bytes.size() - sent);
    // Handed to the system at once, as far as it takes it: a peer that has
    // stopped sending is closed in the next event, and what Qt still held
    // then would be lost.
    m_socket->flush();
    return false;
}

QString Socket::GetData()
{
    if (m_reader) {
        const QString text = QString::fromLatin1(m_received);
        tookReceived();
        return text;
    }
    const qint64 waiting = takeWaiting();
    if (waiting <= 0)
        return {};
    // Read where it is widened, without a byte array between.
    QVarLengthArray<char, 1024> bytes(waiting);
    const qint64 got = m_socket->read(bytes.data(), waiting);
    return QString::fromLatin1(bytes.constData(), std::max<qint64>(0, got));
}

QByteArray Socket::GetBytes()
{
    if (m_reader) {
        QByteArray bytes;
        bytes.swap(m_received);
        tookReceived();
        return bytes;
    }
    const qint64 waiting = takeWaiting();
    if (waiting <= 0)
        return {};
    QByteArray bytes(waiting, Qt::Uninitialized);
    bytes.resize(std::max<qint64>(0, m_socket->read(bytes.data(), waiting)));
    return bytes;
}

qint64 Socket::takeWaiting()
{
    if (!m_socket)
        return 0;
    // Room in the read buffer again: the end, if it came, may be read now.
    readOnAfterPeerEnd();
    // What the read buffer holds is all there is: reading it in one piece of
    // its size costs one allocation where reading all would grow a buffer
    // in steps and shrink it again.
    return m_socket->bytesAvailable();
}

qint64 Socket::waiting() const
{
    if (m_reader)
        return m_received.size();
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void Socket::tookReceived()
{
    // The room is kept for the next arrival, unless a big one made it big.
    if (m_received.capacity() > kKeptRoom)
        m_received = QByteArray();
    else
        m_received.resize(0);
    // Bytes that waited in the system for room are read now.
    if (m_reader && m_readHeld) {
        m_readHeld = false;
        m_reader->setWatching(!m_sendHeld);
    }
}

void Socket::startReading()
{
    m_reader = readDirectly(*m_socket, m_context.ready, [this] { onReadable(); });
    if (!m_reader) {
        hearQtRead();
        return;
    }
    takeFromQt();
    // Reading its buffer, Qt may have set its own notice going again.
    m_reader->setWatching(true);
}

void Socket::takeFromQt()
{
    const qint64 held = m_socket->bytesAvailable();
    if (held <= 0)
        return;
    const qsizetype at = m_received.size();
    m_received.resize(at + held);
    const qint64 got = m_socket->read(m_received.data() + at, held);
    m_received.resize(at + std::max<qint64>(0, got));
}

void Socket::onReadable()
{
    // While the arrival waits its turn, the socket reads no further, as in
    // onReadyRead: what comes behind, the end of sending too, waits in the
    // system until the arrival is handled.
    if (!raise([this] { readArrival(); })) {
        m_readHeld = true;
        m_reader->setWatching(false);
    }
}

void Socket::readArrival()
{
    if (!m_reader)
        return;
    // Held while its replies wait: the notice comes again once they are
    // gone, and no arrival waits its turn meanwhile.
    if (m_sendHeld) {
        m_readHeld = false;
        return;
    }
    const qint64 room = kArrivalLimit - m_received.size();
    if (room <= 0) {
        // Nobody took what waits: the rest waits in the system meanwhile.
        m_readHeld = true;
        m_reader->setWatching(false);
        return;
    }
    if (m_readHeld) {
        m_readHeld = false;
        m_reader->setWatching(!m_sendHeld);
    }
    QByteArray& into = m_context.readRoom;
    if (into.size() < kArrivalLimit)
        into.resize(kArrivalLimit);
    const qint64 got = m_reader->read(into.data(), room);
    if (got < 0) {
        // The end of the peer's sending, or a failure: Qt reads it and
        // closes the socket, as it does where it reads itself. What this
        // turn sent, the reply to the last arrival among it, goes out first.
        const quint64 generation = m_generation;
        if (m_flushQueued)
            flushUnsent();
        if (generation != m_generation || !m_reader)
            return;
        hearQtRead();
        m_reader->handToQt();
        return;
    }
    if (got == 0)
        return;
    m_received.append(into.constData(), got);
    if (m_received.size() >= kArrivalLimit) {
        m_readHeld = true;
        m_reader->setWatching(false);
    }
    announceArrival();
}

void Socket::announceArrival()
{
    const qint64 waiting = this->waiting();
    if (waiting <= 0 || m_sendHeld)
        return;
    const auto total = qint32(std::min<qint64>(waiting, std::numeric_limits<qint32>::max()));
    if (m_relay)
        m_relay->relayDataArrival(m_relayIndex, *this, total);
    emit DataArrival(total);
}

void Socket::attach(QTcpSocket* socket)
{
    ++m_generation;
    m_socket = socket;
    // What one arrival hands over is bounded, so that a fast peer cannot make
    // one handler hold the thread for long; the rest waits in the system.
    socket->setReadBufferSize(kArrivalLimit);
    m_wasConnected = false;
    // Each signal connection costs an idle connection memory: Qt's read and
    // write notices are heard only once Qt reads or holds bytes to write,
    // and an accepted socket needs no notice of its connecting.
    if (socket->state() != QAbstractSocket::ConnectedState)
        connect(socket, &QAbstractSocket::connected, this, &Socket::onConnected);
    connect(socket, &QAbstractSocket::disconnected, this, &Socket::onDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &Socket::onSocketError);
}

void Socket::hearQtRead()
{
    connect(m_socket, &QIODevice::readyRead, this, &Socket::onReadyRead, Qt::UniqueConnection);
}

void Socket::release()
{
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    socket->disconnect(this);
    m_peerEnd = nullptr;
    if (m_reader)
        m_reader->stop();
    m_reader = nullptr;
    m_readHeld = false;
    m_sendHeld = false;
    m_received.clear();  // what was read and not taken goes with the connection
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // Let what is queued go out, then go.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

void Socket::onConnected()
{
    m_state = state::kConnected;
    m_wasConnected = true;
    m_remoteHostIP = dotted(m_socket->peerAddress());
    watchForPeerEnd();
    startReading();
    raise([this] {
        if (m_relay)
            m_relay->relayConnected(m_relayIndex, *this);
        emit Connected();
    });
}

void Socket::onReadyRead()
{
    if (m_reader) {
        // Qt read by itself after all (after a failure it was handed): what
        // it read comes behind what was read before.
        takeFromQt();
        raise([this] { announceArrival(); });
        return;
    }
    // Held for its unsent bytes, the socket reads no further; what came is
    // told once the hold ends.
    if (m_sendHeld) {
        m_socket->setReadBufferSize(std::max<qint64>(1, m_socket->bytesAvailable()));
        return;
    }
    const bool now = raise([this] {
        if (m_sendHeld)
            return;
        m_socket->setReadBufferSize(kArrivalLimit);
        announceArrival();
        readOnAfterPeerEnd();
    });
    // While the arrival waits its turn, the socket reads no further: the
    // peer's end of sending, coming behind, is then seen only once the
    // arrival is handled, and its reply can still go out.
    if (!now)
        m_socket->setReadBufferSize(std::max<qint64>(1, m_socket->bytesAvailable()));
}

void Socket::onBytesWritten()
{
    const qint64 unsent = m_socket->bytesToWrite();
    if (m_sendHeld && unsent <= kUnsentBound / 2)
        readOnAfterUnsent();
    if (unsent == 0)
        completeSend();
}

void Socket::completeSend()
{
    // Nobody awaiting it, the event is not queued at all.
    if (m_sendCompleteHeard || (m_relay && m_relay->relaysSendComplete())) {
        raise([this] {
            if (m_relay && m_relay->relaysSendComplete())
                m_relay->relaySendComplete(m_relayIndex, *this);
            emit SendComplete();
        });
    }
}

// Asking whether SendComplete is connected costs a look-up in the
// meta-object at every send; a note of the first connection costs nothing.
void Socket::connectNotify(const QMetaMethod& signal)
{
    if (!m_sendCompleteHeard && signal == QMetaMethod::fromSignal(&Socket::SendComplete))
        m_sendCompleteHeard = true;
}

void Socket::onDisconnected()
{
    if (!m_wasConnected)
        return;
    if (m_state == state::kConnected)
        m_state = state::kClosing;
    raise([this] {
        if (m_relay)
            m_relay->relayClosed(m_relayIndex, *this);
        emit Closed();
    });
}

void Socket::onSocketError()
{
    QAbstractSocket::SocketError error = m_socket->error();
    QString detail = m_socket->errorString();
    // A direct read that failed leaves Qt only the end to find: the failure
    // is told as Qt tells a failed read of its own.
    if (error == QAbstractSocket::RemoteHostClosedError && m_reader && m_reader->failure() != 0) {
        error = m_reader->failureKind();
        detail = qt_error_string(m_reader->failure());
    }
    // The peer's hang-up is not an error: Closed follows.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    // An address that does not answer: the host may have another.
    if (!m_wasConnected && !m_addresses.isEmpty()) {
        release();
        attach(new QTcpSocket(this));
        connectNext();
        return;
    }
    m_state = state::kError;
    const SocketFailure failure = socketFailure(error, target(), detail);
    raise([this, failure] { tellError(failure); });
}

void Socket::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        const QHostAddress peer = socket->peerAddress();
        if (m_context.lastPeerText.isEmpty() || peer != m_context.lastPeer) {
            m_context.lastPeer = peer;
            m_context.lastPeerText = dotted(peer);
        }
        const QString peerIP = m_context.lastPeerText;
        const qint32 id = m_context.requests.add(socket, peerIP, socket->peerPort());
        m_remoteHostIP = peerIP;
        m_state = state::kConnectionPending;
        if (m_relay)
            m_relay->relayConnectionRequest(m_relayIndex, *this, id);
        emit ConnectionRequest(id);
        if (m_state == state::kConnectionPending)
            m_state = state::kListening;
    }
}

void Socket::watchForPeerEnd()
{
    m_peerEnd = net::watchPeerEnd(*m_socket, [this] { readOnAfterPeerEnd(); });
}

void Socket::readOnAfterPeerEnd()
{
    if (!m_peerEnd || !m_peerEnd->ended() || m_readOnQueued)
        return;
    // An arrival that waits its turn holds the read back until it is handled
    // (the socket's read buffer is full till then); it asks again after.
    m_readOnQueued = true;
    m_context.pacer.atTurnEnd(this, [this, generation = m_generation] {
        m_readOnQueued = false;
        if (generation != m_generation || !m_peerEnd)
            return;
        // The end closes the socket: what the turn sent goes out first.
        flushUnsent();
        if (m_peerEnd)
            m_peerEnd->readOn();
    });
}

void Socket::tellError(const SocketFailure& failure)
{
    if (m_relay)
        m_relay->relayError(m_relayIndex, *this, failure.number, failure.description);
    emit Error(failure.number, failure.description);
}

void Socket::later(const std::function<void()>& emitIt)
{
    m_context.pacer.post(this, [this, emitIt, generation = m_generation] {
        // Nothing of a socket that was closed or replaced meanwhile.
        if (generation == m_generation)
            emitIt();
    });
}

}  // namespace qv::net

#pragma once

// One element of the socket control: a TCP connection, or a listener, on the
// thread that owns it. Nothing here blocks; results come as signals.
//
// Using it
//   SocketContext context;                  // shared by the thread's sockets (the window owns it)
//   Socket client(context);
//   client.setRemoteHost("127.0.0.1");      // dotted address or host name
//   client.setRemotePort(23);               // 1..65535, else error 380
//   client.Connect();                       // Connected(), or Error(10061, ...) later
//   client.SendData(text);                  // one byte a character; SendComplete() later
//   QString piece = client.GetData();       // inside DataArrival: every byte waiting
//                                           // (GetBytes(): the same as a QByteArray)
//   client.Close();                         // always allowed; State() is 0 afterwards
//
//   Socket listener(context);
//   listener.setLocalPort(0);               // 0: the system picks; LocalPort() then tells
//   listener.Listen();                      // State() 2
//   // ConnectionRequest(id): listener.RemoteHostIP() is the requester's address.
//   // Any closed element takes the request over, at once or later:
//   Socket element(context);
//   element.Accept(id);                     // State() 7, RemoteHostIP() the peer's
//   // The peer hangs up: Closed(), State() 8, RemoteHostIP() still the peer's.
//   // An element may be deleted (deleteLater) right after Close(), also inside Closed().
//
// State(): 0 closed, 1 open, 2 listening, 3 connection pending (on the listener while its
// ConnectionRequest runs), 4 resolving host, 6 connecting (a resolved host goes straight on,
// 5 is never left standing), 7 connected, 8 the peer closed, 9 error (until Close()).
//
// Host names: an address literal and "localhost" (see isLoopbackName) connect at once, without
// a lookup; any other name is looked up through the element's NameLookup (the system's resolver
// unless setNameLookup gave another), and its addresses are tried in turn until one connects.
//
// Errors: a call that cannot be done throws PlatformError (numbers in common/error_numbers.h):
// 40020 Connect/Listen/Accept when not closed, or setLocalPort while busy; 40006 SendData
// without a connection; 40014 Accept of an unknown or vanished request; 380 a port out of
// range; 11001 Connect without a host; 10048/10013 Listen on a taken or forbidden port.
// A connection attempt that fails later (refused 10061, host not found 11001, timed out,
// unreachable) raises Error() and leaves State() 9; the description names host and port.
// Error() is never raised from inside a call: it waits for the event loop.
// While many connections are busy, events may come a few turns of the event loop later
// (see EventPacer); each element's events keep their order.

#include "net/socket/name_lookup.h"
#include "net/socket/socket_context.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

namespace qv::net {

class DirectRead;
class Listener;
class PeerEndWatch;

// The values of State().
namespace state {
inline constexpr qint16 kClosed = 0, kOpen = 1, kListening = 2, kConnectionPending = 3,
                        kResolvingHost = 4, kHostResolved = 5, kConnecting = 6, kConnected = 7,
                        kClosing = 8, kError = 9;
}  // namespace state

class Socket;
struct SocketFailure;

// Where an element of a set of sockets (SocketArray) hands its events, each
// ahead of its own signal and with no signal between: a connection of the
// set then costs no signal connection of its own, and an arrival, the one
// event that a busy connection raises for every message, no signal call.
class EventRelay {
public:
    virtual void relayConnectionRequest(qint16 index, const Socket& element, qint32 requestId) = 0;
    virtual void relayConnected(qint16 index, const Socket& element) = 0;
    virtual void relayDataArrival(qint16 index, const Socket& element, qint32 bytesTotal) = 0;
    // Asked at every completed send: SendComplete is relayed only when true.
    virtual bool relaysSendComplete() const = 0;
    virtual void relaySendComplete(qint16 index, const Socket& element) = 0;
    virtual void relayClosed(qint16 index, const Socket& element) = 0;
    virtual void relayError(qint16 index, const Socket& element, qint32 number,
                            const QString& description) = 0;

protected:
    ~EventRelay() = default;
};

class Socket : public QObject {
    Q_OBJECT
public:
    explicit Socket(SocketContext& context, QObject* parent = nullptr);
    ~Socket() override;

    QString RemoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString& host) { m_remoteHost = host; }
    qint32 RemotePort() const { return m_remotePort; }
    void setRemotePort(qint32 port);
    qint32 LocalPort() const { return m_localPort; }
    void setLocalPort(qint32 port);
    // Where Connect looks host names up from now on; `lookup` outlives the element.
    void setNameLookup(const NameLookup& lookup) { m_lookup = &lookup; }

    // Starts connecting to RemoteHost (blanks around it are ignored) on RemotePort.
    void Connect();
    // Listens on LocalPort on every local address.
    void Listen();
    // Takes over the connection waiting under `requestId`.
    void Accept(qint32 requestId);
    // Ends the connection or stops listening (queued bytes still go out);
    // requests this element took in and nobody accepted are dropped.
    void Close();

    qint16 State() const { return m_state; }
    // The peer's address as dotted text; kept after the connection ended.
    QString RemoteHostIP() const { return m_remoteHostIP; }
    QString LocalHostName() const;
    QString LocalIP() const;

    // Queues the text, one byte a character; a character above 255 goes out as "?".
    void SendData(const QString& data);
    // Every byte waiting, one character a byte; empty when nothing waits.
    // One DataArrival announces at most 256 KiB; more comes in the next.
    QString GetData();
    // The same bytes as they are (the byte-array form of GetData).
    QByteArray GetBytes();

    // Hands every event to `relay` under `index` first (null: to nobody).
    void relayEvents(EventRelay* relay, qint16 index)
    {
        m_relay = relay;
        m_relayIndex = index;
    }

signals:
    void Connected();
    void DataArrival(qint32 bytesTotal);
    // All queued bytes are handed to the system.
    void SendComplete();
    // The peer ended the connection.
    void Closed();
    void ConnectionRequest(qint32 requestId);
    void Error(qint32 number, const QString& description);

private:
    void attach(QTcpSocket* socket);
    void onResolved(const QList<QHostAddress>& addresses);
    // Connects to the next address of m_addresses.
    void connectNext();
    void release();
    void onConnected();
    void onReadyRead();
    void onBytesWritten();
    // SendComplete, once all that was given is with the system.
    void completeSend();
    // Hands what SendData queued in this turn to the system.
    void flushUnsent();
    // Reads nothing more from the peer while what waits to go out to it is
    // over the bound (see kUnsentBound), and reads on once it has drained.
    void holdForUnsent();
    void readOnAfterUnsent();
    // Writes `bytes` out; true when the system took them all at once.
    bool handOver(const QByteArray& bytes);
    // The bytes GetData and GetBytes hand over (0 without a connection).
    qint64 takeWaiting();
    // How many bytes wait to be taken.
    qint64 waiting() const;
    // After m_received was taken: its room kept, and reading on if it was full.
    void tookReceived();
    // Reads from the connection's descriptor itself where the system allows
    // it (see DirectRead), from now on.
    void startReading();
    // Hears Qt's notice of bytes it has read itself (where it reads).
    void hearQtRead();
    // Moves what Qt's read buffer holds behind m_received.
    void takeFromQt();
    // The direct read's notice of bytes waiting.
    void onReadable();
    // Reads what waits, as far as the arrival limit, and announces it.
    void readArrival();
    // DataArrival (and the relay's) for what waits, if anything does.
    void announceArrival();
    void onDisconnected();
    void onSocketError();
    void onNewConnection();
    void connectNotify(const QMetaMethod& signal) override;
    // Watches the new connection for the end of the peer's sending (see PeerEndWatch).
    void watchForPeerEnd();
    // Once the peer has ended its sending, lets the socket read on at the
    // turn's end, behind the turn's replies.
    void readOnAfterPeerEnd();
    // Emits now, or from the event loop when inside one of our own calls or
    // when the event has to wait its turn (see EventPacer); true when now.
    // Only an event that waits is made a std::function.
    template <typename Emit>
    bool raise(Emit&& emitIt);
    // Emits from the event loop, behind the events that wait.
    void later(const std::function<void()>& emitIt);
    // Error() (and the relay's) for `failure`.
    void tellError(const SocketFailure& failure);
    QString target() const;

    SocketContext& m_context;
    const NameLookup* m_lookup = &systemNameLookup();
    QList<QHostAddress> m_addresses;  // those of the remote host still to try
    QTcpSocket* m_socket = nullptr;
    Listener* m_server = nullptr;
    qint16 m_state = state::kClosed;
    QString m_remoteHost;
    qint32 m_remotePort = 0;
    qint32 m_localPort = 0;
    QString m_remoteHostIP;
    bool m_wasConnected = false;  // the current socket got as far as connected
    int m_inCall = 0;             // inside one of our own calls into Qt
    quint64 m_generation = 0;     // which socket a waiting signal belongs to
    QByteArray m_unsent;          // sent in this turn, for the system at its end
    bool m_flushQueued = false;
    PeerEndWatch* m_peerEnd = nullptr;  // where the system needs one; a child of m_socket
    DirectRead* m_reader = nullptr;     // where the system allows one; a child of m_socket
    QByteArray m_received;              // read by m_reader, not yet taken
    bool m_readHeld = false;            // m_reader watches for nothing until an arrival is handled
    bool m_sendHeld = false;            // nothing is read until the unsent bytes drain
    bool m_readOnQueued = false;
    bool m_sendCompleteHeard = false;  // someone has listened to SendComplete
    EventRelay* m_relay = nullptr;
    qint16 m_relayIndex = 0;
};

}  // namespace qv::net

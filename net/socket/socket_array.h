#pragma once

// The indexed set of socket elements that the server tab uses: Socket(0)
// exists from the start, further elements are loaded and unloaded by index.
// Each element's events come out of the set with the element's index.
//
//   SocketArray Socket(context);    // what the thread's sockets share
//   Socket(0).setLocalPort(23);
//   Socket(0).Listen();
//   // ConnectionRequest(0, id):
//   Socket.Load(1);
//   Socket(1).Accept(id);
//   // Closed(1):
//   Socket(1).Close();
//   Socket.Unload(1);        // also inside Closed(1): the element goes at once,
//                            // nothing more of it is delivered, its memory later
//
// Errors throw PlatformError: 340 an index with no element, 360 Load of an
// index already loaded, 362 Unload of element 0.

#include "net/socket/socket.h"
#include "net/socket/socket_context.h"

#include <QMetaMethod>
#include <QObject>
#include <QString>

#include <vector>

namespace qv::net {

class SocketArray : public QObject, private EventRelay {
    Q_OBJECT
public:
    // The highest index an element can have (the index is 16-bit).
    static constexpr qint16 kMaxIndex = 32767;

    explicit SocketArray(SocketContext& context, QObject* parent = nullptr);
    ~SocketArray() override;

    // Element `index`; throws 340 when none is loaded there.
    Socket& operator()(qint16 index) const;
    bool isLoaded(qint16 index) const;
    // Creates a fresh element (closed, no local port) at `index` >= 1.
    void Load(qint16 index);
    // Takes element `index` out of the set and deletes it once control is
    // back in the event loop; whatever it still had pending is not delivered.
    void Unload(qint16 index);
    // The lowest index >= 1 with no element, or -1 when every index is taken.
    qint16 lowestFree() const;
    // Loaded elements, element 0 included.
    int count() const { return m_count; }

    // Drops a connection request that no element will accept: the peer is
    // disconnected at once.
    void Refuse(qint32 requestId);

signals:
    void ConnectionRequest(qint16 index, qint32 requestId);
    void DataArrival(qint16 index, qint32 bytesTotal);
    void Closed(qint16 index);
    void Connected(qint16 index);
    void SendComplete(qint16 index);
    void Error(qint16 index, qint32 number, const QString& description);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    // Each event goes out with the element's index, and only while the
    // element is still the one loaded at that index.
    void relayConnectionRequest(qint16 index, const Socket& element, qint32 requestId) override;
    void relayConnected(qint16 index, const Socket& element) override;
    void relayDataArrival(qint16 index, const Socket& element, qint32 bytesTotal) override;
    bool relaysSendComplete() const override { return m_forwardingSendComplete; }
    void relaySendComplete(qint16 index, const Socket& element) override;
    void relayClosed(qint16 index, const Socket& element) override;
    void relayError(qint16 index, const Socket& element, qint32 number,
                    const QString& description) override;
    void create(qint16 index);
    // Whether `element` is still the one loaded at `index`.
    bool holds(qint16 index, const Socket* element) const;

    SocketContext& m_context;
    std::vector<Socket*> m_elements;  // by index; null where none is loaded
    int m_count = 0;
    bool m_forwardingSendComplete = false;  // someone listens to SendComplete
};

}  // namespace qv::net

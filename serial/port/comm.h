#pragma once

#include "serial/port/backend.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace qv::serial {

// OnComm event codes.
namespace ev {
inline constexpr qint16 kSend = 1, kReceive = 2, kCts = 3, kDsr = 4, kCd = 5, kRing = 6, kEof = 7;
inline constexpr qint16 kBreak = 1001, kCtsTimeout = 1002, kDsrTimeout = 1003, kFrame = 1004,
                        kOverrun = 1006, kCdTimeout = 1007, kRxOver = 1008, kRxParity = 1009,
                        kTxFull = 1010;
}  // namespace ev

// The serial port component: one port, driven through properties and one
// event, all on the thread that owns it. Writing a property it cannot use
// throws PlatformError at that write. Received bytes are held as they come,
// one character a byte, in a buffer that grows rather than drop any.
class Comm : public QObject {
    Q_OBJECT
public:
    // Maps a port number to the device that serves it.
    using DeviceResolver = std::function<QString(int port)>;

    Comm(std::unique_ptr<SerialBackend> backend, DeviceResolver resolve, QObject* parent = nullptr);
    ~Comm() override;

    qint16 CommPort() const { return m_commPort; }
    void setCommPort(qint16 port);
    QString Settings() const { return m_settingsText; }
    void setSettings(const QString& text);
    qint16 InputLen() const { return m_inputLen; }
    void setInputLen(qint16 count);
    qint16 RThreshold() const { return m_rThreshold; }
    void setRThreshold(qint16 count);
    QString ParityReplace() const { return m_parityReplace; }
    void setParityReplace(const QString& text) { m_parityReplace = text; }
    qint16 InBufferSize() const { return m_inBufferSize; }
    void setInBufferSize(qint16 bytes);
    bool RTSEnable() const { return m_rts; }
    void setRTSEnable(bool on) { m_rts = on; }
    bool DTREnable() const { return m_dtr; }
    void setDTREnable(bool on) { m_dtr = on; }
    qint32 Handshaking() const { return m_handshaking; }
    void setHandshaking(qint32 mode);
    // Settings, RTS, DTR and handshaking take effect when the port opens.
    bool PortOpen() const { return m_open; }
    void setPortOpen(bool open);

    // Each character goes out as one byte; one above 255 goes out as "?".
    void setOutput(const QString& text);
    // Received characters waiting; at most 32767, the rest keeps waiting.
    qint16 InBufferCount() const;
    // Takes the waiting characters (at most InputLen of them when it is above
    // 0), one character a byte. After the device was lost, the first read
    // throws error 8020.
    QByteArray Input();
    qint16 CommEvent() const { return m_commEvent; }
    bool CTSHolding() const { return m_lines.cts; }

signals:
    // Raised once per event or error while the port is open; CommEvent
    // tells which. Events raised while one is being handled wait their turn.
    void OnComm();

private:
    void onReadyRead();
    void onLost();
    void pollLines();
    void raise(qint16 code);
    void raiseCounted(qint16 code, quint32 times);
    void requireClosed(const char* what) const;
    void requireOpen() const;

    std::unique_ptr<SerialBackend> m_backend;
    DeviceResolver m_resolve;

    qint16 m_commPort = 1;
    QString m_settingsText = QStringLiteral("9600,N,8,1");
    LineSettings m_settings;
    qint16 m_inputLen = 0;
    qint16 m_rThreshold = 0;
    QString m_parityReplace = QStringLiteral("?");
    qint16 m_inBufferSize = 1024;
    bool m_rts = false;
    bool m_dtr = false;
    qint32 m_handshaking = 0;

    bool m_open = false;
    bool m_readFailed = false;  // the device was lost; the next Input reports it
    QByteArray m_in;

    QTimer m_poll;
    bool m_haveStatus = false;
    ModemLines m_lines;
    LineCounts m_counts;

    qint16 m_commEvent = 0;
    std::deque<qint16> m_pending;
    bool m_receivePending = false;
    bool m_delivering = false;
};

}  // namespace qv::serial

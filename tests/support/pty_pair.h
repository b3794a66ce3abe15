#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// A real pseudo-terminal pair. The program opens the slave side as its
// serial device; the test plays the instrument on the master side.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slaveName() const { return m_slaveName; }
    // Both ends are closed in programs this one starts, unless a test hands
    // them on.
    int masterFd() const { return m_master; }
    int slaveFd() const { return m_slave; }
    // The program's side as the kernel holds it, in the words of stty:
    // "speed 9600 cs8 -parenb -parodd -cmspar -cstopb -crtscts -ixon -ixoff
    // -ixany", with "start=17 stop=19" (the flow-control bytes) when ixon or
    // ixoff is on.
    QString settings() const;
    // Every byte of those settings, to show that nothing changed.
    QByteArray rawSettings() const;
    // Writes every byte to the program's side (blocking until taken).
    bool write(const QByteArray& bytes);
    // What the program has sent so far and was not yet collected; never blocks.
    QByteArray readAvailable();
    // Closes the instrument's side: the program's device goes away.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

// Links ports/COM<port> in the program folder to `device`.
bool linkPort(const QString& programFolder, int port, const QString& device);

}  // namespace qv::test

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

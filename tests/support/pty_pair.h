#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// A real pseudo-terminal pair. The program opens the slave side as its
// serial device; the test plays the instrument on the master side.
//
// On Windows it is a null-modem pair of COM ports named in the environment,
// QV_TEST_COM_PAIR="COMa,COMb": the program opens \\.\COMa, the test plays
// the instrument on COMb. The pair lasts for the whole test program, so each
// PtyPair starts by throwing away what the previous one left in transit.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_master != -1; }
    QString slaveName() const { return m_slaveName; }
    // Both ends are closed in programs this one starts, unless a test hands
    // them on.
    int masterFd() const { return int(m_master); }
    int slaveFd() const { return int(m_slave); }
    // The program's side as the kernel holds it, in the words of stty:
    // "speed 9600 cs8 -parenb -parodd -cmspar -cstopb -crtscts -ixon -ixoff
    // -ixany", with "start=17 stop=19" (the flow-control bytes) when ixon or
    // ixoff is on.
    QString settings() const;
    // Whether the pair is a pseudo-terminal pair, whose settings() and
    // rawSettings() tell what the kernel holds; a COM port pair of the
    // system's own keeps its settings to itself (both are empty) and its
    // device stays when the instrument's side closes.
    static bool isPseudoTerminal();
    // Whether settings() and rawSettings() tell what a Linux kernel holds for
    // the program's side: on a pseudo-terminal pair, and under Wine on a COM
    // pair linked to one (read there with stty).
    static bool settingsReadable();
    // Every byte of those settings, to show that nothing changed.
    QByteArray rawSettings() const;
    // Writes every byte to the program's side (blocking until taken).
    bool write(const QByteArray& bytes);
    // What the program has sent so far and was not yet collected; never blocks.
    QByteArray readAvailable();
    // Closes the instrument's side: the program's device goes away.
    void closeMaster();

private:
    // Descriptors, or on Windows the instrument's COM port HANDLE (master).
    qintptr m_master = -1;
    qintptr m_slave = -1;
    QString m_slaveName;
};

}  // namespace qv::test

class QProcess;

namespace qv::test {

// Links ports/COM<port> in the program folder to `device`.
bool linkPort(const QString& programFolder, int port, const QString& device);

// Makes the program's side of the pair a port of the program in
// programFolder: port `wanted` linked to it where ports may be linked, else
// the COM port it is. Returns the port number, or -1.
int attachAsPort(const QString& programFolder, const PtyPair& pair, int wanted = 1);

// Starts `holder` with the program's side of the pair open in it, and the
// instrument's side too when `farEndToo`, as a program that did not take a
// lock file. False where a child cannot be handed a device here.
bool startHolder(QProcess& holder, const PtyPair& pair, bool farEndToo);

}  // namespace qv::test

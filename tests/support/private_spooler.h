#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// A CUPS scheduler of the test's own, in a temporary folder, reached through a
// local socket there; the machine's printers and its own scheduler are left
// alone. Queues print to a file in outputFolder().
//
// start() points CUPS_SERVER (and CUPS_SERVERROOT, for the client settings)
// of this process at the private scheduler. libcups takes the server name
// once, at its first use in a process, so start() must run before anything
// touches the print system (QPrinterInfo, QPrinter); one spooler per process.
//
// Needs cupsd, lpadmin and lpstat (cups-daemon, cups-client), and root, as
// cupsd hands its filters to user lp.
class PrivateSpooler {
public:
    PrivateSpooler() = default;
    ~PrivateSpooler();
    PrivateSpooler(const PrivateSpooler&) = delete;
    PrivateSpooler& operator=(const PrivateSpooler&) = delete;

    // Why no private scheduler can run here (cupsd missing, or no CUPS on
    // this system); empty when it can.
    static QString whyUnavailable();

    // Starts the scheduler, without any queue, and waits until it answers.
    bool start();
    // Adds a PostScript queue that writes to outputFolder() and makes it the default.
    bool addDefaultQueue(const QString& name = QStringLiteral("Q"));

    QString outputFolder() const;
    // Waits until the queue is idle and the job's file is written; its bytes,
    // or empty when none arrived in time.
    QByteArray waitForOutput(int timeoutMs);

    // The job's first page rendered by ghostscript at `dpi`; null when gs
    // is missing or fails (errorText() says why).
    QImage renderFirstPage(int dpi);

    // What went wrong last, with the scheduler's own log, for test messages.
    QString errorText() const;

private:
    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
    bool fail(const QString& what);

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/qv-cups-XXXXXX")};
    QProcess m_cupsd;
    QString m_error;
};

}  // namespace qv::test

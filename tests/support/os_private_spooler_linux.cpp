#include "tests/support/private_spooler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv::test {

namespace {

const QString cupsdPath = QStringLiteral("/usr/sbin/cupsd");
const QString lpadminPath = QStringLiteral("/usr/sbin/lpadmin");
const QString lpstatPath = QStringLiteral("lpstat");
constexpr int pollMs = 50;

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

// Hands a folder or a file to the user the scheduler runs its filters as.
bool giveTo(const QString& path, const char* user)
{
    const passwd* pw = getpwnam(user);
    return pw && chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

}  // namespace

PrivateSpooler::~PrivateSpooler()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

QString PrivateSpooler::whyUnavailable()
{
    return QFileInfo(cupsdPath).isExecutable()
               ? QString()
               : QStringLiteral("cupsd is not installed (package cups-daemon); scripts/deps.sh "
                                "test installs it");
}

bool PrivateSpooler::fail(const QString& what)
{
    m_error = what;
    return false;
}

bool PrivateSpooler::run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(10000);
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    if (!finished)
        process.kill();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                    QStringLiteral(": ") +
                    (process.error() == QProcess::FailedToStart ? QStringLiteral("cannot start")
                                                                : QString::fromLocal8Bit(text)));
    return true;
}

bool PrivateSpooler::start()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("cannot make a temporary folder: ") + m_dir.errorString());
    const QString dir = m_dir.path();
    const QString socket = dir + QStringLiteral("/cups.sock");
    if (QFile::encodeName(socket).size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        return fail(QStringLiteral("temporary folder path too long for a socket: ") + dir);

    // The filters run as lp and must reach the spool files below the folder.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::ExeOther);
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ssl", "out"})
        if (!QDir(dir).mkpath(QLatin1String(sub)))
            return fail(QStringLiteral("cannot make ") + dir + QLatin1Char('/') +
                        QLatin1String(sub));
    // The scheduler opens its file output without creating it (CUPS 2.4.7):
    // the file is there, empty, for it to write.
    const QString job = dir + QStringLiteral("/out/job");
    if (!QFile(job).open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot make ") + job);
    if (!giveTo(dir + QStringLiteral("/tmp"), "lp") ||
        !giveTo(dir + QStringLiteral("/out"), "lp") || !giveTo(job, "lp"))
        return fail(QStringLiteral("cannot hand the temporary folders to user lp (needs root)"));

    const bool written =
        writeText(dir + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\n"
                                 "WebInterface No\n"
                                 "Browsing No\n"
                                 "LogLevel warn\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(socket)) &&
        writeText(dir + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("FileDevice Yes\n"
                                 "User lp\n"
                                 "Group lp\n"
                                 "SystemGroup root\n"
                                 "ServerRoot %1\n"
                                 "RequestRoot %1/spool\n"
                                 "CacheDir %1/cache\n"
                                 "StateDir %1/state\n"
                                 "TempDir %1/tmp\n"
                                 "ServerKeychain %1/ssl\n"
                                 "Printcap %1/printcap\n"
                                 "AccessLog %1/log/access_log\n"
                                 "ErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\n"
                                 "ServerBin /usr/lib/cups\n"
                                 "DataDir /usr/share/cups\n")
                      .arg(dir));
    if (!written)
        return fail(QStringLiteral("cannot write the scheduler's settings in ") + dir);

    // Everything started from here on, and libcups in this process, talks to
    // the private scheduler; no client settings of the machine or the user
    // may name another default.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");

    // Foreground, as a child that gets SIGTERM should this process die first.
    m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(cupsdPath,
                  {QStringLiteral("-f"), QStringLiteral("-c"), dir + QStringLiteral("/cupsd.conf"),
                   QStringLiteral("-s"), dir + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(5000))
        return fail(QStringLiteral("cannot start cupsd: ") + m_cupsd.errorString());

    const QDeadlineTimer deadline(10000);
    for (;;) {
        QByteArray answer;
        run(lpstatPath, {QStringLiteral("-r")}, &answer);
        if (answer.contains("scheduler is running")) {
            m_error.clear();
            return true;
        }
        if (m_cupsd.state() == QProcess::NotRunning)
            return fail(QStringLiteral("cupsd ended: ") +
                        QString::fromLocal8Bit(m_cupsd.readAll()));
        if (deadline.hasExpired())
            return fail(QStringLiteral("cupsd did not answer within 10 s: ") +
                        QString::fromLocal8Bit(answer));
        QThread::msleep(pollMs);
    }
}

bool PrivateSpooler::addDefaultQueue(const QString& name)
{
    return run(lpadminPath, {QStringLiteral("-p"), name, QStringLiteral("-v"),
                             QStringLiteral("file://") + outputFolder() + QStringLiteral("/job"),
                             QStringLiteral("-E"), QStringLiteral("-m"),
                             QStringLiteral("drv:///sample.drv/generic.ppd")}) &&
           run(lpadminPath, {QStringLiteral("-d"), name});
}

QString PrivateSpooler::outputFolder() const
{
    return m_dir.path() + QStringLiteral("/out");
}

QByteArray PrivateSpooler::waitForOutput(int timeoutMs)
{
    // The scheduler writes the file while the job runs and closes it before
    // the job leaves the list of pending jobs.
    const QString path = outputFolder() + QStringLiteral("/job");
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QByteArray pending;
        const bool listed = run(lpstatPath, {QStringLiteral("-o")}, &pending);
        if (listed && pending.trimmed().isEmpty() && QFileInfo(path).size() > 0) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                m_error.clear();
                return file.readAll();
            }
            fail(QStringLiteral("cannot read ") + path);
        } else if (listed) {
            fail(QStringLiteral("no output in ") + path + QStringLiteral("; pending: ") +
                 QString::fromLocal8Bit(pending));
        }
        if (deadline.hasExpired())
            return {};
        QThread::msleep(pollMs);
    }
}

QString PrivateSpooler::errorText() const
{
    QFile log(m_dir.path() + QStringLiteral("/log/error_log"));
    QString text = m_error;
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = log.readAll();
        if (!bytes.isEmpty())
            text += QStringLiteral("\ncupsd log:\n") + QString::fromLocal8Bit(bytes.right(4000));
    }
    return text;
}

QImage PrivateSpooler::renderFirstPage(int dpi)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) {
        fail(QStringLiteral("ghostscript (gs) is not installed"));
        return {};
    }
    const QString pngPath = outputFolder() + QStringLiteral("/page.png");
    if (!run(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dNOPAUSE"), QStringLiteral("-dFirstPage=1"),
              QStringLiteral("-dLastPage=1"), QStringLiteral("-sDEVICE=png16m"),
              QStringLiteral("-r%1").arg(dpi), QStringLiteral("-o"), pngPath,
              outputFolder() + QStringLiteral("/job")}))
        return {};
    return QImage(pngPath);
}

}  // namespace qv::test

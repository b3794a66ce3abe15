#include "tests/support/read_only_folder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <utility>

namespace qv::test {

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto old = m_old.crbegin(); old != m_old.crend(); ++old) {
        if (old->wasSet)
            qputenv(old->name.constData(), old->value);
        else
            qunsetenv(old->name.constData());
    }
}

void ScopedEnvironment::set(const char* name, const QString& value)
{
    m_old.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, QFile::encodeName(value));
}

namespace {

bool mountCommand(const QStringList& arguments)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), arguments);
    return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
           mount.exitCode() == 0;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(QString folder)
    : m_folder(std::move(folder)), m_permissions(QFile::permissions(m_folder))
{
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (isReadOnly() || !qEnvironmentVariableIsSet("QV_TEST_PRIVATE_MOUNTS"))
        return;
    m_mounted = mountCommand({QStringLiteral("--bind"), m_folder, m_folder});
    if (m_mounted)
        mountCommand({QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), m_folder});
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_folder});
    QFile::setPermissions(m_folder, m_permissions);
}

bool ReadOnlyFolder::isReadOnly() const
{
    QTemporaryFile probe(m_folder + QStringLiteral("/probe-XXXXXX"));
    return !probe.open();
}

}  // namespace qv::test

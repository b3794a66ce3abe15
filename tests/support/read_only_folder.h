#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>

namespace qv::test {

// Sets environment variables for as long as it lives; each gets back its old
// value, or is unset again, at the end.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QString& value);

private:
    struct Old {
        QByteArray name;
        bool wasSet = false;
        QByteArray value;
    };
    QList<Old> m_old;
};

// Makes a folder unwritable for this process while it lives, as an installed
// program's folder is for its users: its write permissions are taken away, and
// where they do not stop this process (root) the folder is mounted read-only
// over itself, in the mount namespace of its own that
// tests/support/private_mounts.sh runs the test in.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a new file can no longer be made in it; false where this
    // process could not be stopped here.
    bool isReadOnly() const;

private:
    QString m_folder;
    QFileDevice::Permissions m_permissions;
    bool m_mounted = false;
};

}  // namespace qv::test

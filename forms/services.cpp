#include "forms/services.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace qv::forms {

QString inProgramFolder(const QString& programFolder, const QString& relativePath)
{
    return QDir::toNativeSeparators(programFolder + QLatin1Char('/') + relativePath);
}

QString userFileDefault(const QString& programFolder, const QString& fileName)
{
    // Asked by trying: permission bits tell nothing of a read-only mount,
    // of access lists on Windows, or of a user who may override them.
    QTemporaryFile probe(programFolder + QStringLiteral("/.quorvane-XXXXXX"));
    if (probe.open())
        return inProgramFolder(programFolder, fileName);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir(documents).exists())
        documents = QDir::homePath();
    return inProgramFolder(documents, fileName);
}

BusyPointer::BusyPointer()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace qv::forms

/*
 * Builds native paths and drives the wait cursor. Qt stacks override cursors, so with nested
 * BusyPointers the wait cursor stays until the last is destroyed.
 */
#include "forms/services.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>

namespace qv::forms {

QString inProgramFolder(const QString& programFolder, const QString& relativePath)
{
    return QDir::toNativeSeparators(programFolder + QLatin1Char('/') + relativePath);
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

#include "forms/services.h"

#include <QDir>

namespace qv::forms {

QString inProgramFolder(const QString& programFolder, const QString& relativePath)
{
    return QDir::toNativeSeparators(programFolder + QLatin1Char('/') + relativePath);
}

} // namespace qv::forms

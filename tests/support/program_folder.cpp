#include "tests/support/program_folder.h"

#include <QDir>

namespace qv::test {

ProgramFolder::ProgramFolder(const QString& languageFile)
{
    QDir(dir.path()).mkdir(QStringLiteral("IAu"));
    if (!languageFile.isNull())
        writeUtf16Le(dir.filePath(QStringLiteral("IAu/QXLang.IAU")), languageFile);
}

forms::AppServices ProgramFolder::services()
{
    return {.programFolder = dir.path(),
            .dialogs = &dialogs,
            .endProgram = [this] { ++ends; },
            .clock = &clock};
}

}  // namespace qv::test

// The program's window for the benchmarks that drive it.
#pragma once

#include "app/main_window.h"
#include "bench/measure.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// Lays out a program folder in `dir` (the shipped language file) and returns
// the window built there, loaded, shown and activated.
inline std::unique_ptr<qv::app::RS232> showWindow(const QTemporaryDir& dir,
                                                  qv::test::ScriptedDialogs& dialogs)
{
    QDir(dir.path()).mkpath(QStringLiteral("IAu"));
    QFile::copy(QStringLiteral(QV_LANGUAGE_FILE_PATH),
                dir.filePath(QStringLiteral("IAu/QXLang.IAU")));
    auto window =
        std::make_unique<qv::app::RS232>(qv::forms::AppServices{dir.path(), &dialogs, [] {}});
    window->Form_Load();
    window->show();
    runEventsFor(200);  // the first activation is queued by the show
    return window;
}

// The window as above on the server tab, listening on a port of the system's
// choosing and answering every arrival with O K CR.
inline std::unique_ptr<qv::app::RS232> showListeningServer(const QTemporaryDir& dir,
                                                           qv::test::ScriptedDialogs& dialogs)
{
    auto window = showWindow(dir, dialogs);
    window->tabControl()->setTab(2);
    window->serverControls().txtTCPLocal->setText(QStringLiteral("0"));
    window->serverControls().txtResponse->setText(QStringLiteral("OK/013"));
    static_cast<QAbstractButton*>(window->serverControls().cmdEscuchar->widget())->click();
    return window;
}

}  // namespace bench

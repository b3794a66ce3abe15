// What the serial benchmarks share: a pty pair, the program's window with
// COM1 on the pty, and the bytes they send.
#pragma once

#include "app/main_window.h"
#include "bench/measure.h"
#include "bench/shown_window.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

// A raw pseudo-terminal pair; the slave stays open here so that the pty lives
// while the port under test opens and closes it.
struct Pty {
    int master = -1;
    int slave = -1;
    QString slaveName;

    Pty()
    {
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&master, &slave, name, &raw, nullptr) == 0)
            slaveName = QString::fromLocal8Bit(name);
        else
            master = slave = -1;
    }
    ~Pty()
    {
        for (int fd : {master, slave})
            if (fd >= 0)
                ::close(fd);
    }
    bool isValid() const { return master >= 0; }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
};

// Writes all of `data` to `fd` with blocking writes, as fast as it takes them.
inline void writeAll(int fd, const QByteArray& data)
{
    for (qsizetype at = 0; at < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + at,
                                  size_t(std::min<qsizetype>(data.size() - at, 65536)));
        if (n > 0)
            at += n;
        else if (n < 0 && errno != EINTR)
            return;
    }
}

// The program in a temp folder, its window shown and activated, COM1 on a pty.
struct Program {
    QTemporaryDir dir;
    qv::test::ScriptedDialogs dialogs;
    Pty pty;
    std::unique_ptr<qv::app::RS232> window;

    Program()
    {
        QDir(dir.path()).mkpath(QStringLiteral("ports"));
        QFile::link(pty.slaveName, dir.filePath(QStringLiteral("ports/COM1")));
        window = showWindow(dir, dialogs);
    }

    qv::serial::SerialTab& tab() { return window->serialTab(); }

    static void press(qv::forms::CommandButton* button)
    {
        static_cast<QAbstractButton*>(button->widget())->click();
    }

    // Opens COM1 afresh at receive level 1, with `terminator` in cbTerm.
    bool open(const QString& terminator = QStringLiteral("10"))
    {
        if (window->comm()->PortOpen())
            press(window->serialControls().CmdCerrar);
        window->serialControls().Text3->setText(QStringLiteral("1"));
        window->serialControls().txtNivel->setText(QStringLiteral("1"));
        window->serialControls().cbTerm->setText(terminator);
        press(window->serialControls().CmdAbrir);
        return window->comm()->PortOpen() && dialogs.msgCalls.isEmpty();
    }
};

}  // namespace bench

// Windows: the program's side is a COM port. Under Wine, where the pair's
// COM ports are linked to a Linux pseudo-terminal pair (QV_TEST_COM_PAIR_TTY
// names the program's end on the Linux side), the settings are what stty of
// that end shows, read through Wine's start of a Linux program. On Windows
// itself a COM pair's driver keeps its settings to itself.
#include "tests/support/pty_pair.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <windows.h>

#include <string>

namespace qv::test {

namespace {

QString linuxEnd()
{
    return qEnvironmentVariable("QV_TEST_COM_PAIR_TTY");
}

// stty -a of the Linux end; empty when it cannot be run. Wine starts a
// Linux program without a process handle to wait on or standard handles of
// its own, so a shell writes the answer into a file beside the link to the
// end, made whole at once by renaming, and the file is waited for.
QString sttyAll()
{
    static int asked = 0;
    const QString end = linuxEnd();
    const QString answer = QStringLiteral("%1.stty%2").arg(end).arg(++asked);
    const QString command = QStringLiteral("Z:\\bin\\sh -c \"stty -a -F '%1' >'%2.new' && mv "
                                           "'%2.new' '%2'\"")
                                .arg(end, answer);
    std::wstring line = command.toStdWString();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process))
        return {};
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    QFile file(QStringLiteral("Z:") + QString(answer).replace(u'/', u'\\'));
    if (!QTest::qWaitFor([&] { return file.exists(); }, 10000) || !file.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromLocal8Bit(file.readAll());
    file.remove();
    return all;
}

// A control character as stty writes it ("^Q", "^?", "<undef>").
int controlCode(const QString& text)
{
    if (text.size() == 2 && text[0] == u'^')
        return text[1] == u'?' ? 127 : text[1].unicode() - 64;
    return text.size() == 1 ? text[0].unicode() : -1;
}

}  // namespace

bool PtyPair::isPseudoTerminal()
{
    return false;
}

bool PtyPair::settingsReadable()
{
    return !linuxEnd().isEmpty();
}

QString PtyPair::settings() const
{
    const QString all = sttyAll();
    if (all.isEmpty())
        return {};
    const QStringList words =
        all.simplified().split(QRegularExpression(QStringLiteral("[ ;]+")), Qt::SkipEmptyParts);
    const QRegularExpression speed(QStringLiteral("speed (\\d+) baud"));
    QStringList out{QStringLiteral("speed %1").arg(speed.match(all).captured(1))};
    QString size = QStringLiteral("cs8");
    for (const QString& w : words) {
        if (w.size() == 3 && w.startsWith(u"cs") && w[2].isDigit())
            size = w;
    }
    out << size;
    bool soft = false;
    for (const char* flag :
         {"parenb", "parodd", "cmspar", "cstopb", "crtscts", "ixon", "ixoff", "ixany"}) {
        const QString name = QLatin1String(flag);
        const bool on = words.contains(name);
        out << (on ? name : u'-' + name);
        if (on && (name == u"ixon" || name == u"ixoff"))
            soft = true;
    }
    if (soft) {
        const auto code = [&](const char* name) {
            const qsizetype at = words.indexOf(QLatin1String(name));
            return at >= 0 && at + 2 < words.size() ? controlCode(words[at + 2]) : -1;
        };
        out << QStringLiteral("start=%1 stop=%2").arg(code("start")).arg(code("stop"));
    }
    return out.join(u' ');
}

// What a DCB holds of them: Wine sets the rest of the termios (the read's
// minimum and time) for its own reads.
QByteArray PtyPair::rawSettings() const
{
    return settings().toUtf8();
}

}  // namespace qv::test

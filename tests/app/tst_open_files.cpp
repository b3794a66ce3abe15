#include "app/open_files.h"
#include "tests/support/system.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The soft and hard limits of open files as the system reports them.
std::pair<QString, QString> limits()
{
    QFile file(QStringLiteral("/proc/self/limits"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    const auto match =
        QRegularExpression(QStringLiteral("Max open files\\s+(\\S+)\\s+(\\S+)")).match(text);
    return {match.captured(1), match.captured(2)};
}

}  // namespace

// Run under a lowered soft limit (prlimit --nofile=256:), as many desktops start
// programs with 1024: the program lifts it to the hard limit and then holds
// more loopback connections than the old limit allowed.
class OpenFilesTest : public QObject {
    Q_OBJECT
private slots:
    void raisedToTheHardLimit()
    {
        if (!qv::test::hasDescriptorLimit())
            QSKIP("this system sets no per-process limit of open files to raise");
        const auto before = limits();
        if (before.first.isEmpty())
            QSKIP("no /proc/self/limits here");
        const qint64 limit = qv::app::raiseOpenFileLimit();
        const auto after = limits();
        QCOMPARE(after.first, after.second);
        QCOMPARE(QString::number(limit), after.first);
    }

    void holdsMoreConnectionsThanTheOldLimit()
    {
        const qint64 limit = qv::app::raiseOpenFileLimit();
        // -1: no limit at all.
        if (limit != -1 && limit < 1200)
            QSKIP("the hard limit is too low to show it");
        QTcpServer server;
        server.setMaxPendingConnections(1000);
        server.setListenBacklogSize(1000);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        std::vector<QTcpSocket*> accepted;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                accepted.push_back(s);
        });
        for (int i = 0; i < 300; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
        }
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), std::size_t(300), 20000);
        for (auto& client : clients)
            QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }
};

QTEST_GUILESS_MAIN(OpenFilesTest)
#include "tst_open_files.moc"

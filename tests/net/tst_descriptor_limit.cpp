// The server tab at the process's limit of descriptors: the listener leaves a
// reserve free for the rest of the program, the clients beyond it wait in the
// system's queue and are taken in as others leave.
#include "app/main_window.h"

#include "net/socket/descriptor_reserve.h"
#include "net/socket/os_accept.h"
#include "tests/support/loopback_client.h"
#include "tests/support/program_folder.h"

#include <QAbstractButton>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace qv;
using test::connectedNow;

namespace {

// The soft limit of descriptors, lowered for one test and put back after it.
struct LoweredLimit {
    rlimit old{};
    bool set = false;

    explicit LoweredLimit(qint64 soft)
    {
        if (::getrlimit(RLIMIT_NOFILE, &old) != 0)
            return;
        rlimit lowered = old;
        lowered.rlim_cur = rlim_t(soft);
        set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~LoweredLimit()
    {
        if (set)
            ::setrlimit(RLIMIT_NOFILE, &old);
    }
};

// Something else in the process that needs descriptors of its own: a file
// written and read back, and a thread with an event loop of its own.
bool restOfTheProgramWorks(const QString& folder)
{
    QFile file(folder + QStringLiteral("/saved.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write("kept\r\n") != 6)
        return false;
    file.close();
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != "kept\r\n")
        return false;
    QThread thread;
    bool ran = false;
    QObject worker;
    worker.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        &worker, [&] { ran = true; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return ran;
}

bool answered(QTcpSocket& client)
{
    client.write("ping");
    return QTest::qWaitFor([&] { return client.bytesAvailable() >= 2; }, 5000) &&
           client.readAll() == "OK";
}

bool gone(QTcpSocket& client)
{
    client.disconnectFromHost();
    return QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; },
                           5000);
}

}  // namespace

class DescriptorLimitTest : public QObject {
    Q_OBJECT
private slots:
    void reserveHoldsAndClientsWaitTheirTurn();
};

void DescriptorLimitTest::reserveHoldsAndClientsWaitTheirTurn()
{
    test::ProgramFolder folder;
    app::RS232 window(folder.services());
    QVERIFY(window.Form_Load());
    window.Form_Activate();
    const net::ServerControls& c = window.serverControls();
    c.txtTCPLocal->setText(QStringLiteral("0"));
    c.txtResponse->setText(QStringLiteral("OK"));
    static_cast<QAbstractButton*>(c.cmdEscuchar->widget())->click();
    const auto port = quint16((*window.sockets())(0).LocalPort());
    const auto connections = [&] { return c.txtConnections->text().toInt(); };

    // Every client connects before the limit comes down and before the
    // server's next turn; the clients' own descriptors are open already.
    constexpr int kRoom = 6, kWaiting = 4;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < kRoom + kWaiting; ++i) {
        clients.push_back(connectedNow(port));
        QVERIFY(clients.back());
    }
    const qint64 reserve = window.socketContext().descriptors.reserve();
    LoweredLimit limit(net::openDescriptorCount() + reserve + kRoom);
    QVERIFY(limit.set);

    // Room for kRoom connections, the reserve left free.
    QTRY_COMPARE(connections(), kRoom);
    // The listener keeps holding back: three more tries, each counting anew.
    const net::DescriptorReserve& descriptors = window.socketContext().descriptors;
    const qint64 counted = descriptors.timesCounted();
    QTRY_VERIFY(descriptors.timesCounted() >= counted + 3);
    QCOMPARE(connections(), kRoom);
    QVERIFY(net::descriptorLimit() - net::openDescriptorCount() >= reserve);
    QVERIFY(restOfTheProgramWorks(folder.dir.path()));
    for (int i = 0; i < kRoom; ++i)
        QVERIFY(answered(*clients[std::size_t(i)]));

    // As clients leave, the waiting ones are taken in, one for one, and served.
    for (int i = 0; i < kWaiting; ++i)
        QVERIFY(gone(*clients[std::size_t(i)]));
    QTRY_COMPARE(c.txtServerMsg->text().count(QStringLiteral("72/38/2 ")), kRoom + kWaiting);
    QTRY_COMPARE(connections(), kRoom);
    for (int i = kWaiting; i < kRoom + kWaiting; ++i)
        QVERIFY(answered(*clients[std::size_t(i)]));

    // And all of them go: the count returns to 0.
    for (int i = kWaiting; i < kRoom + kWaiting; ++i)
        QVERIFY(gone(*clients[std::size_t(i)]));
    QTRY_COMPARE(connections(), 0);
    QVERIFY(folder.dialogs.msgCalls.isEmpty());
}

QTEST_MAIN(DescriptorLimitTest)
#include "tst_descriptor_limit.moc"

#include "common/pages.h"
#include "serial/port/capture_store.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using qv::PageBudget;
using qv::serial::CaptureStore;

class TstCaptureStore : public QObject {
    Q_OBJECT

private slots:
    void readsPendingFromASpilledFront_data();
    void readsPendingFromASpilledFront();
    void fullDiskGivesUpTheOldestChunks();
};

void TstCaptureStore::readsPendingFromASpilledFront_data()
{
    QTest::addColumn<qsizetype>("chunk");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("random");  // bytes that do not compress go out as they are
    QTest::newRow("small chunks") << qsizetype(4096) << qsizetype(1000000) << false;
    QTest::newRow("the program's chunks")
        << CaptureStore::kDefaultChunk << 5 * CaptureStore::kDefaultChunk + 77 << false;
    QTest::newRow("random bytes") << qsizetype(65536) << qsizetype(1000000) << true;
}

// With a budget of nothing every full chunk goes out to the spill file: the
// pending part, whose front lies in chunks gone out, is found, taken and
// saved byte for byte, as is the whole memory.
void TstCaptureStore::readsPendingFromASpilledFront()
{
    QFETCH(qsizetype, chunk);
    QFETCH(qsizetype, bytes);
    QFETCH(bool, random);
    PageBudget::instance().setLimit(0);
    CaptureStore store(chunk);
    QByteArray sent(bytes, Qt::Uninitialized);
    QRandomGenerator noise(3);
    for (qsizetype i = 0; i < bytes; ++i)
        sent[i] = char(random ? noise.bounded(256) : (i * 31 + i / 1000) & 0xFF);
    for (qsizetype at = 0; at < bytes; at += 4000)
        store.append(QByteArrayView(sent).sliced(at, std::min<qsizetype>(4000, bytes - at)));
    QVERIFY(PageBudget::instance().spilled() > 0);
    QVERIFY(PageBudget::instance().resident() <= std::size_t(chunk));
    const qsizetype first = store.takePending(chunk / 2 + 3).size();
    QCOMPARE(first, chunk / 2 + 3);
    const qsizetype at = store.indexOfPending(char(0xFE));
    QCOMPARE(at, sent.indexOf(char(0xFE), first) - first);
    QVERIFY(store.takePending(at + 1) == sent.mid(first, at + 1));
    QVERIFY(store.pending() == sent.mid(first + at + 1));
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    QVERIFY(store.writeMemory(saved));
    QVERIFY(saved.data() == sent);
    QVERIFY(store.memory() == sent);
    PageBudget::instance().setLimit(PageBudget::kDefaultLimit);
}

// The spill file takes a few chunks and no more: the capture keeps its
// newest bytes within the budget, and the unread ones it keeps are still read
// in order; it asks to tell of it once.
void TstCaptureStore::fullDiskGivesUpTheOldestChunks()
{
    PageBudget& budget = PageBudget::instance();
    QTemporaryDir folder;
    budget.setFolder(folder.path());
    const qsizetype chunk = 4096;
    budget.setLimit(16 * chunk);
    budget.setDiskLimit(4 * chunk);
    CaptureStore store(chunk);
    QByteArray sent;
    QRandomGenerator random(11);
    int tell = 0;
    qsizetype taken = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray piece(1000 + i, Qt::Uninitialized);
        for (char& c : piece)
            c = char(random.bounded(256));
        store.append(piece);
        sent += piece;
        tell += store.shedOldest() ? 1 : 0;
        if (i % 50 == 0)
            taken += store.takePending(100).size();
    }
    QCOMPARE(tell, 1);
    QVERIFY(store.memorySize() < sent.size());
    QVERIFY(budget.resident() <= std::size_t(17 * chunk));
    QVERIFY(store.memory() == sent.right(store.memorySize()));
    QVERIFY(store.pending() == sent.right(store.pendingSize()));
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    QVERIFY(store.writeMemory(saved));
    QVERIFY(saved.data() == store.memory());
    QVERIFY(taken > 0);
    budget.setDiskLimit(-1);
    budget.setLimit(PageBudget::kDefaultLimit);
    budget.setFolder(QDir::tempPath());
}

QTEST_APPLESS_MAIN(TstCaptureStore)
#include "tst_capture_store.moc"

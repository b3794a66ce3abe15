#include "common/pages.h"
#include "serial/port/capture_store.h"

#include <QBuffer>
#include <QTest>

using qv::PageBudget;
using qv::serial::CaptureStore;

class TstCaptureStore : public QObject {
    Q_OBJECT

private slots:
    void readsPendingFromASpilledFront_data();
    void readsPendingFromASpilledFront();
};

void TstCaptureStore::readsPendingFromASpilledFront_data()
{
    QTest::addColumn<qsizetype>("chunk");
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("small chunks") << qsizetype(4096) << qsizetype(1000000);
    QTest::newRow("the program's chunks")
        << CaptureStore::kDefaultChunk << 5 * CaptureStore::kDefaultChunk + 77;
}

// With a budget of nothing every full chunk goes out to the spill file: the
// pending part, whose front lies in chunks gone out, is found, taken and
// saved byte for byte, as is the whole memory.
void TstCaptureStore::readsPendingFromASpilledFront()
{
    QFETCH(qsizetype, chunk);
    QFETCH(qsizetype, bytes);
    PageBudget::instance().setLimit(0);
    CaptureStore store(chunk);
    QByteArray sent(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes; ++i)
        sent[i] = char((i * 31 + i / 1000) & 0xFF);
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

QTEST_APPLESS_MAIN(TstCaptureStore)
#include "tst_capture_store.moc"

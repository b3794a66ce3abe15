#include "common/pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <memory>

using qv::PageBudget;
using qv::Pages;

namespace {

constexpr std::size_t kPage = 64 * 1024;

// Fills `pages` with n pages of a pattern of its own for each page.
void fill(Pages& pages, int n)
{
    for (int i = 0; i < n; ++i) {
        pages.add(kPage);
        std::byte* m = pages.memory(pages.size() - 1);
        for (std::size_t k = 0; k < kPage; ++k)
            m[k] = std::byte((k / 100 + std::size_t(i) * 7) & 0xFF);
    }
}

bool holdsPattern(const Pages& pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const std::byte* m = pages.memory(i);
        for (std::size_t k = 0; k < kPage; ++k)
            if (m[k] != std::byte((k / 100 + std::size_t(i) * 7) & 0xFF))
                return false;
    }
    return true;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The child: spills into the folder, says so, and waits to be killed.
int spillAndWait(const QString& folder)
{
    PageBudget::instance().setFolder(folder);
    PageBudget::instance().setLimit(0);
    Pages pages;
    fill(pages, 8);
    if (!PageBudget::instance().fileOpen())
        return 1;
    std::fputs("spilled\n", stdout);
    std::fflush(stdout);
    QThread::sleep(60);
    return 0;
}

}  // namespace

class TstPages : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void readsBackWhatWentOut();
    void spillFileLeavesNothingBehind_data();
    void spillFileLeavesNothingBehind();
    void unwritableFolderKeepsPagesInMemory();
};

void TstPages::cleanup()
{
    PageBudget::instance().setLimit(PageBudget::kDefaultLimit);
    PageBudget::instance().setFolder(QDir::tempPath());
    PageBudget::instance().setDiskLimit(-1);
}

// Pages of a store out and back in, in any order, and a store moved to
// another keeps them.
void TstPages::readsBackWhatWentOut()
{
    PageBudget& budget = PageBudget::instance();
    budget.setLimit(3 * kPage);
    Pages pages;
    fill(pages, 20);
    QVERIFY(budget.resident() <= 3 * kPage);
    QVERIFY(budget.spilled() > 0);
    QVERIFY(budget.spilled() < qint64(20 * kPage) / 10);
    QVERIFY(holdsPattern(pages));
    Pages moved(std::move(pages));
    QCOMPARE(moved.size(), 20);
    QVERIFY(holdsPattern(moved));
    Pages assigned;
    fill(assigned, 2);
    assigned = std::move(moved);
    QVERIFY(holdsPattern(assigned));
    QVERIFY(budget.resident() <= 3 * kPage);
}

// The spill file lies in the folder it is given, and nothing of it is left
// there once its store is gone, or once the program that made it is killed.
void TstPages::spillFileLeavesNothingBehind_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("the store gone") << false;
    QTest::newRow("the program killed") << true;
}

void TstPages::spillFileLeavesNothingBehind()
{
    QFETCH(bool, killed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (killed) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("spill-child"), folder.path()});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() != QProcess::Running, 30000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("spilled"));
        QVERIFY(entries(folder.path()).size() <= 1);  // unnamed where the system can
        child.kill();
        QVERIFY(child.waitForFinished());
    } else {
        PageBudget::instance().setFolder(folder.path());
        PageBudget::instance().setLimit(0);
        {
            Pages pages;
            fill(pages, 8);
            QVERIFY(PageBudget::instance().fileOpen());
            QVERIFY(entries(folder.path()).size() <= 1);
            QVERIFY(holdsPattern(pages));
        }
        QVERIFY(!PageBudget::instance().fileOpen());
    }
    QTRY_COMPARE(entries(folder.path()), QStringList());
}

// Where no spill file can be made, pages stay in memory, past the budget,
// and read as they were.
void TstPages::unwritableFolderKeepsPagesInMemory()
{
    PageBudget& budget = PageBudget::instance();
    QTemporaryDir folder;
    budget.setFolder(folder.filePath(QStringLiteral("missing")));
    budget.setLimit(0);
    const quint64 failures = budget.failures();
    Pages pages;
    fill(pages, 4);
    QVERIFY(budget.failures() > failures);
    QVERIFY(!budget.fileOpen());
    QCOMPARE(budget.resident(), 4 * kPage);
    QVERIFY(holdsPattern(pages));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "spill-child") == 0)
        return spillAndWait(QString::fromLocal8Bit(argv[2]));
    TstPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pages.moc"

#include "forms/printing.h"
#include "tests/support/private_spooler.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace qv::forms;

namespace {

const QColor fill(200, 30, 30);
const QColor corner(30, 30, 200);

bool near(QColor a, QColor b)
{
    const int tolerance = 40;
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A 300x200 window in the fill colour with a 100x50 block of the corner
// colour at its top left.
std::unique_ptr<QWidget> colouredWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(300, 200);
    window->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, fill);
    window->setPalette(palette);
    auto* block = new QWidget(window.get());
    block->setGeometry(0, 0, 100, 50);
    block->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, corner);
    block->setPalette(palette);
    window->show();
    return window;
}

}  // namespace

// One process, one private scheduler: libcups takes the server once, so the
// spooler starts before anything asks for printers, and the cases run in order.
class PrintingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noQueueMeansNoPrinter();
    void printsTheWindowFittedToThePage();

private:
    qv::test::PrivateSpooler m_spooler;
};

void PrintingTest::initTestCase()
{
    if (const QString why = qv::test::PrivateSpooler::whyUnavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(m_spooler.start(), qPrintable(m_spooler.errorText()));
}

void PrintingTest::noQueueMeansNoPrinter()
{
    const auto window = colouredWindow();
    const PrintResult result = printClientArea(*window);
    QCOMPARE(result.outcome, PrintOutcome::NoPrinter);
    QVERIFY(!result.reason.isEmpty());
}

void PrintingTest::printsTheWindowFittedToThePage()
{
    QVERIFY2(m_spooler.addDefaultQueue(), qPrintable(m_spooler.errorText()));
    const auto window = colouredWindow();

    const PrintResult result = printClientArea(*window);
    QCOMPARE(result.outcome, PrintOutcome::Printed);
    QCOMPARE(result.reason, QString());

    const QByteArray job = m_spooler.waitForOutput(60000);
    QVERIFY2(!job.isEmpty(), qPrintable(m_spooler.errorText()));
    QVERIFY(job.startsWith("%!PS"));
    QVERIFY(job.contains("\n%%Pages: 1\n"));

    const QImage page = m_spooler.renderFirstPage(20);
    QVERIFY2(!page.isNull(), qPrintable(m_spooler.errorText()));

    // The window's colour fills the middle of the page; the page above it is blank.
    const QPoint middle(page.width() / 2, page.height() / 2);
    QVERIFY2(near(page.pixelColor(middle), fill), qPrintable(page.pixelColor(middle).name()));
    QVERIFY(near(page.pixelColor(middle.x(), page.height() / 20), Qt::white));

    // Its extent along the middle row and column keeps the window's 3:2 shape
    // and spans (nearly) the printable width.
    int left = middle.x(), right = middle.x(), top = middle.y(), bottom = middle.y();
    const auto inWindow = [&](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        return near(c, fill) || near(c, corner);
    };
    while (left > 0 && inWindow(left - 1, middle.y()))
        --left;
    while (right < page.width() - 1 && inWindow(right + 1, middle.y()))
        ++right;
    while (top > 0 && inWindow(middle.x(), top - 1))
        --top;
    while (bottom < page.height() - 1 && inWindow(middle.x(), bottom + 1))
        ++bottom;
    const double width = right - left + 1, height = bottom - top + 1;
    QVERIFY2(std::abs(width / height - 1.5) < 0.1,
             qPrintable(QStringLiteral("%1x%2").arg(width).arg(height)));
    QVERIFY2(width > 0.85 * page.width(), qPrintable(QString::number(width)));

    // The child block shows at the window's top left.
    const QColor blockColour = page.pixelColor(left + int(width / 6), top + int(height / 8));
    QVERIFY2(near(blockColour, corner), qPrintable(blockColour.name()));
}

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"

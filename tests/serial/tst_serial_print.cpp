/*
 * Clicks the print button of the RS232 window and checks what follows: a message box while the
 * spooler has no queue, one PostScript page once it has a default one. Both tests share one window
 * and one spooler, so their order counts: Qt Test runs the slots as declared, and the queue added
 * by the second would spoil the first. The page is judged by its shape, the height of what is
 * drawn to the page width, against the window's own.
 */
#include "app/main_window.h"

#include "tests/support/private_spooler.h"
#include "tests/support/program_folder.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Printing from the serial tab, through a private print spooler; one
// spooler per process, started before anything asks for printers.
class SerialPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void withoutPrinterTheUserIsTold();
    void printsTheWindowOnTheDefaultPrinter();

private:
    void print()
    {
        static_cast<QAbstractButton*>(m_window->serialControls().CmdImprimir->widget())->click();
    }

    test::PrivateSpooler m_spooler;
    test::ProgramFolder m_folder;
    // Declared last so that it is destroyed first, while the folder whose services it was built
    // with still exists.
    std::unique_ptr<app::RS232> m_window;
};

void SerialPrintTest::initTestCase()
{
    if (const QString why = test::PrivateSpooler::whyUnavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(m_spooler.start(), qPrintable(m_spooler.errorText()));
    m_window = std::make_unique<app::RS232>(m_folder.services());
    QVERIFY(m_window->Form_Load());
    m_window->show();
    m_window->Form_Activate();
}

void SerialPrintTest::init()
{
    m_folder.dialogs.msgCalls.clear();
}

void SerialPrintTest::withoutPrinterTheUserIsTold()
{
    print();
    QCOMPARE(m_folder.dialogs.msgCalls.size(), 1);
    QCOMPARE(m_folder.dialogs.msgCalls[0].prompt, QStringLiteral("74/18/2"));
    QCOMPARE(m_folder.dialogs.msgCalls[0].icon, forms::MsgIcon::Exclamation);
}

void SerialPrintTest::printsTheWindowOnTheDefaultPrinter()
{
    QVERIFY2(m_spooler.addDefaultQueue(), qPrintable(m_spooler.errorText()));
    print();
    QCOMPARE(m_folder.dialogs.msgCalls.size(), 0);
    const QByteArray job = m_spooler.waitForOutput(60000);
    QVERIFY2(job.startsWith("%!PS"), qPrintable(m_spooler.errorText()));
    QVERIFY(job.contains("\n%%Pages: 1\n"));

    // The page holds one picture of the window's shape, fitted to the width.
    const QImage page = m_spooler.renderFirstPage(20);
    QVERIFY2(!page.isNull(), qPrintable(m_spooler.errorText()));
    const auto blankRow = [&](int y) {
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) != Qt::white)
                return false;
        return true;
    };
    // Neither loop lets top and bottom cross, so a wholly blank page ends as a single row and
    // fails the ratio below.
    int top = 0, bottom = page.height() - 1;
    while (top < bottom && blankRow(top))
        ++top;
    while (bottom > top && blankRow(bottom))
        --bottom;
    // The page width stands for the picture's width. An 800 by 600 window gives 0.75, so a ratio
    // between 0.6375 and 0.8625 passes.
    const double shown = double(bottom - top + 1) / page.width();
    const double window = double(m_window->height()) / m_window->width();
    QVERIFY2(std::abs(shown / window - 1) < 0.15,
             qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(window)));
}

QTEST_MAIN(SerialPrintTest)
#include "tst_serial_print.moc"

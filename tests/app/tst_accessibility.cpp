// The window as a screen reader finds it, through Qt's accessibility API in
// the process: every control's name, the server log's lines, and the
// drop-down lists' width.
#include "app/main_window.h"

#include "forms/combo_box.h"
#include "forms/label.h"
#include "tests/support/program_folder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QTest>

#include <memory>

using namespace qv;
using qv::app::RS232;

namespace {

// The window in a program folder with the numbered test language, loaded,
// shown and activated.
struct Program : test::ProgramFolder {
    std::unique_ptr<RS232> window = std::make_unique<RS232>(services());

    Program()
    {
        // Loading comes before activation, because activation puts the loaded language's texts on
        // the controls.
        window->Form_Load();
        window->show();
        window->Form_Activate();
    }

    // Finds a control by object name and type. A wrong name or type ends the whole run with
    // qFatal, so callers use the pointer without a check.
    template <class C>
    C* control(const QString& name) const
    {
        auto* found = window->findChild<C*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The accessible name of the control's own widget, without the detour over its label that
    // heardAs() makes for a combo box.
    QString nameOf(const QString& control) const
    {
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(this->control<forms::Control>(control)->widget());
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    // What a screen reader says the control is called: its name, or for a
    // combo box (which Qt names by its current item on Linux) its label.
    QString heardAs(const QString& control) const
    {
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(this->control<forms::Control>(control)->widget());
        if (iface->role() != QAccessible::ComboBox)
            return iface->text(QAccessible::Name);
        // Each relation pairs an interface with its kind; the first label found gives the name. A
        // combo box without a label yields an empty string, which everyControlHasAName() reports
        // as a failure.
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
};

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAreNamedByTheirLabels_data();
    void controlsAreNamedByTheirLabels();
    void everyControlHasAName();
    void namesFollowTheCaptions();
    void serverLogReadsNewestLineFirst();
    void dropDownListShowsItsWidestItem();
};

void AccessibilityTest::controlsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // The names come from the language (the numbered test language shows block/entry).
    QTest::newRow("port number") << "Text3"
                                 << "72/01/2";
    QTest::newRow("drop-down list") << "cbProto"
                                    << "72/09/2";
    // An editable combo box has to be heard by its label too, not by the text typed into it.
    QTest::newRow("editable combo box") << "cbParam"
                                        << "72/02/2";
    QTest::newRow("command") << "txtComando"
                             << "72/07/2";
    QTest::newRow("CTS state") << "Text7"
                               << "72/06/2";
    QTest::newRow("remote host") << "txtRemoteHost"
                                 << "72/24/2";
    // The same entry as txtComando: the labels of both boxes, on different tabs, show 72/07.
    QTest::newRow("client text to send") << "txtIPEnviar"
                                         << "72/07/2";
    QTest::newRow("read-only host") << "txtHost"
                                    << "72/26/2";
    QTest::newRow("local port") << "txtTCPLocal"
                                << "72/28/2";
    QTest::newRow("response") << "txtResponse"
                              << "72/30/2";
    QTest::newRow("socket keeps its design caption") << "txtSocket"
                                                     << "Socket";
    QTest::newRow("button") << "CmdAbrir"
                            << "73/00/2";
    QTest::newRow("check box") << "Check1"
                               << "72/10/2";
    // This row and the next expect fixed English names instead of a block/entry text.
    QTest::newRow("server log") << "txtServerMsg"
                                << "Server log";
    QTest::newRow("serial data") << "Text2"
                                 << "Serial data received";
}

void AccessibilityTest::controlsAreNamedByTheirLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    // A new window for each row, so that no row sees what another one left behind.
    Program p;
    QCOMPARE(p.heardAs(control), name);
}

// No control that a user reaches is left unnamed: the frames group, the
// labels say their own text, the lights are named by the client tab.
void AccessibilityTest::everyControlHasAName()
{
    Program p;
    int named = 0;
    for (forms::Control* c : p.window->findChildren<forms::Control*>()) {
        // The focus policy decides what counts as reachable. The shp controls take no focus but
        // carry a state, so they must have a name all the same.
        if (c->widget()->focusPolicy() == Qt::NoFocus && !c->name().startsWith(u"shp"))
            continue;
        QVERIFY2(!p.heardAs(c->name()).isEmpty(), qPrintable(c->name()));
        ++named;
    }
    // The exact count guards the filter above: if controls lost their focus policy by mistake, the
    // loop would skip them and still pass. Adding or removing a reachable control means changing
    // this number.
    QCOMPARE(named, 40);
}

void AccessibilityTest::namesFollowTheCaptions()
{
    Program p;
    // Label13 names txtTCPLocal. Its caption is changed after activation, so the accessible name
    // has to follow at once and not be a copy made earlier.
    p.control<forms::Label>(QStringLiteral("Label13"))->setCaption(QStringLiteral("Port"));
    QCOMPARE(p.nameOf(QStringLiteral("txtTCPLocal")), QStringLiteral("Port"));
}

void AccessibilityTest::serverLogReadsNewestLineFirst()
{
    Program p;
    // Port 0 lets the system pick a free port, so the test cannot collide with a port in use; the
    // log line still shows the 0 from the box.
    p.control<forms::TextBox>(QStringLiteral("txtTCPLocal"))->setText(QStringLiteral("0"));
    // The click goes through the real button, so the listening handler writes the log line that is
    // expected second.
    static_cast<QAbstractButton*>(
        p.control<forms::CommandButton>(QStringLiteral("cmdEscuchar"))->widget())
        ->click();
    auto* log = p.control<forms::TextBox>(QStringLiteral("txtServerMsg"));
    // Put in front of the line from the click, which makes two lines whose order can be checked.
    log->prependText(QStringLiteral("9:15:01 newest\r\n"));
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(log->widget())->textInterface();
    QVERIFY(text);
    int start = -1, end = -1;
    // The line around offset 0 comes back whole, with its CR LF; the call after it returns the
    // line that follows.
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("9:15:01 newest\r\n"));
    QCOMPARE(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("9:15:00 72/36/2 0\r\n"));
    // The reader's count and the box's own length must agree, line ends included, or offsets would
    // drift apart.
    QCOMPARE(text->characterCount(), int(log->textLength()));
    // With the cursor at 0 after the prepend, a reader starts on the newest line.
    QCOMPARE(text->cursorPosition(), 0);
}

void AccessibilityTest::dropDownListShowsItsWidestItem()
{
    Program p;
    auto* box =
        static_cast<QComboBox*>(p.control<forms::ComboBox>(QStringLiteral("cbProto"))->widget());
    // Kept for the last check: the list may be wider than the box, but opening it must not widen
    // the box itself.
    const int closedWidth = box->width();
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The popup may need a few turns of the event loop to appear, so this waits instead of
    // checking once.
    QTRY_VERIFY(list->isVisible());
    for (int i = 0; i < box->count(); ++i) {
        const QString item = box->itemText(i);
        // The whole item fits: "1 Xon/Xoff" is not cut.
        QVERIFY2(list->viewport()->width() >=
                     list->sizeHintForIndex(list->model()->index(i, 0)).width(),
                 qPrintable(item));
        // A second measure that does not rely on the size hint: the row's own rectangle against
        // the width of the text in the list's font.
        QVERIFY(list->visualRect(list->model()->index(i, 0)).width() >=
                list->fontMetrics().horizontalAdvance(item));
    }
    box->hidePopup();
    QCOMPARE(box->width(), closedWidth);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

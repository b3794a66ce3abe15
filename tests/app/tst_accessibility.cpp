// The window as a screen reader, a mouse user and a keyboard user find it,
// through Qt's accessibility API in the process: every control's name, role
// and value, the lights in each state, names in each language, the server
// log's lines, the drop-down lists' width, the lights' tool tips under the
// pointer and the keys that change the tab.
#include "app/main_window.h"

#include "forms/combo_box.h"
#include "forms/label.h"
#include "tests/support/assistive_recorder.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/program_folder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <memory>

using namespace qv;
using qv::app::RS232;

namespace {

// The window in a program folder with a language file (the numbered test
// language unless told), loaded, shown and activated.
struct Program : test::ProgramFolder {
    std::unique_ptr<RS232> window;

    explicit Program(const QString& languageFile = test::numberedLanguageSource())
        : test::ProgramFolder(languageFile), window(std::make_unique<RS232>(services()))
    {
        window->Form_Load();
        window->show();
        window->Form_Activate();
    }

    template <class C>
    C* control(const QString& name) const
    {
        auto* found = window->findChild<C*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QAccessibleInterface* iface(const QString& control) const
    {
        return QAccessible::queryAccessibleInterface(
            this->control<forms::Control>(control)->widget());
    }
    QString nameOf(const QString& control) const
    {
        QAccessibleInterface* found = iface(control);
        return found ? found->text(QAccessible::Name) : QString();
    }

    void press(const QString& button) const
    {
        static_cast<QAbstractButton*>(control<forms::CommandButton>(button)->widget())->click();
    }
    // The client tab, connecting to `port` of 127.0.0.1.
    void connectTo(quint16 port) const
    {
        window->tabControl()->setTab(1);
        control<forms::TextBox>(QStringLiteral("txtRemoteHost"))
            ->setText(QStringLiteral("127.0.0.1"));
        control<forms::TextBox>(QStringLiteral("txtRemotePort"))->setText(QString::number(port));
        press(QStringLiteral("cmdIPConectar"));
    }
    // The centre of a control, in the window's coordinates.
    QPoint centreOf(const QString& name) const
    {
        QWidget* w = control<forms::Control>(name)->widget();
        return w->mapTo(window.get(), w->rect().center());
    }
};

QString numbered(int block, int entry, int language = 2)
{
    return QStringLiteral("%1/%2/%3").arg(block).arg(entry, 2, 10, QChar(u'0')).arg(language);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAreNamedByTheirLabels_data();
    void controlsAreNamedByTheirLabels();
    void everyControlHasAName();
    void namesFollowTheCaptions();
    void comboBoxesAndTheirTexts_data();
    void comboBoxesAndTheirTexts();
    void countersSayWhatTheyCount();
    void lightsReadTheirState_data();
    void lightsReadTheirState();
    void namesFollowTheLanguage_data();
    void namesFollowTheLanguage();
    void lightShowsItsToolTipUnderThePointer();
    void clickOnALightGoesToTheFrame();
    void tabKeysWorkFromAnywhere_data();
    void tabKeysWorkFromAnywhere();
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
    QTest::newRow("editable combo box") << "cbParam"
                                        << "72/02/2";
    QTest::newRow("command") << "txtComando"
                             << "72/07/2";
    QTest::newRow("CTS state") << "Text7"
                               << "72/06/2";
    QTest::newRow("remote host") << "txtRemoteHost"
                                 << "72/24/2";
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
    QTest::newRow("editable combo box, terminator") << "cbTerm"
                                                    << "72/04/2";
    // The boxes without a label and the counters are named from the language.
    QTest::newRow("serial log") << "txtMsg"
                                << "73/18/2";
    QTest::newRow("serial data") << "Text2"
                                 << "73/19/2";
    QTest::newRow("client log") << "txtIPMsg"
                                << "73/20/2";
    QTest::newRow("client data") << "txtIPClient"
                                 << "73/21/2";
    QTest::newRow("server log") << "txtServerMsg"
                                << "73/22/2";
    QTest::newRow("bytes received") << "lblMemLeido"
                                    << "73/23/2";
    QTest::newRow("bytes not yet read") << "lblLeido"
                                        << "73/24/2";
}

void AccessibilityTest::controlsAreNamedByTheirLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    Program p;
    QCOMPARE(p.nameOf(control), name);
}

// No control that a user reaches is left unnamed: the frames group, the
// labels say their own text, the lights are named by the client tab.
void AccessibilityTest::everyControlHasAName()
{
    Program p;
    int named = 0;
    for (forms::Control* c : p.window->findChildren<forms::Control*>()) {
        if (c->widget()->focusPolicy() == Qt::NoFocus && !c->name().startsWith(u"shp"))
            continue;
        QVERIFY2(!p.nameOf(c->name()).isEmpty(), qPrintable(c->name()));
        ++named;
    }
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

void AccessibilityTest::comboBoxesAndTheirTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("editable");
    QTest::newRow("parameters") << "cbParam"
                                << "72/02/2"
                                << "N,8,1" << true;
    QTest::newRow("terminator") << "cbTerm"
                                << "72/04/2"
                                << "10" << true;
    QTest::newRow("drop-down list") << "cbProto"
                                    << "72/09/2"
                                    << "0 None" << false;
}

// A box is named by its label, with its text as the value; the text inside
// an editable box carries the same name and the same value, also when the
// user types another one.
void AccessibilityTest::comboBoxesAndTheirTexts()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, editable);
    Program p;
    QAccessibleInterface* box = p.iface(control);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Name), name);
    QCOMPARE(box->text(QAccessible::Value), value);
    QCOMPARE(box->state().editable, editable);
    // The label is still told as the box's label.
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->text(QAccessible::Name), name);

    QCOMPARE(box->childCount(), editable ? 2 : 1);
    QAccessibleInterface* list = box->child(0);
    QVERIFY(list);
    QCOMPARE(box->indexOfChild(list), 0);
    QVERIFY(list->childCount() > 0);
    if (!editable)
        return;
    QAccessibleInterface* text = box->child(1);
    QVERIFY(text);
    QCOMPARE(text->role(), QAccessible::EditableText);
    QCOMPARE(text->text(QAccessible::Name), name);
    QCOMPARE(text->text(QAccessible::Value), value);
    QCOMPARE(text->parent()->object(), box->object());
    QCOMPARE(box->indexOfChild(text), 1);

    auto* edit = static_cast<QComboBox*>(p.control<forms::Control>(control)->widget())->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("E,7,1"));
    QCOMPARE(text->text(QAccessible::Value), QStringLiteral("E,7,1"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("E,7,1"));
    QCOMPARE(text->text(QAccessible::Name), name);
}

// The counters say what they count as their name and their number as their text.
void AccessibilityTest::countersSayWhatTheyCount()
{
    Program p;
    for (const auto& [counter, entry] : {std::pair{QStringLiteral("lblMemLeido"), 23},
                                         std::pair{QStringLiteral("lblLeido"), 24}}) {
        test::AssistiveRecorder reader;
        p.control<forms::Label>(counter)->setCaption(QStringLiteral("1024"));
        // A listening reader hears the new number.
        const auto told = reader.ofType(QAccessible::TextUpdated);
        QCOMPARE(told.size(), size_t(1));
        QCOMPARE(told[0].inserted, QStringLiteral("1024"));
        QAccessibleInterface* iface = p.iface(counter);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), numbered(73, entry));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("1024"));
        QVERIFY(iface->textInterface());
        QCOMPARE(iface->textInterface()->text(0, 4), QStringLiteral("1024"));
        QVERIFY(!iface->textInterface()->characterRect(3).isEmpty());
    }
    // A label without a name of its own is named by its caption.
    QCOMPARE(p.nameOf(QStringLiteral("Label10")), QStringLiteral("72/20/2"));
    QCOMPARE(p.iface(QStringLiteral("Label1"))
                 ->relations(QAccessible::Labelled)
                 .value(0)
                 .first->object(),
             p.control<forms::Control>(QStringLiteral("Text3"))->widget());
}

void AccessibilityTest::lightsReadTheirState_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");  // the light that is on, if any
    QTest::addColumn<QString>("red");    // what the red light says (its start)
    QTest::newRow("at start") << "none"
                              << "" << numbered(73, 14);
    QTest::newRow("closed by the user") << "close"
                                        << "shpError" << numbered(73, 15);
    QTest::newRow("send while not connected") << "send"
                                              << "shpError" << numbered(73, 14);
    QTest::newRow("refused") << "refused"
                             << "shpError"
                             << numbered(73, 17) + QStringLiteral(" connection refused");
    QTest::newRow("connecting") << "connect"
                                << "shpWait" << numbered(73, 14);
    QTest::newRow("connected") << "connected"
                               << "shpGo" << numbered(73, 14);
}

// Each light is announced as a label (not as filler), named by its state in
// the window's language.
void AccessibilityTest::lightsReadTheirState()
{
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(QString, red);
    Program p;
    test::LoopbackPeer peer;
    if (action == u"close") {
        p.press(QStringLiteral("cmdIPCerrar"));
    } else if (action == u"send") {
        p.press(QStringLiteral("cmdIPEnviar"));
    } else if (action == u"refused") {
        p.connectTo(test::closedPort());
        QTRY_VERIFY_WITH_TIMEOUT(p.control<forms::Shape>(QStringLiteral("shpError"))->visible(),
                                 15000);
    } else if (action == u"connect") {
        p.connectTo(peer.port());
    } else if (action == u"connected") {
        p.connectTo(peer.port());
        QTRY_VERIFY_WITH_TIMEOUT(p.control<forms::Shape>(QStringLiteral("shpGo"))->visible(), 5000);
    }
    const struct {
        const char* light;
        QString name;
    } lights[] = {{"shpGo", numbered(73, 12)}, {"shpWait", numbered(73, 13)}, {"shpError", red}};
    for (const auto& light : lights) {
        const QString name = QString::fromLatin1(light.light);
        QAccessibleInterface* iface = p.iface(name);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QVERIFY2(iface->text(QAccessible::Name).startsWith(light.name),
                 qPrintable(name + QStringLiteral(": ") + iface->text(QAccessible::Name)));
        QCOMPARE(p.control<forms::Shape>(name)->visible(), name == shown);
        QCOMPARE(iface->state().invisible, p.window->tabControl()->tab() != 1 || name != shown);
    }
}

void AccessibilityTest::namesFollowTheLanguage_data()
{
    QTest::addColumn<int>("languages");
    QTest::addColumn<int>("current");
    QTest::newRow("first of two") << 2 << 1;
    QTest::newRow("second of two") << 2 << 2;
    QTest::newRow("third of three") << 3 << 3;
}

// Every name that no caption gives comes from the loaded language, as the
// captions do: the lights, the logs and data boxes, the counters and the
// combo boxes' texts.
void AccessibilityTest::namesFollowTheLanguage()
{
    QFETCH(int, languages);
    QFETCH(int, current);
    Program p(test::numberedLanguageSource(languages, current));
    const std::pair<const char*, QString> names[] = {
        {"shpGo", numbered(73, 12, current)},       {"shpWait", numbered(73, 13, current)},
        {"shpError", numbered(73, 14, current)},    {"txtMsg", numbered(73, 18, current)},
        {"Text2", numbered(73, 19, current)},       {"txtIPMsg", numbered(73, 20, current)},
        {"txtIPClient", numbered(73, 21, current)}, {"txtServerMsg", numbered(73, 22, current)},
        {"lblMemLeido", numbered(73, 23, current)}, {"lblLeido", numbered(73, 24, current)},
        {"cbParam", numbered(72, 2, current)},      {"cbTerm", numbered(72, 4, current)},
    };
    for (const auto& [control, name] : names)
        QCOMPARE(p.nameOf(QString::fromLatin1(control)), name);
    QCOMPARE(p.iface(QStringLiteral("cbTerm"))->child(1)->text(QAccessible::Name),
             numbered(72, 4, current));

    p.press(QStringLiteral("cmdIPCerrar"));
    QCOMPARE(p.nameOf(QStringLiteral("shpError")), numbered(73, 15, current));
}

// A pointer resting on the red light shows the reason of the failure; on the
// spot of a hidden light it shows what lies below (here the frame, given a
// tool tip of its own for the test).
void AccessibilityTest::lightShowsItsToolTipUnderThePointer()
{
    Program p;
    // Qt shows tool tips in the active window only.
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    p.window->tabControl()->setTab(1);
    auto* red = p.control<forms::Shape>(QStringLiteral("shpError"));
    p.control<forms::Frame>(QStringLiteral("Frame3"))->setToolTipText(QStringLiteral("frame"));
    const QPoint spot = p.centreOf(QStringLiteral("shpError"));
    // The pointer's moves come through the window system, as the user's do
    // (and without moving the pointer of a display that other tests share).
    QWindow* window = p.window->windowHandle();

    QTest::mouseMove(window, spot - QPoint(1, 0));
    QTest::mouseMove(window, spot);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("frame"));
    QToolTip::hideText();

    p.connectTo(test::closedPort());
    QTRY_VERIFY_WITH_TIMEOUT(red->visible(), 15000);
    const QString reason = red->toolTipText();
    QVERIFY2(reason.startsWith(u"Connection refused"), qPrintable(reason));
    QTRY_VERIFY(!QToolTip::isVisible());
    QTest::mouseMove(window, spot + QPoint(1, 0));
    QTest::mouseMove(window, spot);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), reason);
    QToolTip::hideText();
}

// The lights take the pointer but not the clicks: a press on one reaches the
// frame below, at the same spot.
void AccessibilityTest::clickOnALightGoesToTheFrame()
{
    Program p;
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    p.window->tabControl()->setTab(1);
    auto* red = p.control<forms::Shape>(QStringLiteral("shpError"));
    red->setVisible(true);
    QWidget* frame = p.control<forms::Frame>(QStringLiteral("Frame3"))->widget();
    struct Presses : QObject {
        QList<QPoint> at;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                at.append(static_cast<QMouseEvent*>(e)->position().toPoint());
            return false;
        }
    } presses;
    frame->installEventFilter(&presses);
    const QPoint spot = p.centreOf(QStringLiteral("shpError"));
    QCOMPARE(p.window->childAt(spot), red->widget());
    // Through the window system, which finds the control under the pointer.
    QTest::mouseClick(p.window->windowHandle(), Qt::LeftButton, {}, spot);
    QCOMPARE(presses.at, QList<QPoint>{frame->mapFrom(p.window.get(), spot)});
}

void AccessibilityTest::tabKeysWorkFromAnywhere_data()
{
    QTest::addColumn<QString>("focused");  // the control with the focus
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab from the command box")
        << "txtComando" << 0 << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+Tab round the end") << "txtResponse" << 2 << int(Qt::Key_Tab) << ctrl << 0;
    QTest::newRow("Ctrl+Shift+Tab round the start")
        << "txtComando" << 0 << int(Qt::Key_Backtab) << ctrlShift << 2;
    QTest::newRow("Ctrl+Shift+Tab named as Tab")
        << "txtIPEnviar" << 1 << int(Qt::Key_Tab) << ctrlShift << 0;
    QTest::newRow("Ctrl+Shift+Tab from the client")
        << "txtIPEnviar" << 1 << int(Qt::Key_Backtab) << ctrlShift << 0;
    QTest::newRow("Ctrl+PgDn from a log") << "txtMsg" << 0 << int(Qt::Key_PageDown) << ctrl << 1;
    QTest::newRow("Ctrl+PgDn to the server")
        << "txtIPEnviar" << 1 << int(Qt::Key_PageDown) << ctrl << 2;
    QTest::newRow("Ctrl+PgUp from an editable combo box")
        << "cbParam" << 0 << int(Qt::Key_PageUp) << ctrl << 2;
    QTest::newRow("Ctrl+PgUp from the tab strip") << "" << 2 << int(Qt::Key_PageUp) << ctrl << 1;
}

// The keys change the tab from any control, through the same tab change as a
// click (the server tab fills in the host box), and the focus moves onto the
// new tab's controls.
void AccessibilityTest::tabKeysWorkFromAnywhere()
{
    QFETCH(QString, focused);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    Program p;
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    forms::TabControl* tabs = p.window->tabControl();
    tabs->setTab(from);
    QWidget* target =
        focused.isEmpty() ? tabs->tabBar() : p.control<forms::Control>(focused)->widget();
    target->setFocus();
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    auto* host = p.control<forms::TextBox>(QStringLiteral("txtHost"));
    host->setText(QString());
    QSignalSpy clicks(tabs, &forms::TabControl::click);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tabs->tab(), to);
    QCOMPARE(tabs->tabBar()->currentIndex(), to);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.first().first().toInt(), from);
    QCOMPARE(host->text().isEmpty(), to != 2);
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now);
    if (focused.isEmpty())
        QCOMPARE(now, tabs->tabBar());
    else
        QVERIFY2(tabs->page(to)->isAncestorOf(now), qPrintable(now->objectName()));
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

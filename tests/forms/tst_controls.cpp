#include "common/error.h"
#include "forms/check_box.h"
#include "forms/combo_box.h"
#include "forms/dialogs.h"
#include "forms/events.h"
#include "forms/font_faces.h"
#include "forms/fonts.h"
#include "forms/label.h"
#include "forms/tab_control.h"
#include "forms/text_box.h"
#include "forms/timer.h"
#include "forms/twips.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <QTimer>
#include <time.h>

using namespace qv::forms;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void twipsConversion_data();
    void twipsConversion();
    void geometryKeepsTwips();
    void designFontTakesTheFaceOnlyWhereInstalled_data();
    void designFontTakesTheFaceOnlyWhereInstalled();
    void bitmapFacesScale_data();
    void bitmapFacesScale();
    void lengthLimitBindsTypingAndPasting_data();
    void lengthLimitBindsTypingAndPasting();
    void lengthLimitLetsUserShortenLongText();
    void readOnlyRefusesTyping();
    void caretLooksAsQLineEditDrawsIt_data();
    void caretLooksAsQLineEditDrawsIt();
    void longLineBlinksAtTheCostOfAShortOne();
    void changeFiresForProgramAndUser();
    void comboBoxes();
    void editableComboTakesTypedTextAsItIs_data();
    void editableComboTakesTypedTextAsItIs();
    void checkBoxValues();
    void timerTicksOnlyWhenEnabledWithInterval();
    void tabControlShowsOnlyCurrentPage();
    void handlerErrorsAreShownNotThrown();
    void messageBoxFitsTheScreen_data();
    void messageBoxFitsTheScreen();
};

// clang-format off
void ControlsTest::twipsConversion_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("client width") << 10350 << 690;
    QTest::newRow("min width rounds up") << 6550 << 437;
    QTest::newRow("below half") << 7 << 0;
    QTest::newRow("half") << 8 << 1;
}
// clang-format on

void ControlsTest::twipsConversion()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(twipsToPixels(twips), pixels);
}

// A design face the system lacks is left out of the font, which then takes the
// first installed family of its kind from the list; an installed face is used,
// unless it is a bitmap face and the system has a scalable face in its place.
void ControlsTest::designFontTakesTheFaceOnlyWhereInstalled_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("installed") << QStringLiteral("DejaVu Serif") << false;
    QTest::newRow("missing") << QStringLiteral("Qv No Such Face") << false;
    QTest::newRow("fixed pitch") << QStringLiteral("Fixedsys") << true;
    QTest::newRow("the window's face") << QStringLiteral("MS Sans Serif") << false;
}

void ControlsTest::designFontTakesTheFaceOnlyWhereInstalled()
{
    QFETCH(QString, face);
    QFETCH(bool, fixed);
    const QByteArray latin = face.toLatin1();
    const QFont font = designFont({latin.constData(), 9.75, true});
    const bool installed = QFontDatabase::hasFamily(face);
    if (face == QLatin1String("DejaVu Serif") && !installed)
        QSKIP("DejaVu Serif is not installed");
    const QString scalable = scalableFace(face);
    const bool substituted = !scalable.isEmpty() && QFontDatabase::hasFamily(scalable) &&
                             !(installed && QFontDatabase::isSmoothlyScalable(face));
    QCOMPARE(font.families().contains(face), installed && !substituted);
    const QFontInfo used(font);
    QVERIFY2(font.families().contains(used.family()), qPrintable(used.family()));
    if (substituted)
        QCOMPARE(used.family(), scalable);
    else if (installed)
        QCOMPARE(used.family(), face);
    QCOMPARE(used.fixedPitch(), fixed);
    QCOMPARE(font.pointSizeF(), 9.75);
    QVERIFY(font.bold());
}

// The design's bitmap faces are shown, where the system has one, in a
// scalable face of their metrics, which grows with the size asked (a bitmap
// face stays at its nearest drawn size).
void ControlsTest::bitmapFacesScale_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("MS Sans Serif, the window's") << QStringLiteral("MS Sans Serif") << 8.25 << true;
    QTest::newRow("Fixedsys, the data's") << QStringLiteral("Fixedsys") << 9.0 << false;
}

void ControlsTest::bitmapFacesScale()
{
    QFETCH(QString, face);
    QFETCH(double, points);
    QFETCH(bool, bold);
    const QString scalable = scalableFace(face);
    if (scalable.isEmpty() || !QFontDatabase::hasFamily(scalable))
        QSKIP("this system has no scalable face in place of this bitmap face");
    const QByteArray latin = face.toLatin1();
    QCOMPARE(QFontInfo(designFont({latin.constData(), points, bold})).family(), scalable);
    QVERIFY(QFontDatabase::isSmoothlyScalable(scalable));
    // At 100, 150 and 200 %, the text is as much larger.
    const qreal base = QFontMetricsF(designFont({latin.constData(), points, bold})).height();
    for (const double scale : {1.5, 2.0}) {
        const QFont larger = designFont({latin.constData(), points * scale, bold});
        QCOMPARE(QFontInfo(larger).family(), scalable);
        const qreal ratio = QFontMetricsF(larger).height() / base;
        QVERIFY2(
            qAbs(ratio - scale) < 0.15 * scale,
            qPrintable(
                QStringLiteral("%1 at %2: %3 times as high").arg(scalable).arg(scale).arg(ratio)));
    }
}

void ControlsTest::geometryKeepsTwips()
{
    QWidget container;
    Label label(QStringLiteral("Label1"), &container, {}, nullptr);
    label.move(180, 300, 487, 195);
    QCOMPARE(label.width(), 487);
    QCOMPARE(label.widget()->geometry(), QRect(12, 20, 32, 13));
    QCOMPARE(label.widget()->objectName(), QStringLiteral("Label1"));
}

// clang-format off
void ControlsTest::lengthLimitBindsTypingAndPasting_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typing stops at 3") << 3 << "12345" << "" << "123";
    QTest::newRow("paste is cut to fit") << 5 << "12" << "abcdef" << "12abc";
    QTest::newRow("paste into a full box") << 2 << "12" << "x" << "12";
    QTest::newRow("paste stops at a line break") << 15 << "" << "ab\r\ncd" << "ab";
    QTest::newRow("no limit") << 0 << "1234567890" << "abc" << "1234567890abc";
}
// clang-format on

void ControlsTest::lengthLimitBindsTypingAndPasting()
{
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QWidget container;
    TextBox box(QStringLiteral("Text3"), &container, {.maxLength = limit}, nullptr);
    box.widget()->setFocus();
    QTest::keyClicks(box.widget(), typed);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(box.widget(), QKeySequence::Paste);
    }
    QCOMPARE(box.text(), expected);

    // Text set by the program is never cut.
    box.setText(QStringLiteral("0123456789012345678"));
    QCOMPARE(box.text(), QStringLiteral("0123456789012345678"));
}

namespace {

// A line long enough that laying it out shows in the cost of a paint.
QString longLine()
{
    QString line;
    for (int i = 0; line.size() < 32767; ++i)
        line += QStringLiteral("AT+CMD%1 ").arg(i);
    line.truncate(32767);
    return line;
}

// What a focused line edit with this text and caret position looks like.
QImage focusedFace(QLineEdit* edit, const QString& text, int caret)
{
    edit->setText(text);
    edit->setCursorPosition(caret);
    edit->setFocus();
    if (!QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000))
        return {};
    return edit->grab().toImage();
}

struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

}  // namespace

// clang-format off
void ControlsTest::caretLooksAsQLineEditDrawsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("centred");
    QTest::newRow("empty") << QString() << 0 << false;
    QTest::newRow("at the end") << QStringLiteral("AT+CMGS=1") << 9 << false;
    QTest::newRow("in the middle") << QStringLiteral("AT+CMGS=1") << 3 << false;
    QTest::newRow("centred") << QStringLiteral("1024") << 2 << true;
    QTest::newRow("long line, scrolled to the end") << longLine() << 32767 << false;
}
// clang-format on

void ControlsTest::caretLooksAsQLineEditDrawsIt()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, centred);
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a steady caret, always shown
    QWidget window;
    TextBox box(QStringLiteral("txtComando"), &window, {.centred = centred}, nullptr);
    auto* ours = static_cast<QLineEdit*>(box.widget());
    auto* plain = new QLineEdit(&window);
    for (QLineEdit* edit : {ours, plain}) {
        edit->setGeometry(10, 10, 240, 22);
        edit->setAlignment(ours->alignment());
    }
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QImage expected = focusedFace(plain, text, caret);
    plain->hide();
    const QImage shown = focusedFace(ours, text, caret);
    QApplication::setCursorFlashTime(flashTime);
    QVERIFY(!expected.isNull());
    QCOMPARE(shown, expected);
}

void ControlsTest::longLineBlinksAtTheCostOfAShortOne()
{
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(40);  // a blink every 20 ms
    QWidget window;
    TextBox box(QStringLiteral("txtComando"), &window, {}, nullptr);
    box.widget()->setGeometry(10, 10, 240, 22);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PaintCounter paints;
    box.widget()->installEventFilter(&paints);
    // The CPU time of 50 blinks, after the change has been painted: the
    // least of three rounds, since a busy machine can only add to a round.
    const auto blinkingCost = [&](const QString& text) {
        box.setText(text);
        box.widget()->setFocus();
        const int changed = paints.count;
        if (!QTest::qWaitFor([&] { return paints.count >= changed + 4; }, 10000))
            return -1.0;
        double least = -1.0;
        for (int round = 0; round < 3; ++round) {
            const int before = paints.count;
            const double start = threadCpuMs();
            if (!QTest::qWaitFor([&] { return paints.count >= before + 50; }, 30000))
                return -1.0;
            const double cost = threadCpuMs() - start;
            if (least < 0 || cost < least)
                least = cost;
        }
        return least;
    };
    const double shortLine = blinkingCost(QStringLiteral("AT"));
    const double longOne = blinkingCost(longLine());
    QApplication::setCursorFlashTime(flashTime);
    QVERIFY(shortLine >= 0 && longOne >= 0);
    QVERIFY2(longOne < 3 * shortLine + 40,
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(longOne).arg(shortLine)));
}

void ControlsTest::lengthLimitLetsUserShortenLongText()
{
    QWidget container;
    TextBox box(QStringLiteral("txtHost"), &container, {.maxLength = 3}, nullptr);
    box.setText(QStringLiteral("abcdef"));
    auto* edit = static_cast<QLineEdit*>(box.widget());
    edit->setCursorPosition(6);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("abcde"));
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(box.text(), QStringLiteral("abcde"));
}

void ControlsTest::readOnlyRefusesTyping()
{
    QWidget container;
    TextBox box(QStringLiteral("txtConnections"), &container,
                {.readOnly = true, .tabStop = false, .maxLength = 5}, nullptr);
    box.setText(QStringLiteral("0"));
    QTest::keyClicks(box.widget(), QStringLiteral("12"));
    QCOMPARE(box.text(), QStringLiteral("0"));
    QCOMPARE(box.widget()->focusPolicy(), Qt::ClickFocus);
}

void ControlsTest::changeFiresForProgramAndUser()
{
    QWidget container;
    TextBox box(QStringLiteral("txtComando"), &container, {}, nullptr);
    QSignalSpy changes(&box, &TextBox::change);
    box.setText(QStringLiteral("AT"));
    QTest::keyClicks(box.widget(), QStringLiteral("/013"));
    QCOMPARE(changes.count(), 5);
    QCOMPARE(box.text(), QStringLiteral("AT/013"));
}

void ControlsTest::comboBoxes()
{
    QWidget container;
    ComboBox list(QStringLiteral("cbBaudios"), &container, ComboBox::Style::DropDownList,
                  {QStringLiteral("150"), QStringLiteral("9600")}, {}, nullptr);
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.text(), QString());
    list.setListIndex(1);
    QCOMPARE(list.text(), QStringLiteral("9600"));
    QVERIFY_THROWS_EXCEPTION(qv::PlatformError, list.setListIndex(2));

    ComboBox editable(QStringLiteral("cbTerm"), &container, ComboBox::Style::Editable,
                      {QStringLiteral("10"), QStringLiteral("13")}, QStringLiteral("cbTerm"),
                      nullptr);
    QCOMPARE(editable.listIndex(), -1);
    QCOMPARE(editable.text(), QStringLiteral("cbTerm"));
    editable.setListIndex(1);
    QCOMPARE(editable.text(), QStringLiteral("13"));
    editable.setText(QStringLiteral("27"));
    QCOMPARE(editable.text(), QStringLiteral("27"));
    QCOMPARE(editable.listCount(), 2);
}

void ControlsTest::editableComboTakesTypedTextAsItIs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::newRow("start of an item, focus leaves") << QStringLiteral("N,8") << false;
    QTest::newRow("start of an item, Enter") << QStringLiteral("E,7") << true;
    QTest::newRow("an item in another case, Enter") << QStringLiteral("n,8,1") << true;
    QTest::newRow("no item, Enter") << QStringLiteral("X,9,9") << true;
}

void ControlsTest::editableComboTakesTypedTextAsItIs()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QWidget window;
    ComboBox box(QStringLiteral("cbParam"), &window, ComboBox::Style::Editable,
                 {QStringLiteral("N,8,1"), QStringLiteral("N,7,1"), QStringLiteral("E,7,1")},
                 QStringLiteral("cbParam"), nullptr);
    auto* other = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* edit = box.widget()->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
    other->setFocus();
    QCOMPARE(box.text(), typed);
    QCOMPARE(box.listCount(), 3);
}

void ControlsTest::checkBoxValues()
{
    QWidget container;
    CheckBox box(QStringLiteral("Check1"), &container, nullptr);
    QCOMPARE(box.value(), 0);
    for (int v : {1, 2, 0}) {
        box.setValue(v);
        QCOMPARE(box.value(), v);
    }
    // The user's click toggles between unchecked and checked only.
    box.setValue(2);
    auto* widget = static_cast<QCheckBox*>(box.widget());
    widget->click();
    QCOMPARE(box.value(), 1);
    widget->click();
    QCOMPARE(box.value(), 0);
    widget->click();
    QCOMPARE(box.value(), 1);
}

void ControlsTest::timerTicksOnlyWhenEnabledWithInterval()
{
    Timer timer(QStringLiteral("Timer1"), false, 0, nullptr);
    QSignalSpy ticks(&timer, &Timer::timer);
    timer.setInterval(5);
    QVERIFY(!ticks.wait(50));
    timer.setEnabled(true);
    QVERIFY(ticks.wait(500));
    timer.setInterval(0);
    ticks.clear();
    QVERIFY(!ticks.wait(50));
}

void ControlsTest::tabControlShowsOnlyCurrentPage()
{
    QWidget window;
    TabControl tabs(QStringLiteral("SSTab1"), &window, {"A", "B", "C"}, nullptr);
    tabs.move(120, 180, 10035, 7395);
    Label onTab1(QStringLiteral("Label11"), tabs.page(1), {}, nullptr);
    onTab1.move(6120, 1200, 3495, 195);
    window.resize(700, 550);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(tabs.tabBar()->geometry().bottom() < twipsToPixels(420));
    QVERIFY(!onTab1.widget()->isVisible());
    QVERIFY(onTab1.visible());
    // A control on a tab is placed from the tab control's outer top-left.
    QCOMPARE(onTab1.widget()->mapTo(tabs.widget(), QPoint(0, 0)), QPoint(408, 80));

    QSignalSpy clicks(&tabs, &TabControl::click);
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
    QCOMPARE(tabs.tab(), 1);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 0);
    QVERIFY(onTab1.widget()->isVisible());
    onTab1.setVisible(false);
    tabs.setTab(0);
    tabs.setTab(1);
    QVERIFY(!onTab1.widget()->isVisible());
    QCOMPARE(tabs.tabBar()->font().pointSizeF(), 9.75);
    QCOMPARE(tabs.tabBar()->font().families().contains(QStringLiteral("Calibri")),
             QFontDatabase::hasFamily(QStringLiteral("Calibri")));
}

void ControlsTest::handlerErrorsAreShownNotThrown()
{
    qv::test::ScriptedDialogs dialogs;
    runHandler(dialogs, QStringLiteral("RS232"), "CmdAbrir_Click", [] {
        throw qv::PlatformError(qv::kErrPortNotFound, QStringLiteral("Comm1"),
                                QStringLiteral("Invalid port number"));
    });
    QCOMPARE(dialogs.msgCalls.size(), 1);
    QCOMPARE(dialogs.msgCalls[0].prompt,
             QStringLiteral("RS232. CmdAbrir_Click\n\nComm1\n8002.- Invalid port number"));
    QCOMPARE(dialogs.msgCalls[0].title, QStringLiteral("Quorvane RS-232"));
    QCOMPARE(dialogs.msgCalls[0].icon, MsgIcon::Critical);
}

void ControlsTest::messageBoxFitsTheScreen_data()
{
    const QString head = QStringLiteral("QXLANG.IAU Incorrecto\n\n");
    QString noise;  // a line of a broken file: no blank, no line break
    QRandomGenerator random(7);
    for (int i = 0; i < 200000; ++i)
        noise.append(QChar(char16_t(random.bounded(0x21, 0x250))));
    QString words;
    for (int i = 0; i < 5000; ++i)
        words += QStringLiteral("word%1 ").arg(i);

    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short") << QStringLiteral("QXLANG.IAU Incorrecto\n\n3 <> 4") << true;
    QTest::newRow("a sentence that wraps")
        << QStringLiteral("The port COM7 (/dev/ttyS6) does not exist, or this user may not open "
                          "it; check the link in the ports folder 8002\n74/16/2")
        << true;
    QTest::newRow("random bytes") << head + noise << false;
    QTest::newRow("a long line of words") << head + words << false;
    QTest::newRow("many lines") << head + QStringLiteral("line\n").repeated(3000) << false;
}

void ControlsTest::messageBoxFitsTheScreen()
{
    QFETCH(QString, prompt);
    QFETCH(bool, whole);
    QtDialogService dialogs;
    QString shown;
    QRect box, button;
    bool answered = false;
    // The box is modal: look at it and answer it once it is on the screen.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!open || !open->isVisible())
            return;
        shown = open->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        box = open->frameGeometry();
        QAbstractButton* ok = open->button(QMessageBox::Ok);
        button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        answered = true;
        ok->click();
    });
    poll.start(10);
    QCOMPARE(dialogs.msgBox(prompt, MsgButtons::Ok, MsgIcon::Critical), MsgResult::Ok);
    QVERIFY(answered);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(box.height() <= screen.height() && box.width() <= screen.width(),
             qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
    QVERIFY(screen.contains(button));
    if (whole) {
        QCOMPARE(shown, prompt);
    } else {
        QVERIFY(shown.startsWith(QStringLiteral("QXLANG.IAU Incorrecto\n\n")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(prompt.startsWith(shown.chopped(1)));
    }
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"

#include "app/main_window.h"

#include "common/log_line.h"
#include "serial/port/comm_errors.h"
#include "serial/port/os_port.h"
#include "tests/support/program_folder.h"
#include "tests/support/pty_pair.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_serial.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

using namespace qv;
using qv::app::RS232;

namespace {

// The program in a temp folder with the numbered test language, loaded and
// activated; the serial device is a real pty linked as COM1 (on Windows the
// COM port of a null-modem pair, typed into the port box), or a scripted one.
struct Terminal : test::ProgramFolder {
    test::PtyPair pty;
    test::ScriptedSerial* fake = nullptr;
    std::unique_ptr<RS232> window;
    int port = 1;  // the port number that reaches the pty

    // UserLinkedPty: the pty linked in the user's configuration folder
    // rather than in the program's.
    enum class Device { Pty, UserLinkedPty, Scripted };

    explicit Terminal(Device device = Device::Pty)
    {
        std::unique_ptr<serial::SerialBackend> backend;
        if (device == Device::Scripted) {
            auto scripted = std::make_unique<test::ScriptedSerial>();
            fake = scripted.get();
            backend = std::move(scripted);
        } else if (device == Device::UserLinkedPty) {
            port = test::attachAsPort(QStandardPaths::writableLocation(
                                          QStandardPaths::GenericConfigLocation) +
                                          QStringLiteral("/quorvane"),
                                      pty);
        } else {
            port = test::attachAsPort(dir.path(), pty);
        }
        window = std::make_unique<RS232>(services(), std::move(backend));
        window->Form_Load();
        window->Form_Activate();
        if (port != 1)
            window->serialControls().Text3->setText(QString::number(port));
    }

    serial::SerialTab& tab() { return window->serialTab(); }
    const serial::SerialControls& controls() const { return window->serialControls(); }

    // A click as the user makes it: nothing happens on a disabled button.
    static void press(forms::CommandButton* button)
    {
        static_cast<QAbstractButton*>(button->widget())->click();
    }

    bool open()
    {
        press(controls().CmdAbrir);
        return window->comm()->PortOpen();
    }

    // Plays the instrument: sends bytes and waits until a capture has taken them.
    bool receive(const QByteArray& bytes)
    {
        const qsizetype before = tab().comMemorySize();
        if (fake)
            fake->receive(bytes);
        else if (!pty.write(bytes))
            return false;
        return QTest::qWaitFor(
            [&] { return tab().comMemorySize() == before + bytes.size() && !tab().capturing(); },
            5000);
    }

    // What the program sent: the device's bytes up to a marker that the port
    // sends after them, so no fixed wait is needed to know that all came.
    QByteArray sent()
    {
        static const QByteArray marker("<end of sent>");
        window->comm()->setOutput(QString::fromLatin1(marker));
        QByteArray all;
        if (!QTest::qWaitFor(
                [&] {
                    all += pty.readAvailable();
                    return all.endsWith(marker);
                },
                5000))
            return all;
        all.chop(marker.size());
        return all;
    }
};

QString box(const QString& description, int number)
{
    return description + QString::number(number) + QStringLiteral("\n74/16/2");
}

}  // namespace

class SerialTabTest : public QObject {
    Q_OBJECT
private slots:
    void openSendCaptureReadClose();
    void openFailures_data();
    void openFailures();
    void openWritesTheSettings();
    void openDependsOnlyOnWhatIsAsked();
    void sendCaption_data();
    void sendCaption();
    void read_data();
    void read();
    void reopenEmptiesTheMemory();
    void lineEvents_data();
    void lineEvents();
    void newestLogLineFirst();
    void unlistedEvent_data();
    void unlistedEvent();
    void codeView();
    void save_data();
    void save();
    void saveFailureChangesNothing();
    void readOnlyProgramFolder_data();
    void readOnlyProgramFolder();
    void windowAnswersDuringAStream();
    void burstAbove32767BytesIsTakenWhole();
    void lostDeviceGivesOneReadError();
};

void SerialTabTest::openSendCaptureReadClose()
{
    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());

    for (forms::Control* on :
         std::initializer_list<forms::Control*>{ser.CmdEnviar, ser.CmdLeer, ser.CmdCerrar,
                                                ser.CmdHexa, ser.CmdGuardar, ser.Text2})
        QVERIFY2(on->enabled(), qPrintable(on->name()));
    QVERIFY(ser.Text2->visible());
    QVERIFY(!ser.CmdAbrir->enabled());
    QVERIFY(!ser.Frame1->enabled());
    QCOMPARE(ser.lblMemLeido->caption(), QStringLiteral("0"));

    ser.txtComando->setText(QStringLiteral("AT/013   "));
    QCOMPARE(ser.CmdEnviar->caption(), QStringLiteral("73/01/2 3"));
    Terminal::press(ser.CmdEnviar);
    QCOMPARE(t.sent(), QByteArray("AT\r"));
    QCOMPARE(ser.txtMsg->text(), QString());

    QVERIFY(t.receive("OK\r12\r"));
    QCOMPARE(ser.lblLeido->caption(), QStringLiteral("6"));
    QCOMPARE(ser.lblMemLeido->caption(), QStringLiteral("6"));

    ser.cbTerm->setText(QStringLiteral("13"));
    Terminal::press(ser.CmdLeer);
    QCOMPARE(ser.Text2->text(), QStringLiteral("OK\r<T>\r\n"));
    QCOMPARE(ser.lblLeido->caption(), QStringLiteral("3"));
    QCOMPARE(ser.Text2->selStart(), ser.Text2->textLength());
    Terminal::press(ser.CmdLeer);
    QCOMPARE(ser.Text2->text(), QStringLiteral("OK\r<T>\r\n12\r<T>\r\n"));

    Terminal::press(ser.CmdCerrar);
    QVERIFY(!w.comm()->PortOpen());
    QCOMPARE(ser.Text2->text(), QString());
    QVERIFY(!ser.Text2->visible());
    QVERIFY(ser.Text2->enabled());
    QCOMPARE(ser.txtMsg->text(), QString());
    QCOMPARE(ser.lblLeido->caption(), QStringLiteral("0"));
    QCOMPARE(ser.lblMemLeido->caption(), QStringLiteral("6"));
    QCOMPARE(t.tab().ComMemory(), QByteArray("OK\r12\r"));
    for (forms::Control* off :
         std::initializer_list<forms::Control*>{ser.CmdEnviar, ser.CmdLeer, ser.CmdCerrar,
                                                ser.CmdHexa, ser.CmdGuardar})
        QVERIFY2(!off->enabled(), qPrintable(off->name()));
    QVERIFY(ser.CmdAbrir->enabled());
    QVERIFY(ser.Frame1->enabled());
}

// clang-format off
void SerialTabTest::openFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storedPort");

    QTest::newRow("missing port") << "7" << "1" << "1024" << "N,8,1"
        << box(QStringLiteral("The port COM7 (%1) does not exist ").arg(serial::systemDevice(7)), 8002)
        << 7;
    QTest::newRow("empty port") << "" << "1" << "1024" << "N,8,1"
        << box(QStringLiteral("Type mismatch"), 13) << 1;
    QTest::newRow("port not a number") << "x1" << "1" << "1024" << "N,8,1"
        << box(QStringLiteral("Type mismatch"), 13) << 1;
    QTest::newRow("level above 32767") << "1" << "40000" << "1024" << "N,8,1"
        << box(QStringLiteral("Overflow"), 6) << 1;
    QTest::newRow("buffer above 32767") << "1" << "1" << "99999" << "N,8,1"
        << box(QStringLiteral("Overflow"), 6) << 1;
    QTest::newRow("refused settings, port stored") << "2" << "1" << "1024" << "X,8,1"
        << box(QStringLiteral("Invalid Settings \"9600,X,8,1\": the parity must be N, E, O, M or S "),
               380) << 2;
}
// clang-format on

void SerialTabTest::openFailures()
{
    QFETCH(QString, port);
    QFETCH(QString, level);
    QFETCH(QString, buffer);
    QFETCH(QString, parameters);
    QFETCH(QString, message);
    QFETCH(int, storedPort);

    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    ser.Text3->setText(port);
    ser.txtNivel->setText(level);
    ser.Buff->setText(buffer);
    ser.cbParam->setText(parameters);
    QVERIFY(!t.open());

    QCOMPARE(t.dialogs.msgCalls.size(), 1);
    const auto& call = t.dialogs.msgCalls.front();
    QCOMPARE(call.prompt, message);
    QCOMPARE(call.icon, forms::MsgIcon::Exclamation);
    QCOMPARE(call.buttons, forms::MsgButtons::Ok);
    QCOMPARE(call.title, forms::kApplicationTitle);
    QCOMPARE(w.comm()->CommPort(), storedPort);
    QVERIFY(ser.CmdAbrir->enabled());
    QVERIFY(ser.Frame1->enabled());
    QVERIFY(!ser.CmdCerrar->enabled());
    QVERIFY(!ser.Text2->visible());

    // The user corrects the setting and opens again.
    ser.Text3->setText(QString::number(t.port));
    ser.txtNivel->setText(QStringLiteral("1"));
    ser.Buff->setText(QStringLiteral("1024"));
    ser.cbParam->setText(QStringLiteral("N,8,1"));
    QVERIFY(t.open());
}

void SerialTabTest::openWritesTheSettings()
{
    Terminal t(Terminal::Device::Scripted);
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    ser.Text3->setText(QStringLiteral(" 3 "));
    ser.cbBaudios->setListIndex(10);
    ser.cbParam->setText(QStringLiteral("  E,7,2 "));
    ser.txtNivel->setText(QStringLiteral(" 2.5 bytes"));
    ser.Buff->setText(QStringLiteral("&H800"));
    ser.Check1->setValue(1);
    ser.Check2->setValue(2);  // grayed counts as off
    ser.cbProto->setListIndex(2);
    QVERIFY(t.open());

    const serial::PortConfig& config = *t.fake->opened;
    QCOMPARE(config.portName, QStringLiteral("COM3"));
    QCOMPARE(config.device, serial::systemDevice(3));
    QCOMPARE(w.comm()->Settings(), QStringLiteral("115200,E,7,2"));
    QCOMPARE(config.line, (serial::LineSettings{115200, 'E', 7, serial::StopBits::Two}));
    QCOMPARE(w.comm()->InputLen(), 0);
    QCOMPARE(w.comm()->RThreshold(), 2);
    QCOMPARE(w.comm()->ParityReplace(), QString());
    QCOMPARE(w.comm()->InBufferSize(), 2048);
    QVERIFY(config.rts);
    QVERIFY(!config.dtr);
    QCOMPARE(config.handshake, serial::Handshake::RtsCts);
}

namespace {

// What one open of `parameters` at list entries `baud` and `handshaking`
// gives: the device's settings while open, or the message that refused it.
QString openOutcome(Terminal& t, int baud, const QString& parameters, int handshaking)
{
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    ser.cbBaudios->setListIndex(baud);
    ser.cbParam->setText(parameters);
    ser.cbProto->setListIndex(handshaking);
    t.dialogs.msgCalls.clear();
    if (!t.open()) {
        const QString box = t.dialogs.msgCalls.value(0).prompt;
        return QStringLiteral("refused: ") +
               QString(box).replace(t.pty.slaveName(), QStringLiteral("<pty>"));
    }
    const QString runs = QStringLiteral("runs: ") + t.pty.settings();
    Terminal::press(ser.CmdCerrar);
    return runs;
}

}  // namespace

void SerialTabTest::openDependsOnlyOnWhatIsAsked()
{
    if (!test::PtyPair::settingsReadable())
        QSKIP("what the device runs is read from a Linux pseudo-terminal's termios");
    struct Choice {
        int baud;  // list entry: 0 is 150, 10 is 115200
        QString parameters;
        int handshaking;
    };
    QList<Choice> choices;
    for (const char* listed :
         {"N,8,1", "N,8,2", "N,7,1", "N,7,2", "E,8,1", "E,7,1", "E,7,2", "S,7,1", "O,7,1"}) {
        for (int handshaking = 0; handshaking < 4; ++handshaking)
            choices.append({int(choices.size() % 11), QString::fromLatin1(listed), handshaking});
    }
    for (const char* typed : {"N,5,1", "N,8,1.5", "M,8,1", "N,6,2", " n , 8 , 2 "})
        choices.append({int(choices.size() % 11), QString::fromLatin1(typed), 3});

    QStringList fresh;
    for (const Choice& c : choices) {
        Terminal t;
        fresh << openOutcome(t, c.baud, c.parameters, c.handshaking);
    }
    // Exactly the framings a pseudo-terminal runs open, each as asked.
    QCOMPARE(fresh.filter(QStringLiteral("runs: ")).size(), 2 * 4 + 1);
    QVERIFY2(fresh.contains(QStringLiteral("runs: speed 19200 cs8 -parenb -parodd -cmspar cstopb "
                                           "crtscts ixon ixoff -ixany start=17 stop=19")),
             qPrintable(fresh.join(u'\n')));

    const unsigned seed = std::random_device{}();
    QList<qsizetype> order(choices.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    Terminal one;
    for (const qsizetype i : order) {
        const Choice& c = choices[i];
        const QString outcome = openOutcome(one, c.baud, c.parameters, c.handshaking);
        QVERIFY2(outcome == fresh[i], qPrintable(QStringLiteral("shuffled with seed %1, %2: %3 in "
                                                                "one window, %4 in a fresh one")
                                                     .arg(seed)
                                                     .arg(c.parameters, outcome, fresh[i])));
    }
}

// clang-format off
void SerialTabTest::sendCaption_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("empty") << "" << "73/01/2 0" << QByteArray();
    QTest::newRow("trailing blanks dropped, leading kept") << "  AB  " << "73/01/2 4"
                                                          << QByteArray("  AB");
    QTest::newRow("slash code") << "/047013" << "73/01/2 4" << QByteArray("/013");
    QTest::newRow("printable code stays") << "/065" << "73/01/2 4" << QByteArray("/065");
    QTest::newRow("high bytes") << "/127/255/000" << "73/01/2 3" << QByteArray("\x7f\xff\0", 3);
    QTest::newRow("above one byte") << QString(QChar(0x20AC)) << "73/01/2 1" << QByteArray("?");
}
// clang-format on

void SerialTabTest::sendCaption()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QByteArray, sent);

    Terminal t;
    QVERIFY(t.open());
    t.controls().txtComando->setText(QStringLiteral("x"));
    t.controls().txtComando->setText(command);
    QCOMPARE(t.controls().CmdEnviar->caption(), caption);
    Terminal::press(t.controls().CmdEnviar);
    QCOMPARE(t.sent(), sent);
    QCOMPARE(t.controls().txtComando->text(), command);
    QCOMPARE(t.controls().CmdEnviar->caption(), caption);
}

// clang-format off
void SerialTabTest::read_data()
{
    QTest::addColumn<QByteArray>("pending");
    QTest::addColumn<QString>("terminator");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left");

    QTest::newRow("nothing pending") << QByteArray() << "13" << "" << "0";
    QTest::newRow("no terminator: all of it") << QByteArray("abc") << "13" << "abc" << "0";
    QTest::newRow("terminator first") << QByteArray("\rabc") << "13" << "\r<T>\r\n" << "3";
    QTest::newRow("LF after CR stays") << QByteArray("OK\r\n") << "13" << "OK\r<T>\r\n" << "1";
    QTest::newRow("LF terminator") << QByteArray("a\rb\nc") << "10" << "a\rb\n<T>\r\n" << "1";
    QTest::newRow("not a number: NUL ends")
        << QByteArray("a\0b", 3) << "x" << "achr(0)<T>\r\n" << "1";
    QTest::newRow("NUL inside a reply")
        << QByteArray("a\0b\n", 4) << "10" << "achr(0)b\n<T>\r\n" << "0";
    QTest::newRow("fraction matches nothing") << QByteArray("ab\r") << "13.5" << "ab\r" << "0";
    QTest::newRow("hexadecimal code") << QByteArray("ab\rc") << "&HD" << "ab\r<T>\r\n" << "1";
    QTest::newRow("byte 255") << QByteArray("a\xff" "b") << "255"
                              << QString::fromLatin1("a\xff<T>\r\n") << "1";
}
// clang-format on

void SerialTabTest::read()
{
    QFETCH(QByteArray, pending);
    QFETCH(QString, terminator);
    QFETCH(QString, shown);
    QFETCH(QString, left);

    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    if (!pending.isEmpty())
        QVERIFY(t.receive(pending));
    ser.cbTerm->setText(terminator);
    Terminal::press(ser.CmdLeer);
    QCOMPARE(ser.Text2->text(), shown);
    QCOMPARE(ser.lblLeido->caption(), left);
    QCOMPARE(ser.Text2->selStart(), ser.Text2->textLength());
    QCOMPARE(t.tab().ComMemory(), pending);
}

void SerialTabTest::reopenEmptiesTheMemory()
{
    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    QVERIFY(t.receive("first"));
    Terminal::press(ser.CmdCerrar);
    QCOMPARE(t.tab().ComMemory(), QByteArray("first"));
    QVERIFY(t.open());
    QCOMPARE(t.tab().ComMemory(), QByteArray());
    QCOMPARE(ser.lblMemLeido->caption(), QStringLiteral("0"));
    QVERIFY(t.receive("second"));
    QCOMPARE(t.tab().ComMemory(), QByteArray("second"));
}

// clang-format off
void SerialTabTest::lineEvents_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("cts");

    // What changes: 0 CTS, 1 DSR, 2 CD, 3 ring, 4.. the counts in order, 9
    // three framing errors, 10 CD twice, all between two looks.
    QTest::newRow("CTS") << 0 << "" << "True";
    QTest::newRow("DSR") << 1 << "9:15:00 74/02/2\r\n" << "";
    QTest::newRow("CD") << 2 << "9:15:00 74/03/2\r\n" << "";
    QTest::newRow("ring") << 3 << "" << "";
    QTest::newRow("break") << 4 << "9:15:00 74/06/2\r\n" << "";
    QTest::newRow("framing") << 5 << "9:15:00 74/09/2\r\n" << "";
    QTest::newRow("overrun") << 6 << "9:15:00 74/10/2\r\n" << "";
    QTest::newRow("buffer overflow") << 7 << "9:15:00 74/12/2\r\n" << "";
    QTest::newRow("parity") << 8 << "9:15:00 74/13/2\r\n" << "";
    QTest::newRow("three framing errors at once")
        << 9 << "9:15:00 74/09/2\r\n9:15:00 74/09/2\r\n9:15:00 74/09/2\r\n" << "";
    QTest::newRow("CD on and off at once")
        << 10 << "9:15:00 74/03/2\r\n9:15:00 74/03/2\r\n" << "";
}
// clang-format on

void SerialTabTest::lineEvents()
{
    QFETCH(int, change);
    QFETCH(QString, log);
    QFETCH(QString, cts);

    Terminal t(Terminal::Device::Scripted);
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    // The open took the first look at the line, which only learns its state.
    serial::ModemLines& lines = *t.fake->status.lines;
    serial::LineCounts& counts = *t.fake->status.counts;
    switch (change) {
    case 0:
        lines.cts = true;
        break;
    case 1:
        lines.dsr = true;
        break;
    case 2:
        lines.cd = true;
        break;
    case 3:
        lines.ring = true;
        break;
    case 4:
        ++counts.breaks;
        break;
    case 5:
        ++counts.framing;
        break;
    case 6:
        ++counts.overruns;
        break;
    case 7:
        ++counts.bufferOverruns;
        break;
    case 8:
        ++counts.parity;
        break;
    case 9:
        counts.framing += 3;
        break;
    case 10:
        counts.cdChanges += 2;
        break;
    }
    if (!log.isEmpty())
        QTRY_COMPARE(ser.txtMsg->text(), log);
    if (!cts.isEmpty())
        QTRY_COMPARE(ser.Text7->text(), cts);
    // A few more looks at the line add nothing.
    const int looks = t.fake->looks;
    QTRY_VERIFY(t.fake->looks >= looks + 2);
    QCOMPARE(ser.txtMsg->text(), log);
    QCOMPARE(ser.Text7->text(), cts);
    QVERIFY(t.dialogs.msgCalls.isEmpty());
}

void SerialTabTest::newestLogLineFirst()
{
    Terminal t(Terminal::Device::Scripted);
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    t.fake->report(serial::ev::kDsr);
    t.fake->report(serial::ev::kTxFull);
    t.fake->report(serial::ev::kEof);
    QCOMPARE(ser.txtMsg->text(),
             QStringLiteral("9:15:00 74/05/2\r\n9:15:00 74/14/2\r\n9:15:00 74/02/2\r\n"));
    Terminal::press(ser.CmdCerrar);
    QCOMPARE(ser.txtMsg->text(), QString());
}

// clang-format off
void SerialTabTest::unlistedEvent_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<forms::MsgResult>("answer");
    QTest::addColumn<int>("ends");

    QTest::newRow("1011, OK") << 1011 << forms::MsgResult::Ok << 0;
    QTest::newRow("1011, Cancel") << 1011 << forms::MsgResult::Cancel << 1;
    QTest::newRow("1005, Cancel") << 1005 << forms::MsgResult::Cancel << 1;
}
// clang-format on

void SerialTabTest::unlistedEvent()
{
    QFETCH(int, code);
    QFETCH(forms::MsgResult, answer);
    QFETCH(int, ends);

    Terminal t(Terminal::Device::Scripted);
    QVERIFY(t.open());
    t.dialogs.msgAnswers.push_back(answer);
    t.fake->report(qint16(code));
    QCOMPARE(t.dialogs.msgCalls.size(), 1);
    QCOMPARE(t.dialogs.msgCalls[0].prompt, QString::number(code) + QStringLiteral(" 74/15/2"));
    QCOMPARE(t.dialogs.msgCalls[0].buttons, forms::MsgButtons::OkCancel);
    QCOMPARE(t.dialogs.msgCalls[0].icon, forms::MsgIcon::None);
    QCOMPARE(t.dialogs.msgCalls[0].title, forms::kApplicationTitle);
    QCOMPARE(t.ends, ends);
    QCOMPARE(t.controls().txtMsg->text(), QString());
}

void SerialTabTest::codeView()
{
    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());

    // An empty box still toggles.
    Terminal::press(ser.CmdHexa);
    QCOMPARE(t.tab().CodeView(), -1);
    QCOMPARE(ser.CmdHexa->caption(), QStringLiteral("73/07/2"));
    Terminal::press(ser.CmdHexa);
    QCOMPARE(t.tab().CodeView(), 0);
    QCOMPARE(ser.CmdHexa->caption(), QStringLiteral("73/05/2"));

    QVERIFY(t.receive("A/B\r\n\xe9"));
    ser.cbTerm->setText(QStringLiteral("300"));
    Terminal::press(ser.CmdLeer);
    const QString plain = QString::fromLatin1("A/B\r\n\xe9");
    QCOMPARE(ser.Text2->text(), plain);
    Terminal::press(ser.CmdHexa);
    QCOMPARE(ser.Text2->text(), QStringLiteral("A/047B/013/010/233"));

    // A reply read while the code form shows is appended as plain text.
    QVERIFY(t.receive("/x"));
    Terminal::press(ser.CmdLeer);
    QCOMPARE(ser.Text2->text(), QStringLiteral("A/047B/013/010/233/x"));
    Terminal::press(ser.CmdHexa);
    QCOMPARE(ser.Text2->text(), plain + QChar(0));
    QCOMPARE(t.tab().ComMemory(), QByteArray("A/B\r\n\xe9/x"));

    // Closing empties the box but keeps the view.
    Terminal::press(ser.CmdHexa);
    Terminal::press(ser.CmdCerrar);
    QCOMPARE(ser.Text2->text(), QString());
    QCOMPARE(t.tab().CodeView(), -1);
    QCOMPARE(ser.CmdHexa->caption(), QStringLiteral("73/07/2"));
    QVERIFY(t.open());
    Terminal::press(ser.CmdHexa);
    QCOMPARE(t.tab().CodeView(), 0);
}

// clang-format off
void SerialTabTest::save_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("existing");

    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QTest::newRow("empty capture") << QByteArray() << false;
    QTest::newRow("every byte value") << everyByte << false;
    QTest::newRow("replaces an existing file") << QByteArray("new\r\n") << true;
}
// clang-format on

void SerialTabTest::save()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, existing);

    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    if (!received.isEmpty())
        QVERIFY(t.receive(received));
    ser.cbTerm->setText(QStringLiteral("10"));
    Terminal::press(ser.CmdLeer);  // reading changes nothing that is saved

    const QString path = t.dir.filePath(QStringLiteral("capture.dat"));
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    t.dialogs.inputAnswers.push_back(path);
    Terminal::press(ser.CmdGuardar);

    QCOMPARE(t.dialogs.inputCalls.size(), 1);
    QCOMPARE(t.dialogs.inputCalls[0].prompt, QStringLiteral("73/09/2"));
    QCOMPARE(t.dialogs.inputCalls[0].title, forms::kApplicationTitle);
    QCOMPARE(t.dialogs.inputCalls[0].defaultText,
             QDir::toNativeSeparators(t.dir.filePath(QStringLiteral("RS232.DAT"))));
    {
        // Closed again before the removal below: Windows removes no open file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), received + "\r\n");
    }
    QVERIFY(t.dialogs.msgCalls.isEmpty());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // Cancel, or an emptied answer, writes nothing.
    QVERIFY(QFile::remove(path));
    t.dialogs.inputAnswers.push_back(std::nullopt);
    t.dialogs.inputAnswers.push_back(QString());
    Terminal::press(ser.CmdGuardar);
    Terminal::press(ser.CmdGuardar);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(t.dir.filePath(QStringLiteral("RS232.DAT"))));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// An installed copy that its user cannot write to: the port comes through the
// user's own link, and the capture goes to their documents folder by default.
// clang-format off
void SerialTabTest::readOnlyProgramFolder_data()
{
    QTest::addColumn<bool>("hasDocuments");

    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder: the home folder") << false;
}
// clang-format on

void SerialTabTest::readOnlyProgramFolder()
{
    QFETCH(bool, hasDocuments);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path());
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    if (hasDocuments)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const QString documents =
        hasDocuments ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                     : QDir::homePath();

    Terminal t(Terminal::Device::UserLinkedPty);
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    // A link of the program folder's own to another device loses to the user's.
    if (serial::portsMayBeLinked())
        QVERIFY(test::linkPort(t.dir.path(), t.port, QStringLiteral("/dev/qv-not-this-one")));
    const test::ReadOnlyFolder readOnly(t.dir.path());
    if (!readOnly.isReadOnly())
        QSKIP("no folder can be made read-only for this process here");

    QVERIFY(t.open());
    QVERIFY(t.receive("reading\r\n"));
    const QString expected = QDir::toNativeSeparators(documents + QStringLiteral("/RS232.DAT"));
    t.dialogs.inputAnswers.push_back(expected);  // the user takes the default
    Terminal::press(ser.CmdGuardar);
    QCOMPARE(t.dialogs.inputCalls.size(), 1);
    QCOMPARE(t.dialogs.inputCalls[0].defaultText, expected);
    QVERIFY(t.dialogs.msgCalls.isEmpty());
    QFile file(expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("reading\r\n\r\n"));
}

void SerialTabTest::saveFailureChangesNothing()
{
    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    QVERIFY(t.receive("data"));
    const QString path = t.dir.filePath(QStringLiteral("no/such/folder/x.dat"));
    t.dialogs.inputAnswers.push_back(path);
    Terminal::press(ser.CmdGuardar);

    QCOMPARE(t.dialogs.msgCalls.size(), 1);
    const QString prompt = t.dialogs.msgCalls[0].prompt;
    QVERIFY2(prompt.startsWith(QStringLiteral("74/17/2\n") + path + u'\n'), qPrintable(prompt));
    QVERIFY(prompt.size() > QStringLiteral("74/17/2\n").size() + path.size() + 1);
    QCOMPARE(t.dialogs.msgCalls[0].icon, forms::MsgIcon::Exclamation);
    QCOMPARE(t.tab().ComMemory(), QByteArray("data"));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// A stream that never pauses for 100 ms: the capture keeps running, and the
// user's clicks are still handled meanwhile.
void SerialTabTest::windowAnswersDuringAStream()
{
    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    ser.cbTerm->setText(QStringLiteral("10"));
    QByteArray all;
    int line = 0;
    QTimer instrument;
    QObject::connect(&instrument, &QTimer::timeout, [&] {
        const QByteArray piece = QByteArray::number(line++) + '\n';
        all += piece;
        t.pty.write(piece);
    });
    instrument.start(20);
    QTRY_VERIFY(t.tab().capturing());
    QTRY_VERIFY(line > 10);
    QVERIFY(t.tab().capturing());
    Terminal::press(ser.CmdLeer);
    QVERIFY(ser.Text2->text().startsWith(QStringLiteral("0\n<T>\r\n")));
    QTRY_VERIFY(line > 20);
    QVERIFY(t.tab().capturing());
    instrument.stop();
    QTRY_VERIFY(!t.tab().capturing());
    QCOMPARE(t.tab().ComMemory(), all);
    Terminal::press(ser.CmdCerrar);
    QVERIFY(!w.comm()->PortOpen());
}

// More waiting than a 16-bit count holds must not read as "nothing waiting".
void SerialTabTest::burstAbove32767BytesIsTakenWhole()
{
    Terminal t(Terminal::Device::Scripted);
    QVERIFY(t.open());
    QByteArray burst;
    for (int i = 0; i < 100000; ++i)
        burst.append(char(i * 7));
    QVERIFY(t.receive(burst));
    QCOMPARE(t.tab().ComMemory(), burst);
    QCOMPARE(t.controls().lblLeido->caption(), QStringLiteral("100000"));
}

void SerialTabTest::lostDeviceGivesOneReadError()
{
    if (!test::PtyPair::isPseudoTerminal())
        QSKIP("a COM port pair cannot be unplugged from inside the test: its device stays "
              "when the far end closes");
    Terminal t;
    RS232& w = *t.window;
    const serial::SerialControls& ser = w.serialControls();
    QVERIFY(t.open());
    QVERIFY(t.receive("before"));
    t.pty.closeMaster();
    QTRY_COMPARE(t.dialogs.msgCalls.size(), 1);
    QTRY_VERIFY(!t.tab().capturing());  // the pass after the error found nothing more
    QCOMPARE(t.dialogs.msgCalls.size(), 1);
    const auto& call = t.dialogs.msgCalls[0];
    QCOMPARE(call.prompt, QStringLiteral("RS232. ComCapt()\n\nQuorvane RS-232\n8020.- "
                                         "Reading from the port failed: the device is gone "));
    QCOMPARE(call.icon, forms::MsgIcon::None);
    QCOMPARE(call.buttons, forms::MsgButtons::Ok);
    QCOMPARE(t.tab().ComMemory(), QByteArray("before"));
    Terminal::press(ser.CmdCerrar);
    QVERIFY(!w.comm()->PortOpen());
    QVERIFY(ser.CmdAbrir->enabled());
}

QTEST_MAIN(SerialTabTest)
#include "tst_serial_tab.moc"

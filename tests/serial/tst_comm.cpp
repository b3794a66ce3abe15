#include "serial/port/comm.h"
#include "serial/port/comm_errors.h"
#include "serial/port/device_backend.h"
#include "serial/port/line_settings.h"
#include "serial/port/os_port.h"
#include "serial/port/port_names.h"
#include "tests/support/checks.h"
#include "tests/support/pty_pair.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/scripted_serial.h"
#include "tests/support/system.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace qv;
using namespace qv::serial;
using qv::test::allByteValues;
using qv::test::PtyPair;
using qv::test::refusal;
using qv::test::ScriptedSerial;

namespace qv::serial {

char* toString(const LineSettings& s)
{
    return QTest::toString(settingsText(s));
}

}  // namespace qv::serial

namespace {

constexpr int kWait = 3000;  // ms; generous, so a loaded machine does not fail the test
constexpr int kQuiet = 150;  // ms; three line polls, to show nothing more comes

using Action = std::function<void(Comm&)>;

QByteArray pseudoRandomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator gen(20240601);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Every property's value, to show a refused write changed nothing.
QStringList state(const Comm& comm)
{
    return {QString::number(comm.CommPort()),
            comm.Settings(),
            QString::number(comm.InputLen()),
            QString::number(comm.RThreshold()),
            comm.ParityReplace(),
            QString::number(comm.InBufferSize()),
            QString::number(comm.RTSEnable()),
            QString::number(comm.DTREnable()),
            QString::number(comm.Handshaking()),
            QString::number(comm.PortOpen())};
}

// Writes `data` on the instrument's side in pieces the pseudo-terminal takes
// without blocking, each once `arrived(total so far)` says the last one came.
bool feed(PtyPair& pty, const QByteArray& data, const std::function<bool(qsizetype)>& arrived)
{
    constexpr qsizetype kPiece = 4096;
    for (qsizetype at = 0; at < data.size(); at += kPiece) {
        if (!pty.write(data.mid(at, kPiece)))
            return false;
        const qsizetype total = std::min(at + kPiece, data.size());
        if (!QTest::qWaitFor([&] { return arrived(total); }, kWait))
            return false;
    }
    return true;
}

// The component on the real backend and a pseudo-terminal. Records each
// event's code and, unless told not to, takes the input on receive events.
struct OnPty {
    PtyPair pty;
    QString device = pty.slaveName();
    Comm comm{makeDeviceBackend(), [this](int) { return device; }};
    QList<qint16> events;
    QByteArray received;
    bool readOnReceive = true;

    OnPty()
    {
        QObject::connect(&comm, &Comm::OnComm, &comm, [this] {
            events << comm.CommEvent();
            if (comm.CommEvent() == ev::kReceive && readOnReceive)
                received += comm.Input();
        });
    }

    void open(qint16 threshold)
    {
        comm.setRThreshold(threshold);
        comm.setPortOpen(true);
    }

    // What the component sent, once `size` bytes have come (or the wait ran out).
    QByteArray sent(qsizetype size)
    {
        QByteArray got;
        // A shortfall shows in the comparison that follows.
        (void)QTest::qWaitFor(
            [&] {
                got += pty.readAvailable();
                return got.size() >= size;
            },
            kWait);
        return got;
    }
};

// The component on the scripted device, recording event codes.
struct OnScript {
    ScriptedSerial* device = new ScriptedSerial;
    QList<int> resolved;
    Comm comm{std::unique_ptr<ScriptedSerial>(device), [this](int port) {
                  resolved << port;
                  return QStringLiteral("/dev/scripted%1").arg(port);
              }};
    QList<qint16> events;
    QSignalSpy spy{&comm, &Comm::OnComm};

    OnScript()
    {
        QObject::connect(&comm, &Comm::OnComm, &comm, [this] { events << comm.CommEvent(); });
    }

    // True when no event comes for a few line polls.
    bool staysQuiet() { return !spy.wait(kQuiet); }
};

LineStatus reported(ModemLines lines, std::optional<LineCounts> counts = LineCounts{})
{
    return {lines, counts, std::nullopt};
}

}  // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Handshake)
Q_DECLARE_METATYPE(LineSettings)
Q_DECLARE_METATYPE(LineStatus)
Q_DECLARE_METATYPE(XonXoffLimits)
Q_DECLARE_METATYPE(DcbFlow)
Q_DECLARE_METATYPE(std::optional<Handshake>)

class TestComm : public QObject {
    Q_OBJECT

private slots:
    void parseSettings_data();
    void parseSettings();
    void deviceForPort();
    void refusedWrites_data();
    void refusedWrites();
    void closingAClosedPortIsHarmless();

    void sendsEachCharacterAsOneByte_data();
    void sendsEachCharacterAsOneByte();
    void receivesEveryByteInOrder_data();
    void receivesEveryByteInOrder();
    void receiveThreshold_data();
    void receiveThreshold();
    void holdsWhatIsNotYetRead();
    void openFailures_data();
    void openFailures();
    void deviceLostWhileOpen_data();
    void deviceLostWhileOpen();
    void runsExactlyWhatWasAsked_data();
    void runsExactlyWhatWasAsked();
    void namesEachDifference_data();
    void namesEachDifference();
    void xonXoffPausesTheOutput_data();
    void xonXoffPausesTheOutput();
    void closesWhileItsOutputIsHeld();
    void heldByAnotherProgram_data();
    void heldByAnotherProgram();

    void lineEvents_data();
    void lineEvents();
    void flaggedErrorsAreToldOncePerLook();
    void xonXoffLimitsFitTheBuffer_data();
    void xonXoffLimitsFitTheBuffer();
    void handshakeReadBack_data();
    void handshakeReadBack();
    void pollingStopsWhenNothingIsReported_data();
    void pollingStopsWhenNothingIsReported();
    void openGoesThroughTheBackend();
    void eventsWaitForTheHandler();
};

// clang-format off
void TestComm::parseSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineSettings>("expected");
    QTest::addColumn<QString>("complaint");  // empty when the text is valid

    const auto valid = [](const char* text, LineSettings s) {
        QTest::newRow(text) << QString::fromLatin1(text) << s << QString();
    };
    valid("9600,N,8,1", {9600, 'N', 8, StopBits::One});
    valid("115200,e,7,2", {115200, 'E', 7, StopBits::Two});
    valid(" 300 , O , 5 , 1.5 ", {300, 'O', 5, StopBits::OneAndHalf});
    valid("150,M,6,1", {150, 'M', 6, StopBits::One});
    valid("19200,S,8,2", {19200, 'S', 8, StopBits::Two});

    const auto invalid = [](const char* text, const char* complaint) {
        QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text) << LineSettings{}
                            << QString::fromLatin1(complaint);
    };
    invalid("", "four parts");
    invalid("9600", "four parts");
    invalid("9600,N,8,1,1", "four parts");
    invalid("9600,X,8,1", "parity");
    invalid("9600,NN,8,1", "parity");
    invalid("9600,N,9,1", "data bits");
    invalid("9600,N,4,1", "data bits");
    invalid("9600,N,8,3", "stop bits");
    invalid("0,N,8,1", "baud");
    invalid("-5,N,8,1", "baud");
    invalid("abc,N,8,1", "baud");
}
// clang-format on

void TestComm::parseSettings()
{
    QFETCH(QString, text);
    QFETCH(LineSettings, expected);
    QFETCH(QString, complaint);

    Comm comm(makeDeviceBackend(), [](int) { return QString(); });
    comm.setSettings(QStringLiteral("2400,O,7,2"));

    if (complaint.isEmpty()) {
        QCOMPARE(serial::parseSettings(text), expected);
        QCOMPARE(serial::parseSettings(settingsText(expected)), expected);
        comm.setSettings(text);
        QCOMPARE(comm.Settings(), text);
        return;
    }
    const auto error = refusal([&] { serial::parseSettings(text); });
    QVERIFY(error);
    QCOMPARE(error->number, kErrInvalidValue);
    QVERIFY2(error->description.contains(complaint, Qt::CaseInsensitive),
             qPrintable(error->description));

    const auto refused = refusal([&] { comm.setSettings(text); });
    QVERIFY(refused);
    QCOMPARE(refused->number, kErrInvalidValue);
    QCOMPARE(comm.Settings(), QStringLiteral("2400,O,7,2"));
}

void TestComm::deviceForPort()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    PtyPair pty;
    QVERIFY(pty.isValid());

    if (!serial::portsMayBeLinked()) {
        // The system's own names (Windows allows no file named COMn to
        // link them elsewhere).
        QCOMPARE(serial::deviceForPort(folder.path(), 3), QStringLiteral("\\\\.\\COM3"));
        QCOMPARE(serial::deviceForPort(folder.path(), 12), QStringLiteral("\\\\.\\COM12"));
        const int port = qv::test::attachAsPort(folder.path(), pty);
        Comm comm(makeDeviceBackend(),
                  [&](int n) { return serial::deviceForPort(folder.path(), n); });
        comm.setCommPort(qint16(port));
        comm.setPortOpen(true);
        comm.setOutput(QStringLiteral("AT\r"));
        QByteArray got;
        QTRY_COMPARE_WITH_TIMEOUT((got += pty.readAvailable()), QByteArray("AT\r"), kWait);
        return;
    }

    // Through a chain of links, the device itself.
    const QString hop = folder.filePath(QStringLiteral("hop"));
    QVERIFY(QFile::link(pty.slaveName(), hop));
    QVERIFY(qv::test::linkPort(folder.path(), 3, hop));
    const QString device = QFileInfo(pty.slaveName()).canonicalFilePath();
    QCOMPARE(serial::deviceForPort(folder.path(), 3), device);

    QCOMPARE(serial::deviceForPort(folder.path(), 4), QStringLiteral("/dev/ttyS3"));

    QVERIFY(qv::test::linkPort(folder.path(), 5, QStringLiteral("/dev/qv-unplugged")));
    QCOMPARE(serial::deviceForPort(folder.path(), 5), QStringLiteral("/dev/qv-unplugged"));

    // The user's own links, in their configuration folder, come first; the
    // program folder's serve the ports they leave out.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qv::test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", config.path());
    const QString userFolder = config.filePath(QStringLiteral("quorvane"));
    QVERIFY(qv::test::linkPort(userFolder, 5, pty.slaveName()));
    QVERIFY(qv::test::linkPort(userFolder, 6, QStringLiteral("/dev/qv-users-own")));
    QCOMPARE(serial::deviceForPort(folder.path(), 5), device);
    QCOMPARE(serial::deviceForPort(folder.path(), 6), QStringLiteral("/dev/qv-users-own"));
    QCOMPARE(serial::deviceForPort(folder.path(), 3), device);
    QCOMPARE(serial::deviceForPort(folder.path(), 4), QStringLiteral("/dev/ttyS3"));

    // The component reaches the linked device by its port number.
    Comm comm(makeDeviceBackend(),
              [&](int port) { return serial::deviceForPort(folder.path(), port); });
    comm.setCommPort(3);
    comm.setPortOpen(true);
    comm.setOutput(QStringLiteral("AT\r"));
    QByteArray got;
    QTRY_COMPARE_WITH_TIMEOUT((got += pty.readAvailable()), QByteArray("AT\r"), kWait);
}

// clang-format off
void TestComm::refusedWrites_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<Action>("write");
    QTest::addColumn<int>("number");

    QTest::newRow("CommPort 0") << false << Action([](Comm& c) { c.setCommPort(0); })
                                << kErrPortNotFound;
    QTest::newRow("CommPort -1") << false << Action([](Comm& c) { c.setCommPort(-1); })
                                 << kErrPortNotFound;
    QTest::newRow("RThreshold -1") << false << Action([](Comm& c) { c.setRThreshold(-1); })
                                   << kErrInvalidValue;
    QTest::newRow("InBufferSize 0") << false << Action([](Comm& c) { c.setInBufferSize(0); })
                                    << kErrInvalidValue;
    QTest::newRow("InBufferSize -1") << false << Action([](Comm& c) { c.setInBufferSize(-1); })
                                     << kErrInvalidValue;
    QTest::newRow("InputLen -1") << false << Action([](Comm& c) { c.setInputLen(-1); })
                                 << kErrInvalidValue;
    QTest::newRow("Handshaking 4") << false << Action([](Comm& c) { c.setHandshaking(4); })
                                   << kErrInvalidValue;
    QTest::newRow("Handshaking -1") << false << Action([](Comm& c) { c.setHandshaking(-1); })
                                    << kErrInvalidValue;
    QTest::newRow("CommPort while open") << true << Action([](Comm& c) { c.setCommPort(2); })
                                         << kErrPortInUse;
    QTest::newRow("InBufferSize while open")
        << true << Action([](Comm& c) { c.setInBufferSize(2048); }) << kErrPortInUse;
    QTest::newRow("PortOpen twice") << true << Action([](Comm& c) { c.setPortOpen(true); })
                                    << kErrPortInUse;
    QTest::newRow("Output closed")
        << false << Action([](Comm& c) { c.setOutput(QStringLiteral("x")); }) << kErrPortNotOpen;
    QTest::newRow("Input closed") << false << Action([](Comm& c) { c.Input(); })
                                  << kErrPortNotOpen;
    QTest::newRow("InBufferCount closed") << false << Action([](Comm& c) { c.InBufferCount(); })
                                          << kErrPortNotOpen;
}
// clang-format on

void TestComm::refusedWrites()
{
    QFETCH(bool, open);
    QFETCH(Action, write);
    QFETCH(int, number);

    OnPty f;
    if (open)
        f.open(1);
    const QStringList before = state(f.comm);

    const auto error = refusal([&] { write(f.comm); });
    QVERIFY(error);
    QCOMPARE(error->number, number);
    QCOMPARE(error->source, QString::fromUtf16(kErrorSource));
    QVERIFY(!error->description.trimmed().isEmpty());
    QCOMPARE(state(f.comm), before);
}

void TestComm::closingAClosedPortIsHarmless()
{
    OnPty f;
    f.comm.setPortOpen(false);
    QVERIFY(!f.comm.PortOpen());
    f.open(1);
    f.comm.setPortOpen(false);
    f.comm.setPortOpen(false);
    QVERIFY(!f.comm.PortOpen());
}

// clang-format off
void TestComm::sendsEachCharacterAsOneByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("command") << QStringLiteral("AT\r") << QByteArray("AT\r");
    QTest::newRow("every byte value") << QString::fromLatin1(allByteValues()) << allByteValues();
    QTest::newRow("beyond Latin-1") << QStringLiteral(u"A\u20acB\u0100") << QByteArray("A?B?");
}
// clang-format on

void TestComm::sendsEachCharacterAsOneByte()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    OnPty f;
    f.open(1);
    f.comm.setOutput(text);
    QCOMPARE(f.sent(bytes.size()), bytes);
}

// clang-format off
void TestComm::receivesEveryByteInOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("every byte value") << allByteValues();
    QTest::newRow("200 KB") << pseudoRandomBytes(200 * 1024);
}
// clang-format on

void TestComm::receivesEveryByteInOrder()
{
    QFETCH(QByteArray, bytes);

    OnPty f;
    f.open(1);
    QVERIFY(feed(f.pty, bytes, [&](qsizetype total) { return f.received.size() >= total; }));
    QCOMPARE(f.received.size(), bytes.size());
    QVERIFY(f.received == bytes);
    QVERIFY(!f.events.isEmpty());
    QCOMPARE(f.events.count(ev::kReceive), f.events.size());
    QCOMPARE(f.comm.InBufferCount(), qint16(0));
}

// clang-format off
void TestComm::receiveThreshold_data()
{
    QTest::addColumn<qint16>("threshold");
    QTest::addColumn<bool>("raisedByThree");  // by three bytes waiting
    QTest::addColumn<bool>("raisedByFive");   // by two more

    QTest::newRow("off") << qint16(0) << false << false;
    QTest::newRow("every byte") << qint16(1) << true << true;
    QTest::newRow("five") << qint16(5) << false << true;
}
// clang-format on

void TestComm::receiveThreshold()
{
    QFETCH(qint16, threshold);
    QFETCH(bool, raisedByThree);
    QFETCH(bool, raisedByFive);

    OnPty f;
    f.readOnReceive = false;
    f.open(threshold);

    QVERIFY(f.pty.write("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(f.comm.InBufferCount(), qint16(3), kWait);
    QCOMPARE(!f.events.isEmpty(), raisedByThree);

    const qsizetype before = f.events.size();
    QVERIFY(f.pty.write("de"));
    QTRY_COMPARE_WITH_TIMEOUT(f.comm.InBufferCount(), qint16(5), kWait);
    QCOMPARE(f.events.size() > before, raisedByFive);
    QCOMPARE(f.events.count(ev::kReceive), f.events.size());
    QCOMPARE(f.comm.Input(), QByteArray("abcde"));
}

void TestComm::holdsWhatIsNotYetRead()
{
    // Far more than the buffer size asked for, and more than the count can show.
    const QByteArray bytes = pseudoRandomBytes(40000);
    OnPty f;
    f.comm.setInBufferSize(16);
    f.open(0);
    QVERIFY(feed(f.pty, bytes, [&](qsizetype total) {
        return f.comm.InBufferCount() >= std::min<qsizetype>(total, 32767);
    }));
    QCOMPARE(f.comm.InBufferCount(), qint16(32767));

    f.comm.setInputLen(4);
    QCOMPARE(f.comm.Input(), bytes.left(4));
    f.comm.setInputLen(0);
    QByteArray rest;
    QTRY_COMPARE_WITH_TIMEOUT((rest += f.comm.Input()).size(), bytes.size() - 4, kWait);
    QVERIFY(rest == bytes.mid(4));
    QCOMPARE(f.comm.InBufferCount(), qint16(0));

    f.comm.setInputLen(4);
    QVERIFY(f.pty.write("0123456789"));
    QTRY_COMPARE_WITH_TIMEOUT(f.comm.InBufferCount(), qint16(10), kWait);
    QCOMPARE(f.comm.Input(), QByteArray("0123"));
    QCOMPARE(f.comm.InBufferCount(), qint16(6));
    QCOMPARE(f.comm.Input(), QByteArray("4567"));
    QCOMPARE(f.comm.Input(), QByteArray("89"));
    QCOMPARE(f.comm.Input(), QByteArray());
}

enum class Trouble { Missing, Busy, RefusedSetting };
Q_DECLARE_METATYPE(Trouble)

// clang-format off
void TestComm::openFailures_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("naming");  // besides the device

    QTest::newRow("no such device") << Trouble::Missing << kErrPortNotFound << QString();
    QTest::newRow("open elsewhere") << Trouble::Busy << kErrPortInUse << QString();
    // A Linux pseudo-terminal keeps its line at 8 bits without parity.
    QTest::newRow("refused setting")
        << Trouble::RefusedSetting << kErrOpenFailed << QStringLiteral("parity E");
}
// clang-format on

void TestComm::openFailures()
{
    QFETCH(Trouble, trouble);
    QFETCH(int, number);
    QFETCH(QString, naming);

    OnPty f;
    QSerialPort elsewhere;
    switch (trouble) {
    case Trouble::Missing:
        // Named per process: the lock Qt takes before opening is shared by name.
        f.device =
            QStringLiteral("/dev/qv-no-such-device-%1").arg(QCoreApplication::applicationPid());
        break;
    case Trouble::Busy:
        if (!test::portsOpenForOneProgram())
            QSKIP("This system lets a second program open a port already open");
        elsewhere.setPortName(f.pty.slaveName());
        QVERIFY(elsewhere.open(QIODevice::ReadWrite));
        break;
    case Trouble::RefusedSetting:
        f.comm.setSettings(QStringLiteral("9600,E,7,1"));
        break;
    }

    const auto error = refusal([&] { f.open(1); });
    QVERIFY(error);
    QCOMPARE(error->number, number);
    QVERIFY2(error->description.contains(f.device), qPrintable(error->description));
    QVERIFY2(error->description.contains(naming), qPrintable(error->description));
    QVERIFY(!f.comm.PortOpen());

    // With the trouble gone the same component opens; after a refused
    // setting that is the same device, so it was closed and released.
    elsewhere.close();
    f.device = f.pty.slaveName();
    f.comm.setSettings(QStringLiteral("9600,N,8,1"));
    f.comm.setPortOpen(true);
    f.comm.setOutput(QStringLiteral("ok"));
    QCOMPARE(f.sent(2), QByteArray("ok"));
}

// clang-format off
void TestComm::deviceLostWhileOpen_data()
{
    QTest::addColumn<QByteArray>("waiting");

    QTest::newRow("nothing waiting") << QByteArray();
    QTest::newRow("data waiting") << QByteArray("ab");
}
// clang-format on

void TestComm::deviceLostWhileOpen()
{
    QFETCH(QByteArray, waiting);
    const qint16 size = qint16(waiting.size());

    if (!PtyPair::isPseudoTerminal())
        QSKIP("a COM port pair cannot be unplugged from inside the test: its device stays "
              "when the far end closes");
    OnPty f;
    f.readOnReceive = false;
    f.open(1);
    QVERIFY(f.pty.write(waiting));
    QTRY_COMPARE_WITH_TIMEOUT(f.comm.InBufferCount(), size, kWait);

    f.pty.closeMaster();
    // The loss counts as one more thing waiting, and raises a receive event.
    QTRY_COMPARE_WITH_TIMEOUT(f.comm.InBufferCount(), qint16(size + 1), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!f.events.isEmpty() && f.events.last() == ev::kReceive, kWait);
    QCOMPARE(f.events.count(ev::kReceive), f.events.size());

    if (!waiting.isEmpty())
        QCOMPARE(f.comm.Input(), waiting);  // what came before the loss comes first
    const auto error = refusal([&] { f.comm.Input(); });
    QVERIFY(error);
    QCOMPARE(error->number, kErrReadFailed);
    QCOMPARE(f.comm.InBufferCount(), qint16(0));
    QCOMPARE(f.comm.Input(), QByteArray());

    // The gone device neither raises more nor keeps the process busy.
    const qsizetype events = f.events.size();
    const double cpuBefore = test::processCpuMs();
    QTest::qWait(500);
    const double cpuSpent = test::processCpuMs() - cpuBefore;
    QVERIFY2(cpuSpent < 150, qPrintable(QStringLiteral("%1 ms of CPU").arg(cpuSpent)));
    QCOMPARE(f.events.size(), events);

    f.comm.setPortOpen(false);
    QVERIFY(!f.comm.PortOpen());
    PtyPair fresh;
    f.device = fresh.slaveName();
    f.comm.setPortOpen(true);
    f.readOnReceive = true;
    QVERIFY(fresh.write("hi"));
    QTRY_COMPARE_WITH_TIMEOUT(f.received, QByteArray("hi"), kWait);
    f.comm.setOutput(QStringLiteral("ok"));
    QByteArray got;
    QTRY_COMPARE_WITH_TIMEOUT((got += fresh.readAvailable()), QByteArray("ok"), kWait);
}

// clang-format off
// Each row's outcome where the device is a Linux pseudo-terminal, and under
// Wine where it is a COM port linked to one: "runs: " and what stty of the
// Linux end shows, or "refused <number>: " and the message after the port's
// name.
void TestComm::runsExactlyWhatWasAsked_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<QString>("onLinux");
    QTest::addColumn<QString>("underWine");

    const auto row = [](const char* settings, int handshaking, const QString& linux, const QString& wine) {
        QTest::newRow(qPrintable(QStringLiteral("%1 hs %2").arg(QLatin1String(settings)).arg(handshaking)))
            << QString::fromLatin1(settings) << handshaking << linux << wine;
    };
    const auto runs = [](const char* stty) { return QStringLiteral("runs: ") + QLatin1String(stty); };
    const auto refused = [](int number, const char* text) {
        return QStringLiteral("refused %1: ").arg(number) + QLatin1String(text);
    };
    const auto opens = [&](const char* settings, int handshaking, const char* stty) {
        row(settings, handshaking, runs(stty), runs(stty));
    };
    opens("9600,N,8,1", 0, "speed 9600 cs8 -parenb -parodd -cmspar -cstopb -crtscts -ixon -ixoff -ixany");
    opens("150,N,8,2", 0, "speed 150 cs8 -parenb -parodd -cmspar cstopb -crtscts -ixon -ixoff -ixany");
    opens("115200,n,8,1", 1, "speed 115200 cs8 -parenb -parodd -cmspar -cstopb -crtscts ixon ixoff -ixany start=17 stop=19");
    opens("19200,N,8,1", 2, "speed 19200 cs8 -parenb -parodd -cmspar -cstopb crtscts -ixon -ixoff -ixany");
    opens("57600,N,8,2", 3, "speed 57600 cs8 -parenb -parodd -cmspar cstopb crtscts ixon ixoff -ixany start=17 stop=19");
    // Wine sets a speed outside its list through the serial driver's
    // custom divisor, which a pseudo-terminal lacks.
    row("250000,N,8,1", 0, runs("speed 250000 cs8 -parenb -parodd -cmspar -cstopb -crtscts -ixon -ixoff -ixany"),
        refused(kErrOpenFailed, "refused the speed 250000 (it runs 38400) "));

    // A Linux pseudo-terminal runs 8 data bits without parity, whatever it is
    // told; termios has no 1.5 stop bits. Where Wine refuses a DCB itself,
    // the open fails with its error number and text.
    const auto both = [&](const char* settings, int handshaking, const char* text) {
        row(settings, handshaking, refused(kErrOpenFailed, text), refused(kErrOpenFailed, text));
    };
    both("9600,E,8,1", 0, "refused parity E (it runs N) ");
    row("9600,O,7,1", 3, refused(kErrOpenFailed, "refused parity O (it runs N), 7 data bits (it runs 8) "),
        refused(50, "refused the settings 9600,O,7,1 with handshaking 3: Request not supported. "));
    both("9600,S,7,1", 0, "refused parity S (it runs N), 7 data bits (it runs 8) ");
    row("9600,M,8,2", 1, refused(kErrOpenFailed, "refused parity M (it runs N) "),
        refused(50, "refused the settings 9600,M,8,2 with handshaking 1: Request not supported. "));
    both("9600,N,7,2", 2, "refused 7 data bits (it runs 8) ");
    row("9600,N,6,1", 0, refused(kErrOpenFailed, "refused 6 data bits (it runs 8) "),
        refused(87, "refused the settings 9600,N,6,1 with handshaking 0: Invalid parameter. "));
    both("9600,N,5,1", 0, "refused 5 data bits (it runs 8) ");
    row("9600,N,8,1.5", 0, refused(kErrOpenFailed, "refused 1.5 stop bits (it runs 1) "),
        refused(kErrOpenFailed, "refused 1.5 stop bits (it runs 2) "));
}
// clang-format on

void TestComm::runsExactlyWhatWasAsked()
{
    QFETCH(QString, settings);
    QFETCH(int, handshaking);
    QFETCH(QString, onLinux);
    QFETCH(QString, underWine);

    if (!PtyPair::settingsReadable())
        QSKIP("what a Linux pseudo-terminal runs and refuses, read from its termios; a COM "
              "port pair's driver has its own");
    OnPty f;
    const QByteArray before = f.pty.rawSettings();
    f.comm.setSettings(settings);
    f.comm.setHandshaking(handshaking);
    const auto error = refusal([&] { f.open(1); });
    const QString named = QStringLiteral("The port COM1 (%1) ").arg(f.device);
    QString outcome;
    if (error) {
        QVERIFY(!f.comm.PortOpen());
        QVERIFY(error->description.startsWith(named));
        outcome = QStringLiteral("refused %1: ").arg(error->number) +
                  error->description.mid(named.size());
    } else {
        QVERIFY(f.comm.PortOpen());
        outcome = QStringLiteral("runs: ") + f.pty.settings();
        f.comm.setPortOpen(false);
    }
    QCOMPARE(outcome, PtyPair::isPseudoTerminal() ? onLinux : underWine);
    // Nothing is left behind: the device is as it was, and released.
    QCOMPARE(f.pty.rawSettings(), before);
    f.comm.setSettings(QStringLiteral("9600,N,8,1"));
    f.comm.setHandshaking(0);
    f.open(1);
    QCOMPARE(f.pty.settings(), QStringLiteral("speed 9600 cs8 -parenb -parodd -cmspar -cstopb "
                                              "-crtscts -ixon -ixoff -ixany"));
    f.comm.setOutput(QStringLiteral("ok"));
    QCOMPARE(f.sent(2), QByteArray("ok"));
}

// clang-format off
void TestComm::namesEachDifference_data()
{
    QTest::addColumn<LineSettings>("asked");
    QTest::addColumn<Handshake>("handshake");
    QTest::addColumn<DeviceFraming>("runs");
    QTest::addColumn<QString>("named");  // each, as the refusal lists them

    const LineSettings line{19200, 'E', 7, StopBits::Two};
    QTest::newRow("all as asked") << line << Handshake::Both
        << DeviceFraming{line, Handshake::Both} << QString();
    QTest::newRow("speed") << line << Handshake::None
        << DeviceFraming{{9600, 'E', 7, StopBits::Two}, Handshake::None}
        << QStringLiteral("the speed 19200 (it runs 9600)");
    QTest::newRow("mark and space") << LineSettings{19200, 'M', 7, StopBits::Two} << Handshake::None
        << DeviceFraming{{19200, 'S', 7, StopBits::Two}, Handshake::None}
        << QStringLiteral("parity M (it runs S)");
    QTest::newRow("1.5 stop bits") << LineSettings{300, 'N', 5, StopBits::OneAndHalf} << Handshake::None
        << DeviceFraming{{300, 'N', 5, StopBits::Two}, Handshake::None}
        << QStringLiteral("1.5 stop bits (it runs 2)");
    QTest::newRow("handshaking") << line << Handshake::Both
        << DeviceFraming{line, Handshake::RtsCts} << QStringLiteral("handshaking 3 (it runs 2)");
    QTest::newRow("flow control of another kind") << line << Handshake::None
        << DeviceFraming{line, std::nullopt}
        << QStringLiteral("handshaking 0 (it runs a flow control of another kind)");
    QTest::newRow("everything") << line << Handshake::XonXoff
        << DeviceFraming{{115200, 'O', 8, StopBits::One}, Handshake::None}
        << QStringLiteral("the speed 19200 (it runs 115200), parity E (it runs O), "
                          "7 data bits (it runs 8), 2 stop bits (it runs 1), "
                          "handshaking 1 (it runs 0)");
}
// clang-format on

void TestComm::namesEachDifference()
{
    QFETCH(LineSettings, asked);
    QFETCH(Handshake, handshake);
    QFETCH(DeviceFraming, runs);
    QFETCH(QString, named);

    QCOMPARE(framingDifferences(asked, handshake, runs).join(u", "), named);
}

// clang-format off
void TestComm::xonXoffPausesTheOutput_data()
{
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<bool>("pauses");

    QTest::newRow("0 none") << 0 << false;
    QTest::newRow("1 XON/XOFF") << 1 << true;
    QTest::newRow("2 RTS/CTS") << 2 << false;
    QTest::newRow("3 both") << 3 << true;
}
// clang-format on

void TestComm::xonXoffPausesTheOutput()
{
    QFETCH(int, handshaking);
    QFETCH(bool, pauses);

    OnPty f;
    f.comm.setHandshaking(handshaking);
    f.open(1);
    // The mark comes after the XOFF, so once it is here the XOFF was taken.
    QVERIFY(f.pty.write("\x13m"));
    QTRY_VERIFY_WITH_TIMEOUT(f.received.endsWith('m'), kWait);
    f.comm.setOutput(QStringLiteral("abc"));
    if (pauses) {
        QVERIFY(!QTest::qWaitFor([&] { return !f.pty.readAvailable().isEmpty(); }, kQuiet));
        QVERIFY(f.pty.write("\x11"));
    }
    QCOMPARE(f.sent(3), QByteArray("abc"));
    // The flow-control bytes are the line's, not data.
    QCOMPARE(f.received, pauses ? QByteArray("m") : QByteArray("\x13m"));
}

// A port whose output the far end holds back closes at once, letting go of
// what it still had to send (it never goes out), and works again once
// reopened.
void TestComm::closesWhileItsOutputIsHeld()
{
    OnPty f;
    f.comm.setHandshaking(1);
    f.open(1);
    QVERIFY(f.pty.write("\x13m"));
    QTRY_VERIFY_WITH_TIMEOUT(f.received.endsWith('m'), kWait);
    f.comm.setOutput(QStringLiteral("abc"));
    QVERIFY(!QTest::qWaitFor([&] { return !f.pty.readAvailable().isEmpty(); }, kQuiet));
    QElapsedTimer closing;
    closing.start();
    f.comm.setPortOpen(false);
    QCOMPARE_LT(closing.elapsed(), kWait);
    QVERIFY(f.pty.write("\x11"));
    f.comm.setHandshaking(0);
    f.comm.setPortOpen(true);
    f.comm.setOutput(QStringLiteral("z"));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += f.pty.readAvailable()).endsWith('z'), kWait);
    QCOMPARE(got, QByteArray("z"));
}

// clang-format off
void TestComm::heldByAnotherProgram_data()
{
    QTest::addColumn<bool>("farEndToo");  // it holds the controlling side as well
    QTest::addColumn<bool>("opens");

    QTest::newRow("a program on the port") << false << false;
    QTest::newRow("the program at its far end") << true << true;
}
// clang-format on

void TestComm::heldByAnotherProgram()
{
    QFETCH(bool, farEndToo);
    QFETCH(bool, opens);

    if (!PtyPair::isPseudoTerminal())
        QSKIP("the search for another holder of a device reads Linux's /proc; Windows "
              "opens a COM port for one program alone");
    OnPty f;
    // A plain program that has the device open, without a lock file; one
    // that holds both ends is the far side (as socat holds its pty pairs).
    QProcess holder;
    QVERIFY(test::startHolder(holder, f.pty, farEndToo));
    QTRY_COMPARE_WITH_TIMEOUT(holder.state(), QProcess::Running, kWait);

    const auto error = refusal([&] { f.open(1); });
    if (opens) {
        QVERIFY2(!error, error ? qPrintable(error->description) : "");
        f.comm.setPortOpen(false);
    } else {
        QVERIFY(error);
        QCOMPARE(error->number, kErrPortInUse);
        QCOMPARE(error->description,
                 QStringLiteral("The port COM1 (%1) is in use by another program (sleep, "
                                "process %2) ")
                     .arg(f.device)
                     .arg(holder.processId()));
        QVERIFY(!f.comm.PortOpen());
    }

    holder.kill();
    QTRY_COMPARE_WITH_TIMEOUT(holder.state(), QProcess::NotRunning, kWait);
    f.open(1);
    QVERIFY(f.comm.PortOpen());
}

// clang-format off
void TestComm::lineEvents_data()
{
    QTest::addColumn<LineStatus>("before");
    QTest::addColumn<LineStatus>("after");
    QTest::addColumn<QList<qint16>>("events");
    QTest::addColumn<bool>("ctsHolding");

    const LineStatus quiet = reported({});
    const ModemLines allUp{true, true, true, true};
    const LineCounts someCounted{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("the open only learns")
        << reported(allUp, someCounted) << reported(allUp, someCounted) << QList<qint16>{} << true;
    QTest::newRow("CTS on") << quiet << reported({.cts = true}) << QList<qint16>{ev::kCts} << true;
    QTest::newRow("CTS off") << reported({.cts = true}) << quiet << QList<qint16>{ev::kCts}
                             << false;
    QTest::newRow("DSR") << quiet << reported({.dsr = true}) << QList<qint16>{ev::kDsr} << false;
    QTest::newRow("CD") << reported({.cd = true}) << quiet << QList<qint16>{ev::kCd} << false;
    QTest::newRow("ring on") << quiet << reported({.ring = true}) << QList<qint16>{ev::kRing}
                             << false;
    QTest::newRow("ring off") << reported({.ring = true}) << quiet << QList<qint16>{} << false;

    const auto counted = [&](const char* name, LineCounts counts, QList<qint16> codes) {
        QTest::newRow(name) << quiet << reported({}, counts) << codes << false;
    };
    counted("break", {.breaks = 1}, {ev::kBreak});
    counted("framing", {.framing = 1}, {ev::kFrame});
    counted("overrun", {.overruns = 1}, {ev::kOverrun});
    counted("buffer overrun", {.bufferOverruns = 1}, {ev::kRxOver});
    counted("parity", {.parity = 1}, {ev::kRxParity});
    counted("three framing errors in one look", {.framing = 3}, QList<qint16>(3, ev::kFrame));
    counted("a storm is cut at 64 a look", {.overruns = 1000}, QList<qint16>(64, ev::kOverrun));
    // A line that changes and changes back between two looks.
    counted("CTS on and off", {.ctsChanges = 2}, {ev::kCts, ev::kCts});
    counted("DSR three times", {.dsrChanges = 3}, QList<qint16>(3, ev::kDsr));
    counted("a whole ring, both ends counted", {.ringChanges = 2}, {ev::kRing});
    counted("a whole ring, counted at its end", {.ringChanges = 1}, {ev::kRing});
    counted("three rings", {.ringChanges = 6}, QList<qint16>(3, ev::kRing));
    QTest::newRow("a ring ends, counted")
        << reported({.ring = true}) << reported({}, LineCounts{.ringChanges = 1})
        << QList<qint16>{} << false;
    QTest::newRow("a ring starts, not counted")
        << quiet << reported({.ring = true}) << QList<qint16>{ev::kRing} << false;
    QTest::newRow("CTS changes three times, counted")
        << quiet << reported({.cts = true}, LineCounts{.ctsChanges = 3})
        << QList<qint16>(3, ev::kCts) << true;

    // Within one look: kind by kind, lines before errors.
    QTest::newRow("several at once")
        << quiet
        << reported({.cts = true, .cd = true},
                    LineCounts{.breaks = 1, .framing = 2, .parity = 3, .dsrChanges = 2})
        << QList<qint16>{ev::kCts, ev::kDsr, ev::kDsr, ev::kCd, ev::kBreak, ev::kFrame,
                         ev::kFrame, ev::kRxParity, ev::kRxParity, ev::kRxParity}
        << true;
    QTest::newRow("lines only")
        << reported({}, std::nullopt) << reported({.dsr = true}, std::nullopt)
        << QList<qint16>{ev::kDsr} << false;
    QTest::newRow("counts run on from where the open found them")
        << reported({}, LineCounts{.framing = 4000000000u})
        << reported({}, LineCounts{.framing = 4000000002u}) << QList<qint16>(2, ev::kFrame)
        << false;
    QTest::newRow("a count that wraps around")
        << reported({}, LineCounts{.parity = 0xFFFFFFFFu}) << reported({}, LineCounts{.parity = 1})
        << QList<qint16>(2, ev::kRxParity) << false;

    // Where the system flags errors without counting them (Windows), each
    // flag is one event, in the same order as counted ones.
    const auto flagged = [](ModemLines lines, LineErrors errors) {
        return LineStatus{lines, std::nullopt, errors};
    };
    const LineStatus noFlags = flagged({}, {});
    const auto flags = [&](const char* name, LineErrors errors, QList<qint16> codes) {
        QTest::newRow(name) << noFlags << flagged({}, errors) << codes << false;
    };
    flags("flagged break", {.breaks = true}, {ev::kBreak});
    flags("flagged framing", {.framing = true}, {ev::kFrame});
    flags("flagged overrun", {.overruns = true}, {ev::kOverrun});
    flags("flagged buffer overrun", {.bufferOverruns = true}, {ev::kRxOver});
    flags("flagged parity", {.parity = true}, {ev::kRxParity});
    flags("every flag in one look",
          {.breaks = true, .framing = true, .overruns = true, .bufferOverruns = true,
           .parity = true},
          {ev::kBreak, ev::kFrame, ev::kOverrun, ev::kRxOver, ev::kRxParity});
    QTest::newRow("flags after the lines of the same look")
        << noFlags << flagged({.cts = true, .ring = true}, {.framing = true, .parity = true})
        << QList<qint16>{ev::kCts, ev::kRing, ev::kFrame, ev::kRxParity} << true;
    QTest::newRow("flags the open found are not told")
        << flagged({}, {.breaks = true, .overruns = true}) << noFlags << QList<qint16>{}
        << false;
}
// clang-format on

void TestComm::lineEvents()
{
    QFETCH(LineStatus, before);
    QFETCH(LineStatus, after);
    QFETCH(QList<qint16>, events);
    QFETCH(bool, ctsHolding);

    OnScript f;
    f.device->status = before;
    f.comm.setPortOpen(true);
    f.device->status = after;
    if (!events.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(f.events, events, kWait);
    QVERIFY(f.staysQuiet());
    QCOMPARE(f.events, events);
    QCOMPARE(f.comm.CTSHolding(), ctsHolding);
}

void TestComm::flaggedErrorsAreToldOncePerLook()
{
    OnScript f;
    f.device->status = LineStatus{ModemLines{}, std::nullopt, LineErrors{}};
    f.comm.setPortOpen(true);
    for (int look = 0; look < 3; ++look) {
        f.device->status.errors = LineErrors{.framing = true};
        QTRY_COMPARE_WITH_TIMEOUT(f.events.size(), look + 1, kWait);
    }
    QVERIFY(f.staysQuiet());
    QCOMPARE(f.events, QList<qint16>(3, ev::kFrame));
}

void TestComm::xonXoffLimitsFitTheBuffer_data()
{
    QTest::addColumn<quint32>("bufferSize");
    QTest::addColumn<XonXoffLimits>("limits");

    QTest::newRow("the design's 1024") << 1024u << XonXoffLimits{256, 256};
    QTest::newRow("a driver's 4096") << 4096u << XonXoffLimits{1024, 1024};
    QTest::newRow("a small FIFO") << 16u << XonXoffLimits{4, 4};
    QTest::newRow("a single byte") << 1u << XonXoffLimits{1, 1};
    QTest::newRow("no size told") << 0u << XonXoffLimits{1, 1};
    QTest::newRow("beyond a DCB's field") << 0x7FFFFFFFu << XonXoffLimits{0xFFFF, 0xFFFF};
}

void TestComm::xonXoffLimitsFitTheBuffer()
{
    QFETCH(quint32, bufferSize);
    QFETCH(XonXoffLimits, limits);

    const XonXoffLimits got = xonXoffLimits(bufferSize);
    QCOMPARE(got.xonFill, limits.xonFill);
    QCOMPARE(got.xoffRoom, limits.xoffRoom);
    if (bufferSize >= 8)  // room between XOFF and XON
        QVERIFY(quint32(got.xonFill) + got.xoffRoom < bufferSize);
}

void TestComm::handshakeReadBack_data()
{
    QTest::addColumn<DcbFlow>("flow");
    QTest::addColumn<std::optional<Handshake>>("onWindows");  // as a Windows driver gives it back
    QTest::addColumn<std::optional<Handshake>>("underWine");  // as Wine gives it back

    using H = std::optional<Handshake>;
    const H other = std::nullopt;
    const auto row = [](const char* name, DcbFlow flow, H windows, H wine) {
        QTest::newRow(name) << flow << windows << wine;
    };
    row("none", {}, Handshake::None, Handshake::None);
    row("RTS merely up", {.rts = RtsControl::Enable}, Handshake::None, Handshake::None);
    row("XON/XOFF", {.xonOut = true, .xonIn = true}, Handshake::XonXoff, Handshake::XonXoff);
    row("RTS/CTS as given", {.ctsOut = true, .rts = RtsControl::Handshake}, Handshake::RtsCts,
        Handshake::RtsCts);
    row("CTS with RTS held up", {.ctsOut = true, .rts = RtsControl::Enable}, other,
        Handshake::RtsCts);
    row("both, RTS held up",
        {.ctsOut = true, .rts = RtsControl::Enable, .xonOut = true, .xonIn = true}, other,
        Handshake::Both);
    row("both as given",
        {.ctsOut = true, .rts = RtsControl::Handshake, .xonOut = true, .xonIn = true},
        Handshake::Both, Handshake::Both);
    row("CTS with RTS down", {.ctsOut = true}, other, other);
    row("CTS with RTS toggled", {.ctsOut = true, .rts = RtsControl::Toggle}, other, other);
    row("RTS handshake without CTS", {.rts = RtsControl::Handshake}, other, other);
    row("XON/XOFF one way", {.xonOut = true}, other, other);
    row("other flow bytes", {.xonOut = true, .xonIn = true, .xonChar = 1, .xoffChar = 2}, other,
        other);
    row("DSR output flow", {.dsrOut = true}, other, other);
    row("DTR handshake", {.dtrHandshake = true}, other, other);
}

void TestComm::handshakeReadBack()
{
    QFETCH(DcbFlow, flow);
    QFETCH(std::optional<Handshake>, onWindows);
    QFETCH(std::optional<Handshake>, underWine);

    QCOMPARE(handshakeOf(flow, RtsCtsReadback::AsGiven), onWindows);
    QCOMPARE(handshakeOf(flow, RtsCtsReadback::HeldUp), underWine);
}

// clang-format off
void TestComm::pollingStopsWhenNothingIsReported_data()
{
    QTest::addColumn<bool>("fromTheOpen");

    QTest::newRow("from the open") << true;
    QTest::newRow("later") << false;
}
// clang-format on

void TestComm::pollingStopsWhenNothingIsReported()
{
    QFETCH(bool, fromTheOpen);

    OnScript f;
    if (fromTheOpen)
        f.device->status = {};
    f.comm.setPortOpen(true);
    f.device->status = {};
    QVERIFY(!f.spy.wait(2 * kQuiet));  // long enough for a poll to see it

    // Were it still polling, this would raise an event.
    f.device->status = reported({.cts = true});
    QVERIFY(f.staysQuiet());
    QVERIFY(f.events.isEmpty());
}

void TestComm::openGoesThroughTheBackend()
{
    OnScript f;
    f.comm.setCommPort(7);
    f.comm.setSettings(QStringLiteral("19200,e,7,2"));
    f.comm.setRTSEnable(true);
    f.comm.setHandshaking(2);

    // The device's own refusal comes out as it is.
    f.device->openError =
        PlatformError(kErrOpenFailed, QStringLiteral("driver"), QStringLiteral("no carrier"));
    const auto error = refusal([&] { f.comm.setPortOpen(true); });
    QVERIFY(error);
    QCOMPARE(error->number, kErrOpenFailed);
    QCOMPARE(error->source, QStringLiteral("driver"));
    QCOMPARE(error->description, QStringLiteral("no carrier"));
    QVERIFY(!f.comm.PortOpen());
    QVERIFY(!f.device->opened);

    f.device->openError.reset();
    f.comm.setPortOpen(true);
    QVERIFY(f.comm.PortOpen());
    QVERIFY(f.device->opened);
    const PortConfig& opened = *f.device->opened;
    QCOMPARE(f.resolved.last(), 7);
    QCOMPARE(opened.device, QStringLiteral("/dev/scripted7"));
    QCOMPARE(opened.portName, QStringLiteral("COM7"));
    QCOMPARE(opened.line, (LineSettings{19200, 'E', 7, StopBits::Two}));
    QVERIFY(opened.rts);
    QVERIFY(!opened.dtr);
    QCOMPARE(opened.handshake, Handshake::RtsCts);

    f.comm.setPortOpen(false);
    QVERIFY(!f.device->isOpen);
}

void TestComm::eventsWaitForTheHandler()
{
    OnScript f;
    QByteArray received;
    int depth = 0, deepest = 0;
    bool first = true;
    QObject::connect(&f.comm, &Comm::OnComm, &f.comm, [&] {
        deepest = std::max(deepest, ++depth);
        if (f.comm.CommEvent() == ev::kReceive)
            received += f.comm.Input();
        if (std::exchange(first, false)) {
            // Two receives and a line change while this event is handled.
            f.device->receive("b");
            f.device->receive("c");
            f.device->status.lines->cts = true;
            QVERIFY(QTest::qWaitFor([&] { return f.comm.CTSHolding(); }, kWait));
            QCOMPARE(f.events, QList<qint16>{ev::kReceive});
        }
        --depth;
    });
    f.comm.setRThreshold(1);
    f.comm.setPortOpen(true);

    f.device->receive("a");
    QCOMPARE(f.events, (QList<qint16>{ev::kReceive, ev::kReceive, ev::kCts}));
    QCOMPARE(deepest, 1);
    QCOMPARE(received, QByteArray("abc"));
}

QTEST_GUILESS_MAIN(TestComm)
#include "tst_comm.moc"

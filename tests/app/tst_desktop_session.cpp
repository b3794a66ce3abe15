#include "app/desktop_session.h"

#include <QSysInfo>
#include <QTest>

#include <vector>

namespace {

const char* const kVariables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

// Sets the three variables for one case (an empty value: unset) and puts the
// test's own back when it ends.
class Environment {
public:
    Environment(const QByteArray& platform, const QByteArray& display, const QByteArray& wayland)
    {
        const QByteArray values[] = {platform, display, wayland};
        for (int i = 0; i < 3; ++i) {
            m_saved[i] = {qEnvironmentVariableIsSet(kVariables[i]), qgetenv(kVariables[i])};
            set(kVariables[i], true, values[i]);
        }
    }
    ~Environment()
    {
        for (int i = 0; i < 3; ++i)
            set(kVariables[i], m_saved[i].first, m_saved[i].second);
    }

private:
    static void set(const char* name, bool present, const QByteArray& value)
    {
        if (present && !value.isEmpty())
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    std::pair<bool, QByteArray> m_saved[3];
};

}  // namespace

class DesktopSessionTest : public QObject {
    Q_OBJECT
private slots:
    void missingOnlyWithoutDisplayAndPlatform_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<bool>("missing");

        const QStringList none;
        const QByteArray unset;
        QTest::newRow("nothing") << none << unset << unset << unset << true;
        QTest::newRow("other arguments")
            << QStringList{"-style", "fusion"} << unset << unset << unset << true;
        QTest::newRow("X11") << none << unset << QByteArray(":0") << unset << false;
        QTest::newRow("Wayland") << none << unset << unset << QByteArray("wayland-0") << false;
        QTest::newRow("QT_QPA_PLATFORM")
            << none << QByteArray("offscreen") << unset << unset << false;
        QTest::newRow("-platform")
            << QStringList{"-platform", "offscreen"} << unset << unset << unset << false;
        QTest::newRow("--platform")
            << QStringList{"--platform", "vnc"} << unset << unset << unset << false;
    }
    void missingOnlyWithoutDisplayAndPlatform()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, missing);

        std::vector<QByteArray> texts{"quorvane"};
        for (const QString& argument : arguments)
            texts.push_back(argument.toLocal8Bit());
        std::vector<const char*> argv;
        for (const QByteArray& text : texts)
            argv.push_back(text.constData());

        const Environment environment(platform, display, wayland);
        const QString message = qv::app::missingDesktopSession(int(argv.size()), argv.data());
        // Only Linux draws on a desktop session that may be missing.
        if (missing && QSysInfo::kernelType() == QLatin1String("linux")) {
            QVERIFY(message.contains(QLatin1String("needs a desktop session")));
            QVERIFY(message.contains(QLatin1String("xvfb-run")));
            QVERIFY(!message.contains(u'\n'));
        } else {
            QCOMPARE(message, QString());
        }
    }
};

QTEST_APPLESS_MAIN(DesktopSessionTest)
#include "tst_desktop_session.moc"

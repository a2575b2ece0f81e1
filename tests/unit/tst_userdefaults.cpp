/*
 * Checks that preferences set through UserDefaultsManager reach an INI file at once, carry over to
 * a new store, stay within their limits and agree with what ServerSettings reads. Six tests build
 * their stores on a file of their own through settingsAt and then check the getters or that file.
 * The last two use the process-wide shared instance, which is why main turns on Qt's test folders
 * first. The two data-driven tests share one table whose rows hold a setter and a getter as
 * function objects, so one test body serves seven preferences.
 */
#include "server/ServerSettings.h"
#include "settings/UserDefaultsManager.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using Setter = std::function<void(UserDefaultsManager &)>;
using Getter = std::function<QVariant(const UserDefaultsManager &)>;
// The test table stores its cells by metatype, so the function types are declared as such for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

namespace {

// Each call opens a new QSettings and hands over its ownership, so a test can put several stores
// on one path to play successive runs of the application.
std::unique_ptr<QSettings> settingsAt(const QString &path)
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

class TestUserDefaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultsOnFreshAccount();
    void writeThrough_data();
    void writeThrough();
    void unchangedValueIsNotWrittenAgain_data();
    void unchangedValueIsNotWrittenAgain();
    void gettersNeverReRead();
    void failedWriteKeepsValue();
    void connectionLimitsStayInRange();
    void serverClientSeesConnectionLimits();
    void sharedInstanceUsesUserSettings();

private:
    // Deleted with its contents when the test object goes out of scope at the end of main.
    QTemporaryDir m_dir;
    QString m_path;
};

void TestUserDefaults::init()
{
    // The path depends on the test function alone, so all rows of a data-driven test share it:
    // writeThrough.conf for writeThrough. Qt Test calls init before each row.
    m_path = m_dir.filePath(u"%1.conf"_s.arg(QString::fromLatin1(QTest::currentTestFunction())));
    // Without this a row would start with the key of the row before it, and the check in
    // writeThrough that the file holds a single key would fail.
    QFile::remove(m_path);
}

void TestUserDefaults::defaultsOnFreshAccount()
{
    const UserDefaultsManager defaults(settingsAt(m_path));
    QCOMPARE(defaults.lastPrefsPane(), u"prefsVideoTab"_s);
    QCOMPARE(defaults.shouldUseV2(), false);
    QCOMPARE(defaults.audioMP3(), false);
    QCOMPARE(defaults.selectedProfile(), u"Pavlex Recommended"_s);
    QCOMPARE(defaults.alwaysPreserveOriginal(), false);
    QCOMPARE(defaults.retryAttempts(), 3);
    QCOMPARE(defaults.networkWaitLimit(), 600);
    // Reading the defaults writes nothing.
    QVERIFY(!QFile::exists(m_path));
}

// Each row gives the key in the file, a setter call, the matching getter and the value expected
// back. The values differ from the defaults, because setting an unchanged value need not touch the
// file.
void TestUserDefaults::writeThrough_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("lastPrefsPane")
        << u"lastPrefsPane"_s
        << Setter([](UserDefaultsManager &d) { d.setLastPrefsPane(u"prefsGeneralTab"_s); })
        << Getter([](const UserDefaultsManager &d) { return QVariant(d.lastPrefsPane()); })
        << QVariant(u"prefsGeneralTab"_s);
    QTest::newRow("shouldUseV2") << u"shouldUseV2"_s << Setter([](UserDefaultsManager &d) {
        d.setShouldUseV2(true);
    }) << Getter([](const UserDefaultsManager &d) { return QVariant(d.shouldUseV2()); })
                                 << QVariant(true);
    QTest::newRow("audioMP3") << u"audioMP3"_s << Setter([](UserDefaultsManager &d) {
        d.setAudioMP3(true);
    }) << Getter([](const UserDefaultsManager &d) { return QVariant(d.audioMP3()); })
                              << QVariant(true);
    QTest::newRow("selectedProfile")
        << u"selectedProfile"_s
        << Setter([](UserDefaultsManager &d) { d.setSelectedProfile(u"Ultra"_s); })
        << Getter([](const UserDefaultsManager &d) { return QVariant(d.selectedProfile()); })
        << QVariant(u"Ultra"_s);
    QTest::newRow("alwaysPreserveOriginal")
        << u"alwaysPreserveOriginal"_s
        << Setter([](UserDefaultsManager &d) { d.setAlwaysPreserveOriginal(true); })
        << Getter([](const UserDefaultsManager &d) { return QVariant(d.alwaysPreserveOriginal()); })
        << QVariant(true);
    // Zero is the lower limit and a real choice: it has to come back as 0, not be taken for a
    // missing value and read as 3.
    QTest::newRow("retryAttempts")
        << u"retryAttempts"_s << Setter([](UserDefaultsManager &d) { d.setRetryAttempts(0); })
        << Getter([](const UserDefaultsManager &d) { return QVariant(d.retryAttempts()); })
        << QVariant(0);
    QTest::newRow("networkWaitLimit")
        << u"networkWaitLimit"_s
        << Setter([](UserDefaultsManager &d) { d.setNetworkWaitLimit(30); })
        << Getter([](const UserDefaultsManager &d) { return QVariant(d.networkWaitLimit()); })
        << QVariant(30);
}

// Each setter updates its field and is on disk as soon as it returns.
void TestUserDefaults::writeThrough()
{
    QFETCH(QString, key);
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(QVariant, value);

    UserDefaultsManager defaults(settingsAt(m_path));
    set(defaults);
    QCOMPARE(get(defaults), value);

    // Another reader of the file, while the store is still alive, sees the value.
    const QSettings onDisk(m_path, QSettings::IniFormat);
    // Compared as text because an INI file holds text: true is expected as "true" and 30 as "30",
    // whatever type the variant has after reading.
    QCOMPARE(onDisk.value(key).toString(), value.toString());
    // A setter writes its own key and no other, so the defaults of the other preferences stay out
    // of the file.
    QCOMPARE(onDisk.allKeys(), QStringList{key});

    // And a store made later (a new run) starts with it.
    const UserDefaultsManager nextRun(settingsAt(m_path));
    QCOMPARE(get(nextRun), value);
}

void TestUserDefaults::unchangedValueIsNotWrittenAgain_data()
{
    // The same rows serve here, although the test fetches just the "set" column.
    writeThrough_data();
}

// Setting a preference to the value the file holds leaves the file as it is; another value
// is written.
void TestUserDefaults::unchangedValueIsNotWrittenAgain()
{
    QFETCH(Setter, set);
    UserDefaultsManager defaults(settingsAt(m_path));
    set(defaults);
    const QDateTime yesterday = QDateTime::currentDateTimeUtc().addDays(-1);
    {
        // setFileTime needs an open file; the end of the block closes it before the next setter
        // runs.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }
    set(defaults);
    // A later run, reading the same file, does not write it either.
    UserDefaultsManager nextRun(settingsAt(m_path));
    set(nextRun);
    // In whole seconds, because a file system may keep a coarser time than QDateTime.
    QCOMPARE(QFileInfo(m_path).lastModified().toSecsSinceEpoch(), yesterday.toSecsSinceEpoch());

    // The counter-check: no row sets this pane, so the value is new in each of them and the time
    // has to move. Without it, a store that stopped writing after the first call would pass.
    defaults.setLastPrefsPane(u"prefsNetworkTab"_s);
    QVERIFY(QFileInfo(m_path).lastModified() > yesterday);
}

void TestUserDefaults::gettersNeverReRead()
{
    UserDefaultsManager defaults(settingsAt(m_path));
    {
        // Destroying this object at the end of the block writes its pending changes to the file
        // before the getters are asked.
        QSettings other(m_path, QSettings::IniFormat);
        other.setValue(u"selectedProfile"_s, u"High"_s);
        other.setValue(u"audioMP3"_s, true);
    }
    // Still the values read at construction, though the file now holds High and true.
    QCOMPARE(defaults.selectedProfile(), u"Pavlex Recommended"_s);
    QCOMPARE(defaults.audioMP3(), false);
    defaults.loadDefaults();
    QCOMPARE(defaults.selectedProfile(), u"High"_s);
    QCOMPARE(defaults.audioMP3(), true);
}

void TestUserDefaults::failedWriteKeepsValue()
{
    // A folder where the settings file should be: no write can succeed, even as root.
    QVERIFY(QDir().mkpath(m_path));
    UserDefaultsManager defaults(settingsAt(m_path));
    // Announces a message still to come, so it has to stand before the setter; the test also fails
    // if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"Could not save the preference.*selectedProfile"_s));
    defaults.setSelectedProfile(u"Ultra"_s);
    QCOMPARE(defaults.selectedProfile(), u"Ultra"_s);
    QVERIFY(QFileInfo(m_path).isDir());
}

// A hand-edited file must not turn retries into an endless loop or a negative wait.
void TestUserDefaults::connectionLimitsStayInRange()
{
    {
        QSettings edited(m_path, QSettings::IniFormat);
        edited.setValue(u"retryAttempts"_s, -4);
        edited.setValue(u"networkWaitLimit"_s, u"soon"_s);
    }
    UserDefaultsManager defaults(settingsAt(m_path));
    // -4 is raised to the lower limit 0, while "soon" yields no number and falls back to the
    // default 600.
    QCOMPARE(defaults.retryAttempts(), 0);
    QCOMPARE(defaults.networkWaitLimit(), 600);
    // The setters clamp too: a million comes down to the maximum, and -1 becomes 0.
    defaults.setRetryAttempts(1'000'000);
    QCOMPARE(defaults.retryAttempts(), UserDefaultsManager::kMaximumRetryAttempts);
    defaults.setNetworkWaitLimit(-1);
    QCOMPARE(defaults.networkWaitLimit(), 0);
}

// The server client reads the keys the preferences write, with the same defaults.
void TestUserDefaults::serverClientSeesConnectionLimits()
{
    UserDefaultsManager &shared = UserDefaultsManager::sharedInstance();
    // Compared with each other and not with 3 and 600, because the test folders may still hold the
    // 7 and 45 of an earlier run.
    QCOMPARE(ServerSettings::retryAttempts(), shared.retryAttempts());
    QCOMPARE(ServerSettings::networkWaitLimitSeconds(), shared.networkWaitLimit());
    shared.setRetryAttempts(7);
    shared.setNetworkWaitLimit(45);
    QCOMPARE(ServerSettings::retryAttempts(), 7);
    QCOMPARE(ServerSettings::networkWaitLimitSeconds(), 45);
    QCOMPARE(ServerSettings::kDefaultRetryAttempts, UserDefaultsManager::kDefaultRetryAttempts);
    QCOMPARE(ServerSettings::kMaximumRetryAttempts, UserDefaultsManager::kMaximumRetryAttempts);
    QCOMPARE(ServerSettings::kDefaultNetworkWaitLimitSeconds,
             UserDefaultsManager::kDefaultNetworkWaitLimitSeconds);
}

void TestUserDefaults::sharedInstanceUsesUserSettings()
{
    UserDefaultsManager &shared = UserDefaultsManager::sharedInstance();
    // Compares addresses: both calls must return one object, not two equal ones.
    QCOMPARE(&shared, &UserDefaultsManager::sharedInstance());
    shared.setLastPrefsPane(u"prefsAudioTab"_s);

    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + u"/Orrindale/Pavlex.conf"_s;
    const QSettings onDisk(expected, QSettings::IniFormat);
    QCOMPARE(onDisk.value(u"lastPrefsPane"_s).toString(), u"prefsAudioTab"_s);
}

// Test mode has to be on before a test first calls sharedInstance, whose store opens the per-user
// file.
int main(int argc, char *argv[])
{
    // The shared store writes the per-user settings: keep them in Qt's test folders.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    TestUserDefaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_userdefaults.moc"

// The application's preferences store as a session sees it: what the session writes
// reaches the per-user settings, and a copy in memory never does.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "session/MemoryPreferencesStore.h"
#include "session/UserDefaultsPreferencesStore.h"
#include "settings/UserDefaultsManager.h"

using namespace Qt::StringLiterals;

class TestSessionStores final : public QObject
{
    Q_OBJECT

private slots:
    void writesThroughToTheSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Pavlex.conf"_s);
        {
            // An explicit file in a temporary folder keeps the test away from the settings of
            // whoever runs it.
            UserDefaultsManager defaults(std::make_unique<QSettings>(path, QSettings::IniFormat));
            UserDefaultsPreferencesStore store(defaults);
            // Nothing has been written yet, so this is the default profile. Reading Ultra later
            // therefore proves a stored value.
            QCOMPARE(store.selectedProfile(), u"Pavlex Recommended"_s);
            store.setShouldUseV2(true);
            store.setAudioMP3(true);
            store.setSelectedProfile(u"Ultra"_s);
            store.setAlwaysPreserveOriginal(true);
            store.setLastPrefsPane(u"prefsAudioTab"_s);
        }
        // The first manager is gone by now, and QSettings writes pending changes when destroyed,
        // so these values come through the settings and not from the first store's memory.
        UserDefaultsManager reread(std::make_unique<QSettings>(path, QSettings::IniFormat));
        UserDefaultsPreferencesStore store(reread);
        QVERIFY(store.shouldUseV2());
        QVERIFY(store.audioMP3());
        QCOMPARE(store.selectedProfile(), u"Ultra"_s);
        QVERIFY(store.alwaysPreserveOriginal());
        QCOMPARE(store.lastPrefsPane(), u"prefsAudioTab"_s);
    }

    void memoryCopyLeavesTheSettingsAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Pavlex.conf"_s);
        UserDefaultsManager defaults(std::make_unique<QSettings>(path, QSettings::IniFormat));
        UserDefaultsPreferencesStore stored(defaults);
        stored.setAudioMP3(true);

        // The copy starts with the values of the store it is given, here the MP3 choice set just
        // before.
        MemoryPreferencesStore copy(stored);
        QVERIFY(copy.audioMP3());
        copy.setShouldUseV2(true);
        QVERIFY(!stored.shouldUseV2());
        // QSettings objects on one file in one process see each other's changes at once, so a
        // write leaked by the copy would show here without a sync.
        UserDefaultsManager reread(std::make_unique<QSettings>(path, QSettings::IniFormat));
        QVERIFY(!reread.shouldUseV2());
    }
};

QTEST_GUILESS_MAIN(TestSessionStores)
#include "tst_sessionstores.moc"

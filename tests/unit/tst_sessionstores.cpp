// The application's preferences store as a session sees it: what the session writes
// reaches the per-user settings, and a copy in memory never does.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "session/MemoryPreferencesStore.h"
#include "session/UserDefaultsPreferencesStore.h"
#include "settings/UserDefaultsManager.h"

class TestSessionStores final : public QObject
{
    Q_OBJECT

private slots:
    // The first store writes and is destroyed, then a second one reads the same file, so the
    // values can only have come through the settings on disk.
    void writesThroughToTheSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pavlex.conf"));
        {
            // The manager takes over the QSettings object. QSettings writes unsaved changes when
            // it is destroyed, so the inner scope has to close before the file is opened again.
            UserDefaultsManager defaults(std::make_unique<QSettings>(path, QSettings::IniFormat));
            UserDefaultsPreferencesStore store(defaults);
            // Nothing has been stored in the new file yet, so this is the profile the store falls
            // back to.
            QCOMPARE(store.selectedProfile(), QStringLiteral("Pavlex Recommended"));
            store.setShouldUseV2(true);
            store.setAudioMP3(true);
            store.setSelectedProfile(QStringLiteral("Ultra"));
            store.setAlwaysPreserveOriginal(true);
            store.setLastPrefsPane(QStringLiteral("prefsAudioTab"));
        }
        UserDefaultsManager reread(std::make_unique<QSettings>(path, QSettings::IniFormat));
        UserDefaultsPreferencesStore store(reread);
        QVERIFY(store.shouldUseV2());
        QVERIFY(store.audioMP3());
        QCOMPARE(store.selectedProfile(), QStringLiteral("Ultra"));
        QVERIFY(store.alwaysPreserveOriginal());
        QCOMPARE(store.lastPrefsPane(), QStringLiteral("prefsAudioTab"));
    }

    void memoryCopyLeavesTheSettingsAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pavlex.conf"));
        UserDefaultsManager defaults(std::make_unique<QSettings>(path, QSettings::IniFormat));
        UserDefaultsPreferencesStore stored(defaults);
        stored.setAudioMP3(true);

        // The copy starts with the stored values, here audioMP3, and from then on goes its own
        // way.
        MemoryPreferencesStore copy(stored);
        QVERIFY(copy.audioMP3());
        copy.setShouldUseV2(true);
        QVERIFY(!stored.shouldUseV2());
        // QSettings objects on the same file within one process see each other's changes, so a
        // leaked write would show here without a sync.
        UserDefaultsManager reread(std::make_unique<QSettings>(path, QSettings::IniFormat));
        QVERIFY(!reread.shouldUseV2());
    }
};

QTEST_GUILESS_MAIN(TestSessionStores)
#include "tst_sessionstores.moc"

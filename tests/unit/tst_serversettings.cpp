#include "server/ServerSettings.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestServerSettings final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QSettings(u"Orrindale"_s, u"Pavlex"_s).clear();
        ServerSettings::setUploadSpeedLimitForThisProcess(-1);
    }

    // Off by default; turning the limit off keeps the figure for when it is turned on again.
    void uploadSpeedLimitSetting()
    {
        QVERIFY(!ServerSettings::limitUploadSpeed());
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(0));
        QCOMPARE(ServerSettings::uploadSpeedLimit(), ServerSettings::kDefaultUploadSpeedLimit);

        ServerSettings::setLimitUploadSpeed(true);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(10'000'000));
        ServerSettings::setUploadSpeedLimit(2.5);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(2'500'000));
        ServerSettings::setLimitUploadSpeed(false);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(0));
        ServerSettings::setLimitUploadSpeed(true);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(2'500'000));

        // A figure no one could have entered falls back to the default.
        QSettings(u"Orrindale"_s, u"Pavlex"_s)
            .setValue(QLatin1StringView(ServerSettings::kUploadSpeedLimitKey), u"fast"_s);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(10'000'000));
    }

    // The command line's own limit wins over the setting, both ways, and is never stored.
    void limitForThisProcess()
    {
        ServerSettings::setLimitUploadSpeed(true);
        ServerSettings::setUploadSpeedLimitForThisProcess(0);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(0));
        ServerSettings::setLimitUploadSpeed(false);
        ServerSettings::setUploadSpeedLimitForThisProcess(500'000);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(500'000));
        QVERIFY(!ServerSettings::limitUploadSpeed());
        ServerSettings::setUploadSpeedLimitForThisProcess(-1);
        QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"

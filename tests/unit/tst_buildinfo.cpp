/*
 * Checks that the short version has exactly two dots, like 1.2.3, and a nonempty build number.
 */
#include <QTest>

#include "platform/BuildInfo.h"

class TestBuildInfo final : public QObject
{
    Q_OBJECT

private slots:
    void versionIsDotted()
    {
        QVERIFY(BuildInfo::shortVersion().count(u'.') == 2);
        QVERIFY(!BuildInfo::buildNumber().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBuildInfo)
#include "tst_buildinfo.moc"

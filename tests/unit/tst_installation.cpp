/*
 * Checks how the content of a configuration file decides whether the program looks for updates.
 * Each row writes its bytes to a temporary file, or leaves the file out, and compares the answer;
 * just a false value under Updates turns the check off.
 */
#include "platform/Installation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The file a packaged installation carries to leave updates to its package manager.
class TestInstallation final : public QObject
{
    Q_OBJECT

private slots:
    void updateCheck_data();
    void updateCheck();
};

void TestInstallation::updateCheck_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("checks");
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("the package's file") << "[Updates]\nCheck=false\n"_ba << false;
    QTest::newRow("upper case") << "[Updates]\nCheck=FALSE\n"_ba << false;
    QTest::newRow("checks") << "[Updates]\nCheck=true\n"_ba << true;
    QTest::newRow("another group") << "[General]\nCheck=false\n"_ba << true;
    QTest::newRow("garbled value") << "[Updates]\nCheck=no way\n"_ba << true;
    // The _ba literal carries its own length, so the leading zero byte reaches the file instead of
    // ending the data.
    QTest::newRow("not an ini file") << "\x00\x01\x02garbage"_ba << true;
}

void TestInstallation::updateCheck()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, checks);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"installation.conf"_s);
    // Tests for null, not empty: an empty, non-null array would still create a file. The block
    // closes the file before it is read.
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(Installation::checksForUpdates(path), checks);
}

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"

/*
 * Checks how raw command-line arguments become absolute local paths. A table pairs argument lists
 * with expected results, and Qt Test runs the checking slot once per row, with /work/here as the
 * working folder. Its rows cover relative paths, URLs, options and path cleaning.
 */
#include "platform/LaunchArguments.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a file manager or a user hands to `pavlex` on its command line.
class TestLaunchArguments : public QObject
{
    Q_OBJECT

private slots:
    void files_data();
    void files();
};

// Qt Test finds this table for files() through the _data suffix.
void TestLaunchArguments::files_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("absolute") << QStringList{u"/media/clip.mov"_s}
                              << QStringList{u"/media/clip.mov"_s};
    // The .. climbs out of /work/here, giving /work/up.mp3.
    QTest::newRow("relative") << QStringList{u"clips/take 1.mov"_s, u"../up.mp3"_s}
                              << QStringList{u"/work/here/clips/take 1.mov"_s, u"/work/up.mp3"_s};
    // %20 decodes to a space, and localhost counts as this machine.
    QTest::newRow("file URLs, %U")
        << QStringList{u"file:///home/jo/Take%201.mov"_s, u"file://localhost/srv/a.wav"_s}
        << QStringList{u"/home/jo/Take 1.mov"_s, u"/srv/a.wav"_s};
    // The host matters too: otherhost makes even a file URL remote.
    QTest::newRow("remote URLs are left out") << QStringList{u"https://example.com/a.mp4"_s,
                                                             u"sftp://host/b.mov"_s,
                                                             u"file://otherhost/c.mov"_s}
                                              << QStringList();
    // The -- itself is dropped; what follows counts as a file despite its dashes.
    QTest::newRow("options are left out, up to --")
        << QStringList{u"--verbose"_s, u"-x"_s, u"a.mov"_s, u"--"_s, u"--odd name.mov"_s}
        << QStringList{u"/work/here/a.mov"_s, u"/work/here/--odd name.mov"_s};
    QTest::newRow("a colon is not a scheme")
        << QStringList{u"Take 1: wide.mov"_s} << QStringList{u"/work/here/Take 1: wide.mov"_s};
    // The trailing slash goes as well.
    QTest::newRow("folders and dots") << QStringList{u"./footage/"_s, u"/a/./b/../c"_s}
                                      << QStringList{u"/work/here/footage"_s, u"/a/c"_s};
}

void TestLaunchArguments::files()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(LaunchArguments::filesFromArguments(arguments, u"/work/here"_s), expected);
}

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_launcharguments.moc"

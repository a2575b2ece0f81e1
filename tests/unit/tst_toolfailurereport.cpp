// A tool that lets the session down is announced once per batch of probes and once per run,
// and the reason stays readable for the screens and the command line.
#include "SessionFixture.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Only the URL is set; the results of the probes and encodes are delivered by hand through the
// encoder delegate.
FilePtr makeFile(const QString &name)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(u"/media/"_s + name));
    return file;
}

} // namespace

class TestToolFailureReport final : public QObject
{
    Q_OBJECT

private slots:
    void oncePerBatchOfProbes()
    {
        SessionFixture s;
        const QList<FilePtr> batch{makeFile(u"a.mov"_s), makeFile(u"b.mov"_s)};
        // Both files are announced before the first result comes back, which makes them one batch.
        // If a.mov were finished before b.mov was added, b.mov would open a new batch, as c.mov
        // does below.
        for (const FilePtr &file : batch)
            s.manager->addVideoDetailsToFileIfNeeded(file);
        QVERIFY(s.manager->toolFailure().isEmpty());
        for (const FilePtr &file : batch) {
            s.encoderDelegate()->didFailToRunTool(file, u"ffprobe could not be started: gone"_s);
            // A failed probe is still reported as finished. That is what brings the batch to its
            // end, so the failure call alone would leave the file outstanding.
            s.encoderDelegate()->didFinishLoadingDetailsForFile(file);
        }
        // Two files failed for the same reason, yet the user is told once.
        QCOMPARE(s.notifications.count(kNotificationDidFailToRunTool), 1);
        QCOMPARE(s.notifications.last(kNotificationDidFailToRunTool).toString(),
                 u"ffprobe could not be started: gone"_s);
        QCOMPARE(s.manager->toolFailure(), u"ffprobe could not be started: gone"_s);

        // A later batch starts clean and is told again.
        const FilePtr later = makeFile(u"c.mov"_s);
        s.manager->addVideoDetailsToFileIfNeeded(later);
        // Adding a file after the earlier batch has ended clears the old reason at once, before
        // any result is in.
        QVERIFY(s.manager->toolFailure().isEmpty());
        s.encoderDelegate()->didFailToRunTool(later, u"ffprobe crashed while reading c.mov"_s);
        s.encoderDelegate()->didFinishLoadingDetailsForFile(later);
        QCOMPARE(s.notifications.count(kNotificationDidFailToRunTool), 2);

        // A batch whose tool works says nothing.
        const FilePtr fine = makeFile(u"d.mov"_s);
        s.manager->addVideoDetailsToFileIfNeeded(fine);
        s.encoderDelegate()->didFinishLoadingDetailsForFile(fine);
        QVERIFY(s.manager->toolFailure().isEmpty());
        // Still 2 from the batches before: the working probe added none.
        QCOMPARE(s.notifications.count(kNotificationDidFailToRunTool), 2);
    }

    // The same rule for encoding: the second run takes the same files, to show that being told
    // once is counted by run and not by file.
    void oncePerRun()
    {
        SessionFixture s;
        QList<FilePtr> files;
        for (const QString &name : {u"a.mov"_s, u"b.mov"_s}) {
            const FilePtr file = makeFile(name);
            file->setIsVideo(true);
            auto detail = std::make_shared<VideoDetail>();
            detail->setDuration(1000);
            file->setVideoDetail(detail);
            files << file;
        }
        for (int run = 1; run <= 2; ++run) {
            s.manager->startLocalEncodeForFiles(files,
                                                QUrl::fromLocalFile(s.work.filePath(u"out"_s)));
            // Starting a run clears the reason left by the one before; this matters in the second
            // pass, where the first has just failed.
            QVERIFY(s.manager->toolFailure().isEmpty());
            for (qsizetype i = 0; i < files.size(); ++i) {
                s.encoderDelegate()->didFailToRunTool(files[i], u"ffmpeg could not be started: x"_s);
                // The flag marks the last encode of the run. It is true only for b.mov, so the run
                // ends there and the next pass can start a new one.
                s.encoderDelegate()->didOccureProblemWhileEncodingFile(files[i],
                                                                       i == files.size() - 1);
            }
            // Two failures in each run add one notification, so the count equals the run number:
            // 1, then 2.
            QCOMPARE(s.notifications.count(kNotificationDidFailToRunTool), run);
            QCOMPARE(s.manager->toolFailure(), u"ffmpeg could not be started: x"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestToolFailureReport)
#include "tst_toolfailurereport.moc"

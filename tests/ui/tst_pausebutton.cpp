// The progress screen's Pause / Resume beside Cancel: the upload under way stops without a
// failure and goes again from its start on Resume; a local run offers no pause.

#include "RunFiles.h"
#include "RunStack.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "screens/FilesUploadedViewController.h"
#include "session/DataManager.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"

#include "ui_UploadProgressViewController.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the progress screen through pausing and resuming without any real transfer. Each test
// builds a session and a screen stack, pushes the progress screen and starts a run; the upload
// tests then play the server by calling the delegate by hand. Every state between two server calls
// can so be checked on the labels, the button and the session's lists.
class TestPauseButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::installSubstitutions(); }
    void init() { TestSupport::failOnFaultWarnings(); }

    void pauseStopsTheUploadAndResumeSendsItAgain()
    {
        SessionFixture s;
        DataManager *session = s.manager.get();
        // Declared after the fixture, so it is destroyed first, while the session it was given
        // still exists.
        RunStack stack(session);
        stack.show();
        auto progress = stack.pushProgress();
        const FilePtr document = RunFiles::makeDocument(u"brief.pdf"_s);
        session->startUploadProcessForFiles({document}, {{u"category"_s, 1}}, true);
        const Ui::UploadProgressViewController &ui = *progress->ui();
        QVERIFY(ui.pauseButton->isVisible());
        QCOMPARE(ui.pauseButton->accessibleName(), u"Pause"_s);
        QCOMPARE(ui.uploadingText->text(), u"Uploading your files"_s);
        s.serverDelegate()->didWriteBytesInBatch(0, 400);

        QTest::mouseClick(ui.pauseButton, Qt::LeftButton, {}, QPoint(10, 10));
        // The click asks the server for one stop and changes the button and title at once, before
        // any delegate call has answered.
        QCOMPARE(s.server->stopRequests, 1);
        QCOMPARE(ui.pauseButton->accessibleName(), u"Resume"_s);
        QCOMPARE(ui.uploadingText->text(), u"Upload paused"_s);
        // Until the stop has come through, the file may still be answered.
        QCOMPARE(ui.uploadSpeedTextField->text(), u"Waiting for the server's answer…"_s);
        auto error = std::make_shared<ErrorResponse>();
        error->setMessage(u"Operation canceled"_s);
        // A stopped batch ends the way a failed one does: first the file reported as not uploaded,
        // then the batch with an error. The checks below tell the two apart, as the file must not
        // land among the failed ones.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, document, false);
        s.serverDelegate()->didFinishUploadingBatch(0, error, false);
        QCOMPARE(ui.uploadSpeedTextField->text(),
                 u"Paused. The file under way is sent again on Resume."_s);
        // Still the progress screen, nothing failed, no alert.
        QCOMPARE(stack.current(), progress.get());
        QVERIFY(!progress->alert());
        QVERIFY(session->failedFiles().isEmpty());

        // Return on the focused button resumes, as a click does.
        ui.pauseButton->setFocus();
        QTest::keyClick(ui.pauseButton, Qt::Key_Return);
        QCOMPARE(ui.pauseButton->accessibleName(), u"Pause"_s);
        QCOMPARE(ui.uploadingText->text(), u"Uploading your files"_s);
        // The first batch and the one begun by Resume.
        QCOMPARE(s.server->batches.size(), 2);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, document, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The cast gives null while another screen is on top, so this polls until the finished
        // screen replaces the progress screen.
        QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<FilesUploadedViewController *>(stack.current()),
                                 10000);
        // Sent twice, yet listed once.
        QCOMPARE(session->uploadedFiles(), QList<FilePtr>{document});
    }

    // A pause after the whole file was sent waits for its answer; the file answered is not
    // sent again, and the screen does not say it would be.
    void pauseWaitsForTheAnswerOfAFileSentWhole()
    {
        SessionFixture s;
        DataManager *session = s.manager.get();
        RunStack stack(session);
        stack.show();
        auto progress = stack.pushProgress();
        const QList<FilePtr> files{RunFiles::makeDocument(u"brief.pdf"_s),
                                   RunFiles::makeDocument(u"notes.pdf"_s)};
        session->startUploadProcessForFiles(files, {{u"category"_s, 1}}, true);
        const Ui::UploadProgressViewController &ui = *progress->ui();
        s.serverDelegate()->didWriteBytesInBatch(0, 1000);

        QTest::mouseClick(ui.pauseButton, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(ui.uploadSpeedTextField->text(), u"Waiting for the server's answer…"_s);
        auto error = std::make_shared<ErrorResponse>();
        error->setMessage(u"Operation canceled"_s);
        // The first file succeeds although its batch then ends as cancelled: the file's own result
        // decides whether it is done.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, files.first(), true);
        s.serverDelegate()->didFinishUploadingBatch(0, error, false);
        QCOMPARE(ui.uploadSpeedTextField->text(), u"Paused."_s);
        QCOMPARE(ui.uploadingText->text(), u"Upload paused"_s);
        QCOMPARE(session->uploadedFiles(), QList<FilePtr>{files.first()});

        QTest::mouseClick(ui.pauseButton, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(s.server->batches.size(), 2);
        // Of the two files, brief.pdf was answered before the pause took hold, so the second batch
        // holds notes.pdf alone.
        QCOMPARE(s.server->batches.last().files, QList<FilePtr>{files.last()});
    }

    void localRunHasNoPause()
    {
        SessionFixture s;
        DataManager *session = s.manager.get();
        RunStack stack(session);
        stack.show();
        auto progress = stack.pushProgress();
        // Nothing exists at this path, so the size, the video flag and the detail are set by hand.
        auto video = std::make_shared<File>();
        video->setUrl(QUrl::fromLocalFile(u"/nonexistent/clip.mov"_s));
        video->setSize(1000);
        video->setIsVideo(true);
        video->setVideoDetail(std::make_shared<VideoDetail>());
        session->startLocalEncodeForFiles({video}, QUrl::fromLocalFile(s.work.filePath(u"out"_s)));
        QVERIFY(!progress->ui()->pauseButton->isVisible());
        // The session refuses as well, so a pause is ruled out even for a caller that does not go
        // through the button.
        QVERIFY(!session->pauseRun());
        // Empties the queues the run has filled before the screen, the stack and the session are
        // destroyed.
        session->clearQueues();
    }
};

QTEST_MAIN(TestPauseButton)
#include "tst_pausebutton.moc"

/*
 * Checks the model records: their values when new, how a File takes its size from its URL, and how
 * records behave when shared by pointer, compared in lists or carried in a QVariant. An
 * ErrorResponse is built once from a text and once from a network reply that really failed. The
 * file tests work in temporary folders, and the network test needs no server, since a refused
 * connection is the result it wants. The tests share no state.
 */
#include "model/Credit.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/User.h"
#include "model/VideoDetail.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void newRecordsAreEmpty();
    void settingUrlTakesSize();
    void identityInLists();
    void sharedDetail();
    void errorFromMessage();
    void errorFromReply();
    void travelInVariants();
};

void TestRecords::newRecordsAreEmpty()
{
    const File file;
    QVERIFY(file.url().isEmpty());
    // isNull is stricter than isEmpty: it holds for a string that was not set, but not for one set
    // to empty text.
    QVERIFY(file.relativePath().isNull());
    QVERIFY(!file.isFolderEntry() && !file.isVideo() && !file.isAudio());
    QCOMPARE(file.size(), 0.0);
    // The detail pointer starts out null, so callers must test it before use.
    QVERIFY(!file.videoDetail());
    QCOMPARE(file.audioStreamCount(), 0);
    QVERIFY(file.audioStreams().isEmpty());

    const VideoDetail detail;
    QCOMPARE(detail.duration(), 0.0);
    QCOMPARE(detail.widthToEncode(), 0);
    QVERIFY(!detail.doNotEncode() && !detail.encodeSuccess() && !detail.preserveOriginal());
    QVERIFY(detail.encodedVideoUrl().isEmpty());
    QVERIFY(detail.colorRange().isNull());

    const Folder folder;
    QCOMPARE(folder.parentID(), 0);
    QCOMPARE(folder.depthIndex(), 0);

    const User user;
    QCOMPARE(user.ID(), 0);
    QVERIFY(user.apiToken().isNull());

    const ErrorResponse error;
    QVERIFY(error.message().isNull());
    QVERIFY(!error.isServerError());
}

void TestRecords::settingUrlTakesSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile source(dir.filePath(u"clip.mov"_s));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QCOMPARE(source.write(QByteArray(1234, 'x')), 1234);
    // Closing flushes the buffered bytes; before that the file on disk could be shorter than 1234
    // bytes.
    source.close();

    File file;
    file.setUrl(QUrl::fromLocalFile(source.fileName()));
    QCOMPARE(file.url(), QUrl::fromLocalFile(source.fileName()));
    QCOMPARE(file.size(), 1234.0);

    // The size is taken when the URL is set, not read again later.
    QVERIFY(source.open(QIODevice::Append));
    // The file now has 1238 bytes on disk, while the record still reports 1234.
    source.write("more");
    source.close();
    QCOMPARE(file.size(), 1234.0);

    // A path that does not exist (or cannot be read) leaves the size at 0, even when an
    // earlier URL had set one.
    file.setUrl(QUrl::fromLocalFile(dir.filePath(u"missing.mov"_s)));
    QCOMPARE(file.size(), 0.0);
    QVERIFY(!file.url().isEmpty());

    // Setting the existing file again makes the size non-zero first, so the 0 after the remote URL
    // shows a reset and not a leftover from the missing file.
    file.setUrl(QUrl::fromLocalFile(source.fileName()));
    file.setUrl(QUrl(u"https://example.invalid/clip.mov"_s));
    QCOMPARE(file.size(), 0.0);
}

void TestRecords::identityInLists()
{
    // The file itself is not created, as the comparison of records does not need it.
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath(u"same.mov"_s));
    auto first = std::make_shared<File>();
    auto second = std::make_shared<File>();
    first->setUrl(url);
    second->setUrl(url);

    // Shared pointers compare by address. Two records with the same URL are therefore different
    // entries, and finding one requires the very pointer that was put in.
    QList<FilePtr> files{first, second};
    QVERIFY(files.contains(first));
    QVERIFY(files.contains(second));
    QVERIFY(!files.contains(std::make_shared<File>()));
    // Removing one of two records of the same path leaves the other.
    QCOMPARE(files.removeAll(first), 1);
    QCOMPARE(files, QList<FilePtr>{second});
    QCOMPARE(files.indexOf(second), 0);
}

void TestRecords::sharedDetail()
{
    auto file = std::make_shared<File>();
    auto detail = std::make_shared<VideoDetail>();
    // The detail is attached before it is changed. If the File kept a copy, the checks below would
    // still see the initial width of 0.
    file->setVideoDetail(detail);
    detail->setWidthToEncode(1280);
    detail->setMinBitrate(u"1500k"_s);
    // Holders of the same record see every change.
    QCOMPARE(file->videoDetail()->widthToEncode(), 1280);
    QCOMPARE(file->videoDetail()->minBitrate(), u"1500k"_s);
}

void TestRecords::errorFromMessage()
{
    const ErrorResponse error(u"Invalid username or password"_s);
    QCOMPARE(error.message(), u"Invalid username or password"_s);
    QVERIFY(!error.isServerError());
}

// The description of a reply that failed at the transport level.
void TestRecords::errorFromReply()
{
    QNetworkAccessManager network;
    // Port 1 on loopback refuses the connection at once.
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(u"http://127.0.0.1:1/"_s)));
    // The reply reports its end through the event loop, which first runs in wait(), so a spy
    // created here does not miss the signal.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    QVERIFY(reply->error() != QNetworkReply::NoError);

    // The reply must still exist here and in the comparison below, so it is deleted at the end.
    const ErrorResponse error(*reply);
    QCOMPARE(error.message(), reply->errorString());
    QVERIFY(!error.message().isEmpty());
    // No server answered, so a refused connection does not count as a server error.
    QVERIFY(!error.isServerError());
    reply->deleteLater();
}

void TestRecords::travelInVariants()
{
    auto error = std::make_shared<ErrorResponse>(u"x"_s);
    const QVariant variant = QVariant::fromValue(error);
    // The comparison is by pointer: the variant gives back the same record, not an equal copy.
    QCOMPARE(variant.value<ErrorResponsePtr>(), error);

    const QList<FolderPtr> folders{std::make_shared<Folder>()};
    QCOMPARE(QVariant::fromValue(folders).value<QList<FolderPtr>>(), folders);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

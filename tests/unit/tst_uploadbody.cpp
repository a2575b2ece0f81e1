/*
 * Checks the multipart body of an upload, which is read in pieces and takes file content from disk
 * as it goes. The size is announced before the first byte is read, so a file that changes
 * afterwards must end the read with an error and not with different bytes. The tests therefore
 * build a body, alter the file at a chosen moment and read on to see what comes out. A file can
 * also carry the identity it had when it was added, which is compared before anything of it is
 * sent.
 */
#include "server/UploadBody.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using UploadRequest::Part;

class TestUploadBody : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void layout();
    void readsInAnyPieceSize_data();
    void readsInAnyPieceSize();
    void unreadableFileIsLeftOut();
    void changeIsCaught_data();
    void changeIsCaught();
    void rewindServesTheSameBytes();
    void replacedFileIsNotSent_data();
    void replacedFileIsNotSent();

private:
    QString makeFile(const QString &name, const QByteArray &content);
    static QByteArray readAll(UploadBody &body, qint64 piece);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and every data row. Replacing the pointer deletes the directory
// of the row before, so names such as clip.mov can be used again.
void TestUploadBody::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The file object closes when the function returns, so the content has left its buffer by the time
// a caller opens the path.
QString TestUploadBody::makeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Reads until read() gives 0 at the end or -1 on failure. Both just stop the loop, so a caller
// that cares about the difference has to ask the body.
QByteArray TestUploadBody::readAll(UploadBody &body, qint64 piece)
{
    QByteArray out;
    QByteArray buffer(piece, Qt::Uninitialized);
    for (;;) {
        const qint64 got = body.read(buffer.data(), piece);
        if (got <= 0)
            break;
        // Appends only what was read. The buffer is uninitialized, and a short piece leaves old
        // bytes behind it.
        out.append(buffer.constData(), got);
    }
    return out;
}

void TestUploadBody::layout()
{
    const QString path = makeFile(u"clip.mov"_s, "MOVIE");
    // A plain field, a file and a field after the file, so that the change from memory to disk and
    // back is covered. The name with a non-ASCII letter must come out as raw UTF-8 in both the
    // file name and the value.
    UploadBody body({Part{u"auth_token"_s, u"t0k"_s, {}, {}, {}},
                     Part{u"media_file"_s, {}, path, u"cl\u00efp.mov"_s, u"video/quicktime"_s},
                     Part{u"rel_path"_s, u"A/cl\u00efp.mov"_s, {}, {}, {}}},
                    "BOUNDARY");
    const QByteArray expected = "--BOUNDARY\r\n"
                                "Content-Disposition: form-data; name=\"auth_token\"\r\n\r\n"
                                "t0k\r\n"
                                "--BOUNDARY\r\n"
                                "Content-Disposition: form-data; name=\"media_file\"; "
                                "filename=\"cl\xc3\xafp.mov\"\r\n"
                                "Content-Type: video/quicktime\r\n\r\n"
                                "MOVIE\r\n"
                                "--BOUNDARY\r\n"
                                "Content-Disposition: form-data; name=\"rel_path\"\r\n\r\n"
                                "A/cl\xc3\xafp.mov\r\n"
                                "--BOUNDARY--\r\n";
    QCOMPARE(body.contentType(), QByteArray("multipart/form-data; boundary=BOUNDARY"));
    // The announced size has to match to the byte, as it is given before the content is read.
    QCOMPARE(body.size(), qint64(expected.size()));
    // Pieces of 7 bytes end in the middle of headers, of the boundary and of the 5 bytes of file
    // content, so every seam is crossed.
    QCOMPARE(readAll(body, 7), expected);
    QVERIFY(body.atEnd());
    QVERIFY(!body.fileChanged());
}

void TestUploadBody::readsInAnyPieceSize_data()
{
    // With one byte per read each position is a seam, 4096 bytes split the 50000 byte file over a
    // dozen or more reads, and 1 MiB takes more than the whole body.
    QTest::addColumn<qint64>("piece");
    QTest::newRow("1 byte") << qint64(1);
    QTest::newRow("4 KiB") << qint64(4096);
    QTest::newRow("1 MiB") << qint64(1 << 20);
}

void TestUploadBody::readsInAnyPieceSize()
{
    QFETCH(qint64, piece);
    // A repeating alphabet shows lost, doubled or reordered pieces, which a run of one letter
    // would hide.
    QByteArray content;
    for (int i = 0; i < 50000; ++i)
        content += char('a' + i % 26);
    const QString path = makeFile(u"a.pdf"_s, content);
    // No boundary is passed here, so the body picks its own and the test asks for it below.
    UploadBody body({Part{u"media_file"_s, {}, path, u"a.pdf"_s, u"application/pdf"_s},
                     Part{u"x"_s, u"1"_s, {}, {}, {}}});
    const QByteArray all = readAll(body, piece);
    QCOMPARE(qint64(all.size()), body.size());
    QVERIFY(all.contains(content));
    QVERIFY(all.startsWith(QByteArray("--" + body.boundary())));
}

void TestUploadBody::unreadableFileIsLeftOut()
{
    // The path was never created. The part vanishes with its headers, while the field after it and
    // the closing boundary still form a complete body.
    UploadBody body({Part{u"media_file"_s,
                          {},
                          m_dir->filePath(u"gone.mov"_s),
                          u"gone.mov"_s,
                          u"video/quicktime"_s},
                     Part{u"x"_s, u"1"_s, {}, {}, {}}},
                    "B");
    QCOMPARE(readAll(body, 100),
             QByteArray("--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--B--\r\n"));
}

void TestUploadBody::changeIsCaught_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("shrunk") << u"shrink"_s;
    QTest::newRow("grown") << u"grow"_s;
    QTest::newRow("rewritten, same size") << u"rewrite"_s;
    QTest::newRow("rewritten, time restored") << u"rewrite, restore time"_s;
}

void TestUploadBody::changeIsCaught()
{
    QFETCH(QString, change);
    // At 100000 bytes the file is far larger than the first piece, so the change below falls in
    // the middle of the upload.
    const QString path = makeFile(u"clip.mov"_s, QByteArray(100000, 'o'));
    // Back-date the file, so that a rewrite within the same clock tick still shows.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    // Taken after the back-dating and before the body is built, so these are the times and the
    // size that the body starts from.
    struct stat taken = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &taken), 0);
    UploadBody body({Part{u"media_file"_s, {}, path, u"clip.mov"_s, u"video/quicktime"_s}});
    const qint64 announced = body.size();
    QByteArray buffer(1000, Qt::Uninitialized);
    // The first piece is read before the change and must succeed.
    QCOMPARE(body.read(buffer.data(), buffer.size()), qint64(1000));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (change == u"shrink") {
        // Ten bytes is less than what the first piece has already covered.
        QVERIFY(file.resize(10));
    } else if (change == u"grow") {
        QVERIFY(file.seek(file.size()));
        file.write(QByteArray(5000, 'g'));
    } else {
        // Opening for reading and writing starts at offset 0, so this overwrites the first 100
        // bytes and leaves the size at 100000.
        file.write(QByteArray(100, 'n'));
        // Written out now, because a write left in the buffer until close() would set a new
        // modification time after the old one has been restored.
        file.flush();
    }
    if (change == u"rewrite, restore time") {
        // As a copy tool that keeps times does it. Setting the time moves the status change
        // time; repeat until the file system's clock has ticked past the one taken.
        const struct timespec times[2] = {taken.st_atim, taken.st_mtim};
        struct stat now = {};
        do {
            QCOMPARE(::futimens(file.handle(), times), 0);
            QCOMPARE(::fstat(file.handle(), &now), 0);
        } while (now.st_ctim.tv_sec == taken.st_ctim.tv_sec
                 && now.st_ctim.tv_nsec == taken.st_ctim.tv_nsec);
        // Modification time and size look untouched again, so what is left to give the rewrite
        // away is the status change time.
        QCOMPARE(now.st_mtim.tv_nsec, taken.st_mtim.tv_nsec);
        QCOMPARE(now.st_size, taken.st_size);
    }
    file.close();

    // Starts at 1000 for the piece read before the change.
    qint64 total = 1000;
    qint64 got = 0;
    while ((got = body.read(buffer.data(), buffer.size())) > 0)
        total += got;
    // The read has to end in an error. A 0 would look like a body sent in full.
    QCOMPARE(got, qint64(-1));
    QVERIFY(body.fileChanged());
    QCOMPARE(body.errorString(), u"clip.mov changed while uploading"_s);
    // Never more than announced, and never the whole body.
    QVERIFY(total < announced);
    // Sending again from the start is refused as well, since the bytes already announced no longer
    // exist.
    QVERIFY(!body.rewind());
}

void TestUploadBody::rewindServesTheSameBytes()
{
    const QString path = makeFile(u"a.pdf"_s, QByteArray(3000, 'p'));
    UploadBody body({Part{u"media_file"_s, {}, path, u"a.pdf"_s, u"application/pdf"_s}});
    const QByteArray first = readAll(body, 512);
    QVERIFY(body.rewind());
    QCOMPARE(body.position(), qint64(0));
    // Another piece size than in the first pass, so the second pass cannot depend on where the
    // earlier reads ended.
    QCOMPARE(readAll(body, 333), first);
}

void TestUploadBody::replacedFileIsNotSent_data()
{
    QTest::addColumn<bool>("addedAsLink"); // a link inside the dropped folder, as walks take
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("sent");
    QTest::newRow("unchanged") << false << u"none"_s << true;
    QTest::newRow("a link to a file outside") << false << u"link outside"_s << false;
    QTest::newRow("another file under the name") << false << u"other file"_s << false;
    QTest::newRow("a link, unchanged") << true << u"none"_s << true;
    QTest::newRow("a link, now to a file outside") << true << u"link outside"_s << false;
}

// A file of a dropped folder swapped for a symbolic link to a file outside it (or for another
// file) between the walk and its upload: not a byte of what now stands under its name is sent.
void TestUploadBody::replacedFileIsNotSent()
{
    QFETCH(bool, addedAsLink);
    QFETCH(QString, swap);
    QFETCH(bool, sent);
    // For the link rows the content lies under another name, and clip.mov becomes a link to it.
    const QString target = makeFile(addedAsLink ? u"clip-data.mov"_s : u"clip.mov"_s,
                                    QByteArray(2000, 'c'));
    // As long as the real file, 2000 bytes, so the size cannot tell the two apart.
    const QString outside = makeFile(u"secret.txt"_s, QByteArray(2000, 's'));
    QString path = target;
    if (addedAsLink) {
        path = m_dir->filePath(u"clip.mov"_s);
        QVERIFY(QFile::link(target, path));
    }
    struct stat found = {};
    // stat() follows links, so for a link these are the device and inode of the file it points to.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &found), 0);
    Part part{u"media_file"_s, {}, path, u"clip.mov"_s, u"video/quicktime"_s};
    // The third value is true for a file added as itself and false for one reached through a link,
    // which is how an unchanged link may still be sent.
    part.identity = FileIdentity{quint64(found.st_dev), quint64(found.st_ino), !addedAsLink};

    if (swap != u"none") {
        // Moved aside rather than removed, so that its inode is not handed to the new file.
        QVERIFY(QFile::rename(path, path + u".old"_s));
        if (swap == u"link outside")
            QVERIFY(QFile::link(outside, path));
        else
            QVERIFY(QFile::copy(outside, path));
    }
    UploadBody body({part});
    QByteArray buffer(8192, Qt::Uninitialized);
    // One read with room for the whole body, so anything wrongly sent would show up at once.
    const qint64 got = body.read(buffer.data(), buffer.size());
    if (sent) {
        // The 2000 content bytes plus the part's headers.
        QVERIFY(got > 2000);
        QVERIFY(QByteArray(buffer.constData(), int(got)).contains(QByteArray(2000, 'c')));
        QVERIFY(!body.fileChanged());
        return;
    }
    // The very first read fails, so not even the headers of the part go out.
    QCOMPARE(got, qint64(-1));
    QVERIFY(body.fileChanged());
    QCOMPARE(body.errorString(), u"clip.mov was replaced since it was added"_s);
}

QTEST_GUILESS_MAIN(TestUploadBody)
#include "tst_uploadbody.moc"

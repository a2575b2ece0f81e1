// Run folders: each claim gets a folder of its own, a folder whose owner lives is never
// touched, and one whose owner has ended is removed with what it holds.
#include "platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

// The parent folders are made first, since opening a QFile does not create them. The file is
// closed on return, so its data is written when the caller goes on.
void writeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

} // namespace

// Each test works below its own temporary folder, so a clean-up in one cannot reach the folders of
// another. For a folder with a marker, what counts is whether somebody holds the lock on run.lock,
// not whether that file exists.
class TestRunFolder final : public QObject
{
    Q_OBJECT

private slots:
    void claimsAreDistinctAndLive()
    {
        QTemporaryDir dir;
        const QString work = dir.filePath(u"work"_s);
        QSet<QString> paths;
        {
            // Both claims belong to this one process, so the clean-up below must tell owners apart
            // by their locks and not by process.
            RunFolder first(work);
            RunFolder second(work);
            for (const RunFolder *folder : {&first, &second}) {
                QVERIFY(folder->path().startsWith(work + u"/run-"_s));
                QVERIFY(QFileInfo(folder->path()).isDir());
                QVERIFY(QFileInfo::exists(folder->path() + u"/run.lock"_s));
                paths << folder->path();
            }
            // A set drops duplicates, so a size of 2 proves that the paths differ.
            QCOMPARE(paths.size(), 2);
            writeFile(first.path() + u"/clip.mp4"_s);
            // Both owners live: nothing is stale.
            QCOMPARE(RunFolder::removeStaleRunFolders(work), 0);
            QVERIFY(QFileInfo::exists(first.path() + u"/clip.mp4"_s));
        }
        // Their owners let go: the next claim removes both, contents and all.
        RunFolder third(work);
        for (const QString &path : std::as_const(paths))
            QVERIFY(!QFileInfo::exists(path));
        // The clean-up that comes with a claim must spare the folder of that same claim.
        QVERIFY(QFileInfo::exists(third.path()));
    }

    void whatIsStale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withMarker");
        QTest::addColumn<bool>("markerLocked");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        // An unlocked marker is enough for removal, even at age 0.
        QTest::newRow("marker nobody holds") << u"run-1-a"_s << true << false << 0 << true;
        QTest::newRow("marker held by a live owner") << u"run-2-b"_s << true << true << 0 << false;
        QTest::newRow("no marker, old") << u"run-3-c"_s << false << false << 3600 << true;
        // A claim that is making its folder right now has no marker yet.
        QTest::newRow("no marker, just made") << u"run-4-d"_s << false << false << 0 << false;
        // The name lacks the "run-" prefix, so the folder stays although it is old and its marker
        // is unlocked.
        QTest::newRow("not a run folder") << u"other"_s << true << false << 3600 << false;
    }

    void whatIsStale()
    {
        QFETCH(QString, name);
        QFETCH(bool, withMarker);
        QFETCH(bool, markerLocked);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString work = dir.filePath(u"work"_s);
        const QString folder = work + u'/' + name;
        // This file creates the folder and keeps it from being empty, so the removal has to take
        // contents along.
        writeFile(folder + u"/partial.mp4"_s);
        int lock = -1;
        if (withMarker) {
            writeFile(folder + u"/run.lock"_s, "12345\n");
            if (markerLocked) {
                // Another open file description: flock() tells it apart from the cleaner's.
                lock = ::open(QFile::encodeName(folder + u"/run.lock"_s).constData(), O_RDONLY);
                QVERIFY(lock >= 0);
                // With LOCK_NB a lock that cannot be had fails at once instead of hanging the
                // test.
                QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
            }
        }
        // The age is set after the files are written, because adding an entry to a folder renews
        // its modification time.
        if (ageSeconds > 0) {
            const time_t then = ::time(nullptr) - ageSeconds;
            const utimbuf times{then, then};
            QCOMPARE(::utime(QFile::encodeName(folder).constData(), &times), 0);
        }
        // The return value is the number of folders removed, here at most one.
        QCOMPARE(RunFolder::removeStaleRunFolders(work), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(folder), !removed);
        // The lock has to last until the clean-up has been checked; closing the descriptor gives
        // it up.
        if (lock >= 0)
            ::close(lock);
    }

    void anEmptyRunFolderGoesWhenReleased()
    {
        QTemporaryDir dir;
        const QString work = dir.filePath(u"work"_s);
        RunFolder empty(work);
        const QString emptyPath = empty.path();
        // A claimed folder holds its run.lock from the start, so "empty" means that nothing else
        // is in it.
        empty.releaseIfEmpty();
        // The object is still in scope, so it was the release that removed the folder and not the
        // destructor.
        QVERIFY(!QFileInfo::exists(emptyPath));

        RunFolder used(work);
        writeFile(used.path() + u"/clip.mp4"_s);
        used.releaseIfEmpty();
        // With a clip inside, the release leaves the folder and its contents in place.
        QVERIFY(QFileInfo::exists(used.path() + u"/clip.mp4"_s));
    }

    void missingWorkFolderIsMade()
    {
        QTemporaryDir dir;
        const QString work = dir.filePath(u"a/b/work"_s);
        // A missing work folder counts as having nothing stale and is no error.
        QCOMPARE(RunFolder::removeStaleRunFolders(work), 0);
        // The claim creates the missing levels a, b and work along with its own folder.
        RunFolder folder(work);
        QVERIFY(QFileInfo(folder.path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestRunFolder)
#include "tst_runfolder.moc"

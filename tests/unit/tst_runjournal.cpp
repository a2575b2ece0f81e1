// The journal of a run: what it writes is what a resume reads back, it is its owner's only,
// and an encoded copy stands in for an encode only while its source is as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"
#include "model/Credit.h"
#include "platform/Paths.h"
#include "session/RunJournal.h"
#include "session/RunResume.h"

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

class TestRunJournal final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Builds a journal with one file still open, encoded but not sent, and one that is done. The
    // values are fixed, so two calls give the same JSON.
    static RunJournal sample()
    {
        RunJournal journal;
        journal.id = u"20270103-101500-abcd"_s;
        journal.started = u"2027-01-03T10:15:00Z"_s;
        journal.pid = 4711;
        journal.workFolder = u"/tmp/work/run-4711-x"_s;
        journal.destinationName = u"News"_s;
        journal.toMediaLibrary = true;
        auto credit = std::make_shared<Credit>();
        credit->setID(10);
        credit->setName(u"Reporter"_s);
        credit->setStringValue(u"Ana"_s);
        // The values cover the kinds a round trip has to keep apart: a number, a list of strings,
        // a list of shared Credit objects and a plain string.
        journal.parameters = {{u"category"_s, qint32(1)},
                              {u"tags"_s, QStringList{u"rushes"_s, u"day 1"_s}},
                              {u"credits"_s, QVariant::fromValue(QList<CreditPtr>{credit})},
                              {u"username"_s, u"editor"_s}};
        journal.profileName = u"High"_s;
        journal.profileDigest = u"0123456789abcdef"_s;
        RunJournal::Entry entry;
        entry.path = u"/media/a.mov"_s;
        entry.relativePath = u"Cards/a.mov"_s;
        entry.size = 1234;
        entry.modified = 1700000000000;
        entry.widthToEncode = 1280;
        entry.preserveOriginal = true;
        entry.state = u"encoded"_s;
        // In order: the copy's path and size, then the size and modification time of the source it
        // was made from, then the profile digest. The source values equal entry.size and
        // entry.modified above, which makes the copy a current one.
        entry.encoded = RunJournal::EncodedCopy{u"/tmp/work/run-4711-x/a.mp4"_s,
                                                99,
                                                1234,
                                                1700000000000,
                                                u"0123456789abcdef"_s};
        journal.files << entry;
        // The list took a copy of the entry, so it can be changed and appended again; fields not
        // set here, such as size and width, are the same in both files.
        entry.path = u"/media/b.mov"_s;
        entry.state = u"uploaded"_s;
        // The uploaded file has no copy, so the journal also has to carry an entry without one.
        entry.encoded.reset();
        journal.files << entry;
        return journal;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writtenIsReadBack()
    {
        const RunJournal journal = sample();
        const auto read = RunJournal::fromJson(journal.toJson());
        QVERIFY(read);
        // Comparing the JSON covers whatever toJson() writes, but a field it left out would be
        // missing on both sides and go unnoticed. The checks on single values below close that
        // gap.
        QCOMPARE(read->toJson(), journal.toJson());
        QCOMPARE(read->parameters.value(u"category"_s).toInt(), 1);
        QCOMPARE(read->parameters.value(u"tags"_s).toStringList(),
                 (QStringList{u"rushes"_s, u"day 1"_s}));
        const auto credits = read->parameters.value(u"credits"_s).value<QList<CreditPtr>>();
        QCOMPARE(credits.size(), 1);
        QCOMPARE(credits.first()->ID(), 10);
        QCOMPARE(credits.first()->stringValue(), u"Ana"_s);
        QCOMPARE(read->files.at(0).encoded->size, 99);
        // "uploaded" counts as done and "encoded" as still open. The text for the user names all
        // files of the run, so it says 2 although only one is left.
        QCOMPARE(read->doneCount(), 1);
        QCOMPARE(read->openCount(), 1);
        QCOMPARE(read->unfinishedText(), u"An upload of 2 files to News did not finish."_s);
    }

    void savedForItsOwnerOnlyAndSetAsideWhenBroken()
    {
        // RunJournal::all() lists whatever lies in this folder, and the tests here share it, so
        // the counts below need it emptied first. save() has to create the folder again.
        QDir(Paths::runJournalsFolder()).removeRecursively();
        RunJournal journal = sample();
        QVERIFY(journal.save());
        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(journal.path()).constData(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group and others.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(RunJournal::all().journals.size(), 1);

        QFile file(journal.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first 200 bytes end in the middle of the JSON, as after an interrupted write.
        file.write(journal.toJson().left(200));
        file.close();
        // Listing has a side effect: the broken file is moved away from its journal path, not
        // deleted, and its new place is reported in setAside. One bad journal therefore does not
        // make the call fail.
        const RunJournal::Listing listing = RunJournal::all();
        QCOMPARE(listing.journals.size(), 0);
        QCOMPARE(listing.setAside.size(), 1);
        QVERIFY(!QFileInfo::exists(journal.path()));
        QVERIFY(QFileInfo::exists(listing.setAside.first()));
    }

    // Flushed or not, a save replaces the journal whole, its owner's only, with nothing left
    // beside it; and a removal takes it away.
    void replacedWholeAndRemovedAtEitherDurability_data()
    {
        QTest::addColumn<StateFile::Durability>("durability");
        QTest::newRow("power cut") << StateFile::Durability::PowerCut;
        QTest::newRow("process crash") << StateFile::Durability::ProcessCrash;
    }

    void replacedWholeAndRemovedAtEitherDurability()
    {
        QFETCH(StateFile::Durability, durability);
        const QDir folder(Paths::runJournalsFolder());
        // The removal is done on a temporary copy because removeRecursively() is not const and
        // folder is.
        QDir(folder).removeRecursively();
        RunJournal journal = sample();
        QVERIFY(journal.save(nullptr, durability));
        // The change makes the second save differ from the first, so the read below can tell that
        // the new content replaced the old.
        journal.files[0].state = u"uploaded"_s;
        QVERIFY(journal.save(nullptr, durability));
        // The listing must hold the journal's own name and nothing more, even after two saves.
        QCOMPARE(folder.entryList(QDir::Files), QStringList{QFileInfo(journal.path()).fileName()});
        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(journal.path()).constData(), &info), 0);
        // The permissions have to hold after a replacement too, not only for a newly created file.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        const RunJournal::Listing listing = RunJournal::all();
        QCOMPARE(listing.journals.size(), 1);
        QCOMPARE(listing.journals.first().toJson(), journal.toJson());
        // Both files are uploaded now. A journal with nothing open is still listed until it is
        // removed.
        QCOMPARE(listing.journals.first().openCount(), 0);

        journal.remove(durability);
        QVERIFY(folder.entryList(QDir::Files).isEmpty());
    }

    // A file name, not a path: an identity from outside never reaches another folder.
    void identityIsAPlainName_data()
    {
        // An id becomes part of a file name, so these rows try a parent step, a leading dot and a
        // separator.
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << u"../x"_s;
        QTest::newRow("hidden") << u".x"_s;
        QTest::newRow("slash") << u"a/b"_s;
    }
    void identityIsAPlainName()
    {
        QFETCH(QString, id);
        RunJournal journal = sample();
        journal.id = id;
        // toJson() writes the bad id out as it is; the refusal happens on reading, and again in
        // find(), which gets its id directly from the caller.
        QVERIFY(!RunJournal::fromJson(journal.toJson()));
        QVERIFY(!RunJournal::find(id));
    }

    void copyIsUsedOnlyForAnUnchangedSource_data()
    {
        // An empty change is the control row. Each other row alters exactly one thing, so a false
        // result can be traced to that one check.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("usable");
        QTest::newRow("unchanged") << QString() << true;
        QTest::newRow("source grew") << u"size"_s << false;
        QTest::newRow("source touched") << u"time"_s << false;
        QTest::newRow("another profile") << u"profile"_s << false;
        QTest::newRow("copy cut short") << u"copy"_s << false;
        QTest::newRow("copy gone") << u"gone"_s << false;
    }
    void copyIsUsedOnlyForAnUnchangedSource()
    {
        QFETCH(QString, change);
        QFETCH(bool, usable);
        // The folder lives as long as the test object, so the change is put in the names to keep
        // the rows from meeting each other's files.
        const QString source = m_dir.filePath(u"src-%1.mov"_s.arg(change));
        const QString copy = m_dir.filePath(u"copy-%1.mp4"_s.arg(change));
        for (const QString &path : {source, copy}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'x'));
        }
        RunJournal::Entry entry;
        entry.path = source;
        // Records the state of both files before any change: 100 bytes for the copy, 100 for the
        // source, the source's time in milliseconds and profile p1.
        entry.encoded = RunJournal::EncodedCopy{copy,
                                                100,
                                                100,
                                                QFileInfo(source).lastModified().toMSecsSinceEpoch(),
                                                u"p1"_s};
        QString profile = u"p1"_s;
        if (change == u"size") {
            QFile f(source);
            QVERIFY(f.open(QIODevice::Append));
            f.write("more");
            // The bytes must reach the file before its time is set back. Written at close instead,
            // they would give it a new time, and the row would no longer test the size alone: 104
            // bytes against the recorded 100.
            f.flush();
            // The same time as before: only the size tells.
            QVERIFY(f.setFileTime(QDateTime::fromMSecsSinceEpoch(entry.encoded->sourceModified),
                                  QFileDevice::FileModificationTime));
        } else if (change == u"time") {
            // ReadWrite keeps the content, where WriteOnly would empty the file and change its
            // size as well. The 5 seconds are wide enough for file systems that store times
            // coarsely.
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(
                f.setFileTime(QDateTime::fromMSecsSinceEpoch(entry.encoded->sourceModified + 5000),
                              QFileDevice::FileModificationTime));
        } else if (change == u"profile") {
            profile = u"p2"_s;
        } else if (change == u"copy") {
            // Half of the recorded 100 bytes is left, so the copy exists but its size gives it
            // away.
            QVERIFY(QFile::resize(copy, 50));
        } else if (change == u"gone") {
            QVERIFY(QFile::remove(copy));
        }
        // The entry still holds the old values; isCopyUsable() has to compare them with the files
        // on disk and with the profile passed in.
        QCOMPARE(RunResume::isCopyUsable(entry, profile), usable);
    }
};

QTEST_GUILESS_MAIN(TestRunJournal)
#include "tst_runjournal.moc"

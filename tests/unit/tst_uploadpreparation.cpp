/*
 * Checks, without a server or a window, how upload parameters are assembled, whether files fit the
 * quota, which encoding size is picked and which tags are refused. Small builders make the model
 * objects in memory, and each test passes them to static functions of UploadPreparation and
 * compares the result. Most tests are table driven: Qt Test calls the function ending in _data
 * first, then runs the test of the same name once per row. QFETCH finds a column by its name, so
 * column names and types must agree between the two.
 */
#include <QTest>

#include "intake/UploadPreparation.h"
#include "model/Credit.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/VideoDetail.h"

using namespace Qt::StringLiterals;

namespace {

// The name is always filled from the ID, so a test that varies the text varies only the string
// value.
CreditPtr credit(int id, const QString &text)
{
    auto c = std::make_shared<Credit>();
    c->setID(id);
    c->setName(u"credit %1"_s.arg(id));
    c->setStringValue(text);
    return c;
}

// A folder entry can still carry a size, which lets the quota test show that the flag, not the
// number, excludes it.
FilePtr fileOfSize(double bytes, bool folderEntry = false)
{
    auto f = std::make_shared<File>();
    f->setSize(bytes);
    f->setIsFolderEntry(folderEntry);
    return f;
}

// Width 0 stands for the entry that does not encode and leaves height 0 and both bitrates empty.
// Otherwise the values follow from the width: 1920 gives height 1080, "1920k" and "3840k". The
// multiplication has to come before the division, since 9 / 16 alone is 0 in integers.
EncodingOption option(int width, const QString &description)
{
    EncodingOption o;
    o.width = width;
    o.height = width ? width * 9 / 16 : 0;
    o.minBitrate = width ? u"%1k"_s.arg(width) : QString();
    o.maxBitrate = width ? u"%1k"_s.arg(width * 2) : QString();
    o.sizeDescription = description;
    return o;
}

// Whole powers of two keep the sums and differences in the quota rows exact in double, so the row
// that fills the space to the last byte can be tested.
constexpr double GiB = 1073741824.0;
constexpr double MiB = 1048576.0;

} // namespace

// The steps between the accepted list and the start of a run, as the forms and the command
// line take them.
class TestUploadPreparation final : public QObject
{
    Q_OBJECT

private slots:
    void mediaLibraryParameters_data()
    {
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("creditTexts"); // credits 9, 10, 11 in this order
        // Expected keys must be listed alphabetically, because QVariantMap returns its keys
        // sorted.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("sentCredits");
        QTest::newRow("nothing chosen: username only")
            << false << QStringList() << QStringList{QString(), QString(), QString()}
            << QStringList{u"username"_s} << QList<int>();
        // Credit 10 has an empty text and is left out, while credit 11 holds a single space and is
        // still sent. The tags are deliberately unsorted, so a reordering would show.
        QTest::newRow("category, tags and some credits")
            << true << QStringList{u"b"_s, u"a"_s} << QStringList{u"Ann"_s, QString(), u" "_s}
            << QStringList{u"category"_s, u"credits"_s, u"tags"_s, u"username"_s}
            << QList<int>{9, 11};
    }

    void mediaLibraryParameters()
    {
        QFETCH(bool, withCategory);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, creditTexts);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, sentCredits);
        auto category = std::make_shared<MediaLibraryCategory>();
        category->setID(7);
        QList<CreditPtr> credits;
        for (int k = 0; k < creditTexts.size(); ++k)
            credits << credit(9 + k, creditTexts.at(k));
        const QVariantMap map = UploadPreparation::mediaLibraryParameters(withCategory ? category
                                                                                       : nullptr,
                                                                          tags,
                                                                          credits,
                                                                          u"demo"_s);
        // Comparing the whole key list also proves that unset values are absent, not merely empty.
        QCOMPARE(map.keys(), keys);
        QCOMPARE(map.value(u"username"_s).toString(), u"demo"_s);
        if (withCategory) {
            // The stored type is checked separately because toInt() would also accept a string or
            // a wider integer holding 7.
            QCOMPARE(map.value(u"category"_s).metaType(), QMetaType::fromType<qint32>());
            QCOMPARE(map.value(u"category"_s).toInt(), 7);
        }
        if (!tags.isEmpty())
            QCOMPARE(map.value(u"tags"_s).toStringList(), tags);
        // With no "credits" key, value() yields an empty list, so the loop is skipped and the
        // first row compares two empty lists.
        QList<int> sent;
        for (const CreditPtr &c : map.value(u"credits"_s).value<QList<CreditPtr>>())
            sent << c->ID();
        QCOMPARE(sent, sentCredits);
    }

    void projectParameters_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("keys");
        // An empty description and an empty tag list add no key at all; the other three are
        // present in both rows.
        QTest::newRow("minimal") << QString() << QStringList()
                                 << QStringList{u"folder"_s, u"project"_s, u"username"_s};
        QTest::newRow("spaces are a description, sent as typed")
            << u"  "_s << QStringList{u"t"_s}
            << QStringList{u"description"_s, u"folder"_s, u"project"_s, u"tags"_s, u"username"_s};
    }

    void projectParameters()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, keys);
        auto project = std::make_shared<Project>();
        project->setID(12);
        auto folder = std::make_shared<Folder>();
        folder->setID(1000000);
        const QVariantMap map = UploadPreparation::projectParameters(project,
                                                                     folder,
                                                                     tags,
                                                                     description,
                                                                     u"demo"_s);
        QCOMPARE(map.keys(), keys);
        QCOMPARE(map.value(u"project"_s).toInt(), 12);
        QCOMPARE(map.value(u"folder"_s).toInt(), 1000000);
        if (!description.isEmpty())
            QCOMPARE(map.value(u"description"_s).toString(), description);
    }

    void quota_data()
    {
        QTest::addColumn<QList<double>>("sizes");
        QTest::addColumn<double>("quota");
        QTest::addColumn<double>("used");
        QTest::addColumn<bool>("fits");
        // Either file alone would fit; the sum, 1200 MiB against 1024 MiB free, does not.
        QTest::newRow("two of 600 MiB in 1 GiB free")
            << QList<double>{600 * MiB, 600 * MiB} << 10 * GiB << 9 * GiB << false;
        // The limit is inclusive: 9 GiB used plus 1 GiB equals the quota and is accepted.
        QTest::newRow("exactly 1 GiB in 1 GiB free")
            << QList<double>{GiB} << 10 * GiB << 9 * GiB << true;
        // A quota of 0 means no room, not unlimited room, so even one byte is refused.
        QTest::newRow("no quota answer yet") << QList<double>{1.0} << 0.0 << 0.0 << false;
        // The -1 is a marker that the test turns into a folder entry of 4096 bytes. It fits a
        // quota of 0 only if those bytes are not counted.
        QTest::newRow("folder entries count nothing") << QList<double>{-1.0} << 0.0 << 0.0 << true;
    }

    void quota()
    {
        QFETCH(QList<double>, sizes);
        QFETCH(double, quota);
        QFETCH(double, used);
        QFETCH(bool, fits);
        QList<FilePtr> files;
        // Negative sizes never reach a File; they only select the folder entry.
        for (double size : sizes)
            files << (size < 0 ? fileOfSize(4096, true) : fileOfSize(size));
        QCOMPARE(UploadPreparation::fitsInQuota(files, quota, used), fits);
    }

    void chooseSize_data()
    {
        QTest::addColumn<bool>("withDoNotEncode");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("doNotEncode");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("exact");
        // A wanted width of 0 states no wish, so taking the first entry still counts as exact. In
        // the rows for 1000 and for the missing entry a wish was not met, and the same fallback
        // reports false.
        QTest::newRow("first by default") << true << 0 << false << 1920 << true;
        QTest::newRow("the wanted width") << true << 1280 << false << 1280 << true;
        QTest::newRow("a width not offered: the first") << true << 1000 << false << 1920 << false;
        QTest::newRow("do not encode, offered") << true << 0 << true << 0 << true;
        QTest::newRow("do not encode, not offered") << false << 0 << true << 1920 << false;
    }

    void chooseSize()
    {
        QFETCH(bool, withDoNotEncode);
        QFETCH(int, wanted);
        QFETCH(bool, doNotEncode);
        QFETCH(int, width);
        QFETCH(bool, exact);
        QList<EncodingOption> menu{option(1920, u"1080p"_s), option(1280, u"720p"_s)};
        if (withDoNotEncode)
            menu << option(0, u"Do Not Encode"_s);
        const auto choice = UploadPreparation::chooseSize(menu, wanted, doNotEncode);
        // Must come before the dereferences below: QVERIFY leaves the test when there is no
        // choice.
        QVERIFY(choice);
        QCOMPARE(choice->option.width, width);
        QCOMPARE(choice->exact, exact);
        // An empty menu has no first entry to fall back on, so no choice comes back, whatever was
        // asked for.
        QVERIFY(!UploadPreparation::chooseSize({}, wanted, doNotEncode));

        // What the row's menu writes into the record.
        auto file = std::make_shared<File>();
        file->setIsVideo(true);
        file->setVideoDetail(std::make_shared<VideoDetail>());
        UploadPreparation::applySize(file, choice->option);
        QCOMPARE(file->videoDetail()->widthToEncode(), width);
        // The flag follows the size chosen, not the one requested: in the last row doNotEncode is
        // asked for but 1920 is applied, so the record says false.
        QCOMPARE(file->videoDetail()->doNotEncode(), width == 0);
        QCOMPARE(file->videoDetail()->minBitrate(), choice->option.minBitrate);
    }

    // Both files have a VideoDetail and get the same call, so the audio flag is the only
    // difference that can decide whether the setting is stored.
    void preserveOriginalOnlyForMedia()
    {
        auto picture = std::make_shared<File>();
        picture->setVideoDetail(std::make_shared<VideoDetail>());
        auto audio = std::make_shared<File>();
        audio->setIsAudio(true);
        audio->setVideoDetail(std::make_shared<VideoDetail>());
        UploadPreparation::applyPreserveOriginal(picture, true);
        UploadPreparation::applyPreserveOriginal(audio, true);
        QVERIFY(!picture->videoDetail()->preserveOriginal());
        QVERIFY(audio->videoDetail()->preserveOriginal());
    }

    void managedTags()
    {
        const QStringList offered{u"local"_s, u"news"_s};
        // No value means that every chosen tag is on offer.
        QCOMPARE(UploadPreparation::firstTagNotOffered({u"news"_s}, offered), std::nullopt);
        // Both "gossip" and "x" are missing from the offer; the one that comes first in the chosen
        // list is reported.
        QCOMPARE(UploadPreparation::firstTagNotOffered({u"local"_s, u"gossip"_s, u"x"_s}, offered),
                 std::optional<QString>(u"gossip"_s));
        // Tags compare exactly, as the drop-down offers them.
        QVERIFY(UploadPreparation::firstTagNotOffered({u"News"_s}, offered));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestUploadPreparation)
#include "tst_uploadpreparation.moc"

/*
 * Checks how an upload request is put together, first as text form fields and then as the ordered
 * list of parts sent for one file. The field tests turn a parameter map and a token into fields
 * and compare them, flattened to "name=value" strings, with an expected list, so order and repeats
 * count as much as content. The part tests build a File, with a VideoDetail where encoding
 * matters, over small real files in a temporary folder and pass it to partsForFile(). init() must
 * have made that folder before makeFile() is called, and the helpers namesOf() and describe() give
 * the text that is compared.
 */
#include "model/Credit.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "server/UploadRequest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace UploadRequest;
using namespace Qt::StringLiterals;

class TestUploadRequest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row. A slot ending
    // in _data fills the table for the slot of the same name without that ending.
    void init();
    void mediaLibraryFields_data();
    void mediaLibraryFields();
    void projectFields_data();
    void projectFields();
    void fileParts_data();
    void fileParts();
    void partsComeInBodyOrder();
    void missingFileIsLeftOut();
    void fileNameLosesQuotesAndLineBreaks();

private:
    QString makeFile(const QString &name);
    // Held by pointer so that init() can swap in a new folder. Replacing the old object deletes
    // its folder with the files in it, so no row sees files left by the one before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Keeps the order and the duplicates of the fields, so two "tags[]" entries show up as two strings
// and a swapped pair fails the comparison.
static QStringList namesOf(const RequestEncoding::FormFields &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names << field.first + u'=' + field.second;
    return names;
}

// A file part becomes "name:fileName:contentType" and a text part "name=text", so the separator
// tells which kind it was. The path on disk is not included and has to be checked separately.
static QStringList describe(const QList<Part> &parts)
{
    QStringList out;
    for (const Part &part : parts) {
        if (part.isFile())
            out << part.name + u':' + part.fileName + u':' + part.contentType;
        else
            out << part.name + u'=' + part.text;
    }
    return out;
}

static CreditPtr credit(int id, const QString &value)
{
    auto c = std::make_shared<Credit>();
    c->setID(id);
    c->setStringValue(value);
    return c;
}

void TestUploadRequest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Returns an empty string if the file cannot be created. The four bytes written are no real media,
// so the content types the tests expect have to follow from the file name. The QFile closes on
// return, which flushes the data before the caller uses the path.
QString TestUploadRequest::makeFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("data");
    return path;
}

void TestUploadRequest::mediaLibraryFields_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("only the always fields")
        << QVariantMap() << QStringList({u"auth_token=tok"_s, u"output_format=json"_s});
    // Credits and tags keep the order of their lists: 9 before 10, "b" before "a". Credit 11 has
    // no name and therefore gives no field. The category is sent as media_type_id and comes before
    // output_format, while the other optional fields follow it.
    QTest::newRow("everything") << QVariantMap{{u"category"_s, 12},
                                               {u"credits"_s,
                                                QVariant::fromValue(
                                                    QList<CreditPtr>{credit(9, u"Nine"_s),
                                                                     credit(10, u"Ten"_s),
                                                                     credit(11, QString())})},
                                               {u"tags"_s, QStringList{u"b"_s, u"a"_s}},
                                               {u"username"_s, u"demo"_s}}
                                << QStringList({u"auth_token=tok"_s,
                                                u"media_type_id=12"_s,
                                                u"output_format=json"_s,
                                                u"credits_9=Nine"_s,
                                                u"credits_10=Ten"_s,
                                                u"tags[]=b"_s,
                                                u"tags[]=a"_s,
                                                u"username=demo"_s});
    // Both keys are in the map but hold nothing. They must be treated like absent keys, not sent
    // as "media_type_id=0" or "username=".
    QTest::newRow("null category and empty user name")
        << QVariantMap{{u"category"_s, QVariant()}, {u"username"_s, QString()}}
        << QStringList({u"auth_token=tok"_s, u"output_format=json"_s});
}

void TestUploadRequest::mediaLibraryFields()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QStringList, expected);
    // The namespace has to be written out here: inside the class the plain name finds the test
    // slot, which hides the function under test.
    QCOMPARE(namesOf(UploadRequest::mediaLibraryFields(parameters, u"tok"_s)), expected);
}

void TestUploadRequest::projectFields_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QStringList>("expected");

    // Unlike the optional fields, the two ids are sent even when the map lacks them, with 0 as the
    // value.
    QTest::newRow("missing ids are zero")
        << QVariantMap()
        << QStringList(
               {u"auth_token=tok"_s, u"project_id=0"_s, u"folder_id=0"_s, u"output_format=json"_s});
    // The folder id must come out in plain digits, 1000000, and not in exponent form.
    QTest::newRow("project root") << QVariantMap{{u"project"_s, 4},
                                                 {u"folder"_s, 1000000},
                                                 {u"description"_s, u"Day one"_s},
                                                 {u"tags"_s, QStringList{u"x"_s}},
                                                 {u"username"_s, u"demo"_s}}
                                  << QStringList({u"auth_token=tok"_s,
                                                  u"project_id=4"_s,
                                                  u"folder_id=1000000"_s,
                                                  u"output_format=json"_s,
                                                  u"description=Day one"_s,
                                                  u"tags[]=x"_s,
                                                  u"username=demo"_s});
    // An empty description is dropped just like a missing one, so no "description=" field appears.
    QTest::newRow("empty description")
        << QVariantMap{{u"project"_s, 4}, {u"folder"_s, 7}, {u"description"_s, QString()}}
        << QStringList(
               {u"auth_token=tok"_s, u"project_id=4"_s, u"folder_id=7"_s, u"output_format=json"_s});
}

void TestUploadRequest::projectFields()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QStringList, expected);
    QCOMPARE(namesOf(UploadRequest::projectFields(parameters, u"tok"_s)), expected);
}

void TestUploadRequest::fileParts_data()
{
    QTest::addColumn<bool>("isVideo");
    QTest::addColumn<bool>("isAudio");
    QTest::addColumn<bool>("doNotEncode");
    QTest::addColumn<bool>("preserveOriginal");
    QTest::addColumn<QStringList>("expected");

    // Without encoding the original file goes out under media_file; the row for a preserved
    // original uses the same name for it.
    const QString original = u"media_file:clip.mov:video/quicktime"_s;
    const QString encoded = u"media_file:clip_enc.mp4:video/mp4"_s;
    QTest::newRow("encoded video") << true << false << false << false << QStringList{encoded};
    // Two files are sent here. The original takes the media_file name, and the encoded one moves
    // to media_file_alt.
    QTest::newRow("preserved original")
        << true << false << false << true
        << QStringList{original, u"media_file_alt:clip_enc.mp4:video/mp4"_s};
    QTest::newRow("not encoded") << true << false << true << false << QStringList{original};
    // Not encoding outweighs preserving: the original is sent once, with no second part.
    QTest::newRow("not encoded but preserved")
        << true << false << true << true << QStringList{original};
    QTest::newRow("encoded audio") << false << true << false << false << QStringList{encoded};
    // The encoded file exists and preserving is on, yet for a file that is neither video nor audio
    // both are ignored.
    QTest::newRow("neither video nor audio")
        << false << false << false << true << QStringList{original};
}

void TestUploadRequest::fileParts()
{
    QFETCH(bool, isVideo);
    QFETCH(bool, isAudio);
    QFETCH(bool, doNotEncode);
    QFETCH(bool, preserveOriginal);
    QFETCH(QStringList, expected);

    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(makeFile(u"clip.mov"_s)));
    file->setIsVideo(isVideo);
    file->setIsAudio(isAudio);
    auto detail = std::make_shared<VideoDetail>();
    // The encoded file is created for every row, even those that must not send it. When it is
    // absent from the result, the flags are the cause and not a missing file.
    detail->setEncodedVideoUrl(QUrl::fromLocalFile(makeFile(u"clip_enc.mp4"_s)));
    detail->setDoNotEncode(doNotEncode);
    detail->setPreserveOriginal(preserveOriginal);
    file->setVideoDetail(detail);

    // No fields and no session text are passed and no relative path is set, so just the file parts
    // remain.
    QCOMPARE(describe(partsForFile(file, {}, QString())), expected);
}

// partsForFile() sorts the fields by name, whatever order they arrive in. The comparison is by
// character, so credits_10 precedes credits_9 because '1' sorts before '9'. After the fields come
// the file, its relative path and the session, in that order.
void TestUploadRequest::partsComeInBodyOrder()
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(makeFile(u"x.mp3"_s)));
    file->setRelativePath(u"Clips/day1/x.mp3"_s);
    const RequestEncoding::FormFields fields = UploadRequest::mediaLibraryFields(
        {{u"credits"_s,
          QVariant::fromValue(QList<CreditPtr>{credit(9, u"Nine"_s), credit(10, u"Ten"_s)})},
         {u"category"_s, 2},
         {u"username"_s, u"demo"_s}},
        u"tok"_s);
    QCOMPARE(describe(partsForFile(file, fields, u"sess-1"_s)),
             QStringList({u"auth_token=tok"_s,
                          u"credits_10=Ten"_s,
                          u"credits_9=Nine"_s,
                          u"media_type_id=2"_s,
                          u"output_format=json"_s,
                          u"username=demo"_s,
                          u"media_file:x.mp3:audio/mpeg"_s,
                          u"rel_path=Clips/day1/x.mp3"_s,
                          u"restore_session=sess-1"_s}));
}

void TestUploadRequest::missingFileIsLeftOut()
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(makeFile(u"orig.mov"_s)));
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    // This path is only named, never created. With the original preserved, the encoded file would
    // be media_file_alt; since it does not exist, that part is skipped and the original still goes
    // out as media_file.
    detail->setEncodedVideoUrl(QUrl::fromLocalFile(m_dir->filePath(u"gone.mp4"_s)));
    detail->setPreserveOriginal(true);
    file->setVideoDetail(detail);
    QCOMPARE(describe(partsForFile(file, {{u"output_format"_s, u"json"_s}}, QString())),
             QStringList({u"output_format=json"_s, u"media_file:orig.mov:video/quicktime"_s}));
}

void TestUploadRequest::fileNameLosesQuotesAndLineBreaks()
{
    auto file = std::make_shared<File>();
    // A quote or a line break inside a file name would end the quoted name in a part's header
    // early, so both are removed from the name that is sent.
    file->setUrl(QUrl::fromLocalFile(makeFile(u"a\"b\nc.mov"_s)));
    const QList<Part> parts = partsForFile(file, {}, QString());
    // Must hold before first() is used below, which needs a list that is not empty.
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().fileName, u"abc.mov"_s);
    // The path keeps the real name with its quote and line break, as the file could not be opened
    // under the shortened one.
    QCOMPARE(parts.first().filePath, m_dir->filePath(u"a\"b\nc.mov"_s));
}

QTEST_GUILESS_MAIN(TestUploadRequest)
#include "tst_uploadrequest.moc"

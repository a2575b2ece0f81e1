/*
 * Feeds literal statuses, headers and bodies to the ServerAnswers functions and checks the values,
 * records or refusal texts they give back. Most checks are table driven: a data slot fills rows,
 * and its partner runs once for each row and reads the columns by name. Bodies are mostly parsed
 * by QJsonDocument first, which turns unreadable text into an empty object, so many rows really
 * test how an empty object is handled. The row limit and refusal checks also run one body through
 * several functions, which must agree. The tests share no state, so their order does not matter.
 */
#include "model/Credit.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "server/ServerAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace ServerAnswers;
using namespace Qt::StringLiterals;

// Qt Test pairs a slot with its rows by name, adding _data. Rename both halves together, or QFETCH
// finds no columns to read.
class TestServerAnswers : public QObject
{
    Q_OBJECT

private slots:
    void jsonAnswer_data();
    void jsonAnswer();
    void rootReading_data();
    void rootReading();
    void permissions_data();
    void permissions();
    void folderParent_data();
    void folderParent();
    void foldersStartWithProjectRoot();
    void listingRecords();
    void taggingOption_data();
    void taggingOption();
    void refusal_data();
    void refusal();
    void rowLimit_data();
    void rowLimit();
};

// Text that is not JSON, or whose top level is a list, yields an empty object instead of an error,
// so a typo in a literal shows up as missing records.
static QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

void TestServerAnswers::jsonAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("transportError");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    // Read only when succeeds is true; it tells an answer with a JSON value from a success with
    // nothing in it.
    QTest::addColumn<bool>("hasValue");

    const QString none;
    QTest::newRow("json") << 200 << none << "application/json"_ba
                          << R"({"root":{}})"_ba << true << true;
    QTest::newRow("json with charset") << 200 << none << "application/json; charset=UTF-8"_ba
                                       << "[]"_ba << true << true;
    QTest::newRow("text/json") << 201 << none << "text/json"_ba
                               << "{}"_ba << true << true;
    // The far end of the 2xx range together with a type in mixed case: both must be accepted.
    QTest::newRow("text/javascript") << 299 << none << "Text/JavaScript"_ba
                                     << "{}"_ba << true << true;
    // An empty body is a success that carries an undefined value, which a caller can tell apart
    // from an empty object.
    QTest::newRow("empty body") << 200 << none << "application/json"_ba
                                << ""_ba << true << false;
    // One space counts as an empty body. Two spaces, further down, are handed to the parser and
    // fail.
    QTest::newRow("single space") << 200 << none << "application/json"_ba
                                  << " "_ba << true << false;
    // The body is valid JSON, so only the content type can cause this failure.
    QTest::newRow("html") << 200 << none << "text/html"_ba
                          << "{}"_ba << false << false;
    QTest::newRow("no content type") << 200 << none << ""_ba
                                     << "{}"_ba << false << false;
    QTest::newRow("not json") << 200 << none << "application/json"_ba
                              << "<html>"_ba << false << false;
    QTest::newRow("two spaces") << 200 << none << "application/json"_ba
                                << "  "_ba << false << false;
    QTest::newRow("404") << 404 << u"Not Found"_s << "application/json"_ba
                         << "{}"_ba << false << false;
    // With no transport text to repeat, the function must supply a description of its own.
    QTest::newRow("500 without description") << 500 << none << "application/json"_ba
                                             << "{}"_ba << false << false;
    QTest::newRow("no answer") << 0 << u"Connection refused"_s << ""_ba
                               << ""_ba << false << false;
}

void TestServerAnswers::jsonAnswer()
{
    QFETCH(int, status);
    QFETCH(QString, transportError);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(bool, hasValue);

    const JsonOutcome outcome = evaluateJsonAnswer(status, transportError, contentType, body);
    // The outcome is a variant of a JSON value or an error text. This comparison leaves the test
    // on a mismatch, so the std::get calls below cannot ask for the wrong alternative.
    QCOMPARE(std::holds_alternative<QJsonValue>(outcome), succeeds);
    if (succeeds) {
        QCOMPARE(!std::get<QJsonValue>(outcome).isUndefined(), hasValue);
    } else {
        const QString description = std::get<QString>(outcome);
        QVERIFY(!description.isEmpty());
        // The transport's own words win when there are any, as for the 404 row. Otherwise only the
        // presence of a text is checked, not its wording.
        if (!transportError.isEmpty())
            QCOMPARE(description, transportError);
    }
}

void TestServerAnswers::rootReading_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("token");
    QTest::newRow("root object") << R"({"root":{"api_token":"abc"}})"_ba << u"abc"_s;
    // A token outside root must not be picked up: the reading yields an empty object, and the
    // missing key then reads as an empty string.
    QTest::newRow("no root") << R"({"api_token":"abc"})"_ba << QString();
    QTest::newRow("root not an object") << R"({"root":[1]})"_ba << QString();
    QTest::newRow("array") << "[1,2]"_ba << QString();
    QTest::newRow("not json") << "Internal error"_ba << QString();
}

void TestServerAnswers::rootReading()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, token);
    QCOMPARE(rootOfText(body).value(u"api_token"_s).toString(), token);
    // The same body must give the same token whether the function parses the text itself or
    // receives an object already parsed.
    QCOMPARE(rootOf(QJsonDocument::fromJson(body).object()).value(u"api_token"_s).toString(), token);
}

void TestServerAnswers::permissions_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<bool>("projects");
    QTest::addColumn<bool>("media");

    QTest::newRow("none") << "{}"_ba << false << false;
    QTest::newRow("null") << R"({"api_permissions":null})"_ba << false << false;
    QTest::newRow("both")
        << R"({"api_permissions":{"tables":[{"table":"projects","access":true},{"table":"media","access":true}]}})"_ba
        << true << true;
    // Entries are not combined: true followed by false for media ends as false.
    QTest::newRow("later entry wins")
        << R"({"api_permissions":{"tables":[{"table":"media","access":true},{"table":"media","access":false}]}})"_ba
        << false << false;
    // Text is not converted, so "true" grants nothing, while the number 1 in the next row does.
    QTest::newRow("string access is false")
        << R"({"api_permissions":{"tables":[{"table":"media","access":"true"}]}})"_ba << false
        << false;
    QTest::newRow("number access")
        << R"({"api_permissions":{"tables":[{"table":"projects","access":1}]}})"_ba << true
        << false;
    // A capital letter or a trailing space is enough to make a table name unknown.
    QTest::newRow("names compare exactly")
        << R"({"api_permissions":{"tables":[{"table":"Projects","access":true},{"table":"media ","access":true}]}})"_ba
        << false << false;
    // The 7 is not an object; it is skipped without ending the reading, so the media entry after
    // it still counts.
    QTest::newRow("other tables and junk ignored")
        << R"({"api_permissions":{"tables":[7,{"table":"users","access":true},{"table":"media","access":true}]}})"_ba
        << false << true;
}

void TestServerAnswers::permissions()
{
    QFETCH(QByteArray, root);
    QFETCH(bool, projects);
    QFETCH(bool, media);
    const QJsonObject result = permissionsFromRoot(QJsonDocument::fromJson(root).object());
    // Compared as JSON values on purpose: a missing key would be undefined, which differs from
    // false. Both keys must therefore be present even for an empty root.
    QCOMPARE(result.value(u"hasProjectsAccess"_s), QJsonValue(projects));
    QCOMPARE(result.value(u"hasMediaLibAccess"_s), QJsonValue(media));
}

void TestServerAnswers::folderParent_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("parent");
    QTest::newRow("number") << R"({"parent":12})"_ba << 12;
    QTest::newRow("numeric string") << R"({"parent":"12"})"_ba << 12;
    QTest::newRow("fraction dropped") << R"({"parent":12.9})"_ba << 12;
    // -1 stands for no parent. Zero is a real number here and must stay 0, as the last row checks.
    QTest::newRow("null") << R"({"parent":null})"_ba << -1;
    QTest::newRow("empty string") << R"({"parent":""})"_ba << -1;
    QTest::newRow("text") << R"({"parent":"top"})"_ba << -1;
    QTest::newRow("missing") << "{}"_ba << -1;
    QTest::newRow("zero") << R"({"parent":0})"_ba << 0;
}

void TestServerAnswers::folderParent()
{
    QFETCH(QByteArray, row);
    QFETCH(int, parent);
    QCOMPARE(parentIDFromValue(QJsonDocument::fromJson(row).object()), parent);
}

void TestServerAnswers::foldersStartWithProjectRoot()
{
    // Even an empty answer gives one folder, the made-up root record, so the list is never empty
    // here.
    const QList<FolderPtr> none = foldersFromRoot(QJsonObject());
    QCOMPARE(none.size(), 1);
    QCOMPARE(none.first()->ID(), 1000000);
    QCOMPARE(none.first()->name(), u"Project Root"_s);
    QCOMPARE(none.first()->parentID(), -1);

    // Ids arrive as text or as numbers: "5" becomes 5, and the parent "5" of the second folder
    // matches it. A null parent becomes -1, not the root record's 1000000.
    const QList<FolderPtr> folders = foldersFromRoot(parse(
        R"({"project_category":[{"id":"5","name":"Rushes","parent":null},{"id":6,"name":"Day 1","parent":"5"}]})"));
    QCOMPARE(folders.size(), 3);
    QCOMPARE(folders.at(0)->ID(), 1000000);
    QCOMPARE(folders.at(1)->ID(), 5);
    QCOMPARE(folders.at(1)->name(), u"Rushes"_s);
    QCOMPARE(folders.at(1)->parentID(), -1);
    QCOMPARE(folders.at(2)->ID(), 6);
    QCOMPARE(folders.at(2)->parentID(), 5);
    // Two calls make two different root records: lists compare by identity.
    QVERIFY(foldersFromRoot(QJsonObject()).first() != none.first());
}

void TestServerAnswers::listingRecords()
{
    const QList<MediaLibraryCategoryPtr> categories = categoriesFromRoot(parse(
        R"({"media_type":[{"id":3,"name":"Sport","status":"active"},{"id":"4","name":"","status":1}]})"));
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories.at(0)->ID(), 3);
    QCOMPARE(categories.at(0)->name(), u"Sport"_s);
    QCOMPARE(categories.at(0)->status(), u"active"_s);
    QCOMPARE(categories.at(1)->ID(), 4);
    QVERIFY(categories.at(1)->name().isEmpty());
    // The status was the number 1, which is not text and so reads as empty; the credit below sends
    // "1" as text and keeps it.
    QVERIFY(categories.at(1)->status().isEmpty());

    const QList<CreditPtr> credits = creditsFromRoot(parse(
        R"({"media_attribute_type":[{"id":17,"attribute_name":"Photographer","status":"1"}]})"));
    QCOMPARE(credits.size(), 1);
    QCOMPARE(credits.first()->ID(), 17);
    QCOMPARE(credits.first()->name(), u"Photographer"_s);
    QCOMPARE(credits.first()->status(), u"1"_s);
    QVERIFY(credits.first()->stringValue().isEmpty());

    // Empty and missing tags are dropped, and the rest keep the order received, b before a.
    QCOMPARE(tagsFromRoot(parse(R"({"media_tags":[{"tag":"b"},{"tag":""},{"x":1},{"tag":"a"}]})")),
             QStringList({u"b"_s, u"a"_s}));

    const QList<ProjectPtr> projects = projectsFromRoot(
        parse(R"({"project":[{"id":2,"project_name":"beta"},{"id":1,"project_name":"Alpha"}]})"));
    QCOMPARE(projects.size(), 2);
    QCOMPARE(projects.at(0)->name(), u"beta"_s); // kept in the order received
    QCOMPARE(projects.at(1)->ID(), 1);

    // A single object where a list is expected gives no records, not one.
    QVERIFY(projectsFromRoot(parse(R"({"project":{"id":1}})")).isEmpty());
    QVERIFY(categoriesFromRoot(QJsonObject()).isEmpty());
}

void TestServerAnswers::taggingOption_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<bool>("managed");
    QTest::newRow("managed") << R"({"status":"success","managed_tags":"true"})"_ba << true;
    // Only the text "true" switches this on; a JSON boolean does not, the reverse of the table
    // permissions above.
    QTest::newRow("boolean true") << R"({"status":"success","managed_tags":true})"_ba << false;
    QTest::newRow("not success") << R"({"status":"error","managed_tags":"true"})"_ba << false;
    QTest::newRow("false") << R"({"status":"success","managed_tags":"false"})"_ba << false;
    QTest::newRow("empty") << "{}"_ba << false;
}

void TestServerAnswers::taggingOption()
{
    QFETCH(QByteArray, root);
    QFETCH(bool, managed);
    QCOMPARE(isManagedTagging(QJsonDocument::fromJson(root).object()), managed);
}

void TestServerAnswers::rowLimit_data()
{
    // Builds {"root":{"project":[row,row]}} with the row repeated count times and commas only
    // between rows.
    const auto rows = [](qsizetype count, const QByteArray &row) -> QByteArray {
        QByteArray text = "{\"root\":{\"project\":[";
        for (qsizetype i = 0; i < count; ++i)
            text += (i ? "," : "") + row;
        return text + "]}}";
    };
    // The document, its root and the list are rows too.
    constexpr qsizetype kRoom = kMaximumAnswerRows - 3;
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    // kRoom rows plus the three containers make exactly the maximum, which is still allowed. With
    // the 100000 named in the refusal text, that is 99997 rows.
    QTest::newRow("at the limit") << rows(kRoom, "{\"id\":1}") << false;
    QTest::newRow("one more") << rows(kRoom + 1, "{\"id\":1}") << true;
    QTest::newRow("lists count") << rows(kRoom + 1, "[]") << true;
    // Each name holds brackets and an escaped quote. A count that took that quote for the end of
    // the string would count the brace after it and refuse the body.
    QTest::newRow("braces in text do not") << rows(kRoom, "{\"name\":\"{[\\\"{\"}") << false;
}

void TestServerAnswers::rowLimit()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    QCOMPARE(hasTooManyRows(body), refused);
    const JsonOutcome outcome = evaluateJsonAnswer(200, {}, "application/json", body);
    QCOMPARE(std::holds_alternative<QString>(outcome), refused);
    if (refused)
        QVERIFY(std::get<QString>(outcome).startsWith(
            u"The server's answer holds more than 100000 row"_s));
    // An accepted body has project in its root, so an empty root here can only mean that the text
    // was refused.
    QCOMPARE(rootOfText(body).isEmpty(), refused);
}

void TestServerAnswers::refusal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("message") << R"({"root":{"status":"error","message":"Too large"}})"_ba
                             << u"Too large"_s;
    QTest::newRow("status only") << R"({"root":{"status":"rejected"}})"_ba << u"rejected"_s;
    // A message of nothing but spaces counts as missing, so the status is used instead.
    QTest::newRow("blank message")
        << R"({"root":{"status":"error","message":"  "}})"_ba << u"error"_s;
    // Without JSON the raw text is shown, each run of white space reduced to one space: the line
    // break and the space before Bad become one.
    QTest::newRow("not JSON") << "<html>\n Bad\tgateway </html>"_ba
                              << u"<html> Bad gateway </html>"_s;
    // 300 characters are cut to the first 200, and three dots are added.
    QTest::newRow("long text") << QByteArray(300, 'x') << QString(200, u'x') + u"..."_s;
    QTest::newRow("nothing") << ""_ba << u"The server refused the file."_s;
}

void TestServerAnswers::refusal()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    // Both forms are passed because the raw text is the fallback when the root has neither message
    // nor status.
    QCOMPARE(refusalMessage(rootOfText(answer), answer), message);
}

QTEST_APPLESS_MAIN(TestServerAnswers)
#include "tst_serveranswers.moc"

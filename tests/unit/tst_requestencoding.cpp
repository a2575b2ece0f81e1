/*
 * Checks how form bodies, upload fields, part file names, MIME types and two request headers are
 * built from plain values. Form encoding is tested as a round trip: fields are encoded, decoded by
 * a helper that plays the receiving end, and compared with the originals. The other tests compare
 * with exact expected results. They need no network and no application object, and they do not
 * depend on each other.
 */
#include "server/RequestEncoding.h"

#include <QTest>
#include <QUrlQuery>

using namespace RequestEncoding;
using namespace Qt::StringLiterals;

class TestRequestEncoding : public QObject
{
    Q_OBJECT

private slots:
    void formValueSurvivesDecoding_data();
    void formValueSurvivesDecoding();
    void formJoinsPairs();
    void absentAndEmptyForms();
    void uploadFieldsSortIgnoringCase();
    void partFileName_data();
    void partFileName();
    void mimeTypes_data();
    void mimeTypes();
    void userAgentFormat();
    void acceptLanguageFormat();
};

// What a server does with the body: split at "&" and "=", then decode. Every value must come
// back exactly as it was sent.
static QList<std::pair<QString, QString>> decodeForm(const QByteArray &body)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QByteArray &pair : body.split('&')) {
        // The first equals sign ends the name; a later one would stay in the value.
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = pair.left(equals);
        QByteArray value = pair.mid(equals + 1);
        // Plus signs must become spaces before percent-decoding. In the other order an encoded
        // plus, %2B, would first turn into "+" and then wrongly into a space.
        name.replace('+', ' ');
        value.replace('+', ' ');
        // The bytes are decoded before they are read as UTF-8, because one character can span
        // several escapes: ü is %C3%BC.
        pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return pairs;
}

void TestRequestEncoding::formValueSurvivesDecoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("separators and escapes") << u"p&ss=w+rd% 50%"_s;
    QTest::newRow("only specials") << u"&=+% "_s;
    // This value already looks encoded, so its percent signs must be escaped too, giving
    // %2526%253D. Left as it is, it would be decoded to "&=".
    QTest::newRow("percent sequence") << u"%26%3D"_s;
    QTest::newRow("non-ASCII") << u"Grüße—密码"_s;
    QTest::newRow("empty") << QString();
}

void TestRequestEncoding::formValueSurvivesDecoding()
{
    QFETCH(QString, value);
    // The tested value sits between two others, so a separator that slips through would disturb
    // the fields after it.
    const FormFields fields{{u"connect_un"_s, u"demo user"_s},
                            {u"connect_pw"_s, value},
                            {u"output_format"_s, u"json"_s}};
    const QByteArray body = actionStringFromDictionary(fields).value();
    // Three fields need two ampersands and three equals signs. A higher count means that one
    // inside a value was not escaped.
    QCOMPARE(body.count('&'), 2);
    QCOMPARE(body.count('='), 3);
    QCOMPARE(decodeForm(body), fields);
}

void TestRequestEncoding::formJoinsPairs()
{
    const FormFields fields{{u"section"_s, u"media_type"_s}, {u"output_format"_s, u"json"_s}};
    // The pairs keep the order given, unlike the upload fields, which are sorted.
    QCOMPARE(actionStringFromDictionary(fields).value(),
             QByteArray("section=media_type&output_format=json"));
}

void TestRequestEncoding::absentAndEmptyForms()
{
    // No form at all gives no body, while a form without fields gives a body of zero length;
    // callers can tell them apart.
    QVERIFY(!actionStringFromDictionary(std::nullopt).has_value());
    const std::optional<QByteArray> empty = actionStringFromDictionary(FormFields());
    QVERIFY(empty.has_value());
    QVERIFY(empty->isEmpty());
}

void TestRequestEncoding::uploadFieldsSortIgnoringCase()
{
    const FormFields fields{{u"username"_s, u"demo"_s},
                            {u"tags[]"_s, u"zebra"_s},
                            {u"credits_9"_s, u"nine"_s},
                            {u"Output_format"_s, u"json"_s},
                            {u"tags[]"_s, u"apple"_s},
                            {u"credits_10"_s, u"ten"_s},
                            {u"media_type_id"_s, u"3"_s},
                            {u"auth_token"_s, u"t"_s}};
    QStringList names;
    QStringList tags;
    for (const FormField &field : orderedUploadFields(fields)) {
        names << field.first;
        if (field.first == u"tags[]")
            tags << field.second;
    }
    // Names compare character by character, so credits_10 comes before credits_9. With case
    // respected, Output_format would come first, since capitals precede small letters.
    QCOMPARE(names,
             QStringList({u"auth_token"_s,
                          u"credits_10"_s,
                          u"credits_9"_s,
                          u"media_type_id"_s,
                          u"Output_format"_s,
                          u"tags[]"_s,
                          u"tags[]"_s,
                          u"username"_s}));
    // Fields with the same name keep their given order, so the sort must be stable: zebra stays
    // before apple.
    QCOMPARE(tags, QStringList({u"zebra"_s, u"apple"_s}));
}

void TestRequestEncoding::partFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"clip.mov"_s << u"clip.mov"_s;
    // A quote would end a quoted header parameter early. It is dropped, not escaped.
    QTest::newRow("double quote") << u"a\"b.mov"_s << u"ab.mov"_s;
    // Without its line breaks the rest of the name stays on the same header line. The colon and
    // the slash are harmless there and remain.
    QTest::newRow("header injection")
        << u"x.mov\r\nContent-Type: text/html\r\n"_s << u"x.movContent-Type: text/html"_s;
    QTest::newRow("bare line feed") << u"a\nb.mov"_s << u"ab.mov"_s;
    QTest::newRow("non-ASCII kept") << u"Überblick ü.mov"_s << u"Überblick ü.mov"_s;
}

void TestRequestEncoding::partFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The qualification is needed because the test function of the same name hides the one under
    // test.
    QCOMPARE(RequestEncoding::partFileName(name), expected);
}

void TestRequestEncoding::mimeTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mp4") << u"a.mp4"_s << u"video/mp4"_s;
    // The extension is matched without regard to case.
    QTest::newRow("mov") << u"a.MOV"_s << u"video/quicktime"_s;
    QTest::newRow("mp3") << u"a.mp3"_s << u"audio/mpeg"_s;
    QTest::newRow("jpg") << u"a.jpg"_s << u"image/jpeg"_s;
    // Names without an extension and names with an unknown one get the same general type for
    // binary data.
    QTest::newRow("no extension") << u"clip"_s << u"application/octet-stream"_s;
    QTest::newRow("unknown extension") << u"a.zzqx"_s << u"application/octet-stream"_s;
}

void TestRequestEncoding::mimeTypes()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(getMIMETypeFromFileName(name), expected);
}

void TestRequestEncoding::userAgentFormat()
{
    QCOMPARE(userAgent(u"pavlex"_s, u"1.2.3"_s, u"Debian GNU/Linux 12"_s),
             u"pavlex/1.2.3 (Debian GNU/Linux 12)"_s);
}

void TestRequestEncoding::acceptLanguageFormat()
{
    QCOMPARE(acceptLanguage({u"en-GB"_s, u"en"_s}), u"en-GB;q=1, en;q=0.9"_s);
    // Weights fall by 0.1 per place, and the list ends at 0.5: of the seven languages given, the
    // seventh is left out.
    QCOMPARE(acceptLanguage({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}),
             u"a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5"_s);
    QCOMPARE(acceptLanguage(QStringList()), QString());
}

// This main creates no application object, which suffices as no test uses an event loop.
QTEST_APPLESS_MAIN(TestRequestEncoding)
#include "tst_requestencoding.moc"

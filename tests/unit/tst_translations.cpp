/*
 * Installs the translations for a given locale and looks at what a translated text then reads. The
 * installed translation is state of the whole process, so it is removed again after each test. The
 * transport errors are checked through the same path, as their texts are translated when
 * describe() is called.
 */
#include <QCoreApplication>
#include <QTest>

#include "platform/Translations.h"
#include "server/TransportErrors.h"

#include <curl/curl.h>

using namespace Qt::StringLiterals;

// The built-in translations are found and chosen by the user's language; English keeps the
// source texts and only adds the plural forms.
class TestTranslations final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, so a German row cannot
    // colour the row that follows it.
    void cleanup() { Translations::uninstall(); }

    void chosenByLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("signIn");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"de"_s
                                << u"Bei Pavlex anmelden"_s;
        QTest::newRow("Austrian German")
            << QLocale(QLocale::German, QLocale::Austria) << u"de"_s << u"Bei Pavlex anmelden"_s;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QString()
                                 << u"Sign in to Pavlex"_s;
        // No translation for it: the English texts.
        QTest::newRow("Finnish") << QLocale(QLocale::Finnish) << QString()
                                 << u"Sign in to Pavlex"_s;
        QTest::newRow("C") << QLocale::c() << QString() << u"Sign in to Pavlex"_s;
    }
    void chosenByLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, language);
        QFETCH(QString, signIn);
        // The return value is the language picked, and it is empty when the source texts stay in
        // use. Austrian German gives de, so the country does not have to match.
        QCOMPARE(Translations::install(locale), language);
        QCOMPARE(QCoreApplication::translate("LoginViewController", "Sign in to Pavlex"), signIn);
    }

    void uninstallRestoresTheSourceTexts()
    {
        Translations::install(QLocale(QLocale::German));
        Translations::uninstall();
        QCOMPARE(QCoreApplication::translate("LoginViewController", "Sign in to Pavlex"),
                 u"Sign in to Pavlex"_s);
    }

    // A failed connection reads in the user's language too, not in libcurl's English.
    void transportFailuresInGerman()
    {
        Translations::install(QLocale(QLocale::German));
        TransportErrors::Failure failure;
        failure.code = CURLE_COULDNT_RESOLVE_HOST;
        failure.host = u"media.example"_s;
        // The English detail is filled in on purpose: the result has to come from the code and the
        // host, not from this text.
        failure.detail = u"Could not resolve host: media.example"_s;
        QCOMPARE(TransportErrors::describe(failure),
                 u"Der Server media.example wurde nicht gefunden."_s);
    }
};

// The QCoreApplication made here is what translate() looks texts up through.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"

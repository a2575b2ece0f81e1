#include <QCoreApplication>
#include <QLocale>

#include "platform/Translations.h"

// Every test sees the texts as an English user does: the source texts with their plural
// forms spelled out ("1 file uploaded", not "1 file(s) uploaded"); PAVLEX_TEST_LANGUAGE
// ("de") asks for another language instead (the galleries' second run). Linked into each test
// executable itself (not the support library), so that the linker keeps it.
namespace {

void installEnglishTexts()
{
    const QString language = qEnvironmentVariable("PAVLEX_TEST_LANGUAGE");
    Translations::install(language.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                             : QLocale(language));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishTexts)

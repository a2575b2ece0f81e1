#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Owned here for the life of the program; installed translators must outlive their use.
std::vector<std::unique_ptr<QTranslator>> &installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool installFrom(const QStringList &folders, const QString &fileName)
{
    for (const QString &folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(fileName, folder)) {
            QCoreApplication::installTranslator(translator.get());
            installed().push_back(std::move(translator));
            return true;
        }
    }
    return false;
}

bool installFrom(const QStringList &folders,
                 const QLocale &locale,
                 const QString &name,
                 QString *language)
{
    for (const QString &folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, name, u"_"_s, folder)) {
            if (language)
                *language = translator->language();
            QCoreApplication::installTranslator(translator.get());
            installed().push_back(std::move(translator));
            return true;
        }
    }
    return false;
}

} // namespace

namespace Translations {

QStringList searchFolders()
{
    return {QDir::cleanPath(QCoreApplication::applicationDirPath()
                            + u"/../share/pavlex/translations"_s),
            u":/i18n"_s};
}

QString install()
{
    return install(QLocale());
}

QString install(const QLocale &locale)
{
    const QStringList folders = searchFolders();
    // The source texts are English except for their plural forms ("%n file(s) uploaded"),
    // which the English translation spells out; it stays installed beneath any other
    // language, for the texts that one does not have.
    installFrom(folders, u"pavlex_en"_s);
    QString language;
    if (!installFrom(folders, locale, u"pavlex"_s, &language) || language.startsWith("en"_L1))
        return {};
    // Qt's own texts (the buttons of standard dialogs, the file dialog) in the same language.
    installFrom({QLibraryInfo::path(QLibraryInfo::TranslationsPath)}, locale, u"qtbase"_s, nullptr);
    return language;
}

void uninstall()
{
    for (const auto &translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

} // namespace Translations

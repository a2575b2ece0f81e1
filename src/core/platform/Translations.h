#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The program's texts in the user's language. Both programs call install() once, right after
// creating their application object and before the first text is made.
namespace Translations {

// Where the .qm files are looked for, first to last: the installed folder beside the program
// (<prefix>/share/pavlex/translations for <prefix>/bin/pavlex), then the copies built into
// the program.
QStringList searchFolders();

// Installs the English plural forms, then the translation for the user's language (from
// LANGUAGE, LC_ALL, LC_MESSAGES or LANG) with Qt's own texts for its dialogs. Returns the
// language that was found ("de"), or an empty string when the texts stay English.
QString install();
// The same for a given locale (tests).
QString install(const QLocale &locale);

// Removes what install() added.
void uninstall();

} // namespace Translations

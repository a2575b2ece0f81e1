#pragma once

#include <QString>

// Every folder the program keeps files in, in one place so that all parts agree. The
// folders follow the XDG base directory layout; none of these functions creates anything.
namespace Paths {

// The organisation and application names under which settings and folders are kept.
QString organizationName(); // "Orrindale"
QString applicationName();  // "Pavlex"

// The user's home folder.
QString homeFolder();
// $XDG_CACHE_HOME/Orrindale/Pavlex/work: where encoded files wait for their upload.
QString workFolder();
// $XDG_STATE_HOME/Orrindale/Pavlex/logs: the rolling log files.
QString logsFolder();
// $XDG_STATE_HOME/Orrindale/Pavlex/DiagnosticReports: crash logs of earlier runs.
QString crashLogsFolder();
// $XDG_STATE_HOME/Orrindale/Pavlex: state that must survive a crash (watch-folder ledgers).
QString stateFolder();
// stateFolder()/watch: one ledger per watched folder.
QString watchLedgersFolder();
// stateFolder()/runs: one journal per run that has not finished, for a resume.
QString runJournalsFolder();
// "Pavlex NORV Output" in the home folder: the default output of local encodes.
QString defaultLocalOutputFolder();

// Creates the folder with its parents; true when it exists afterwards.
bool ensureFolder(const QString &path);

} // namespace Paths

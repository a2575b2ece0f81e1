#pragma once

// The application and the command line started as programs of their own, as a user starts
// them, with a home of their own so that nothing of the machine's account is read or changed.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace AppProcess {

// HOME and the XDG folders under home, and an offscreen display.
inline QProcessEnvironment homeEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    environment.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return environment;
}

// The runtime folder of homeEnvironment(), private to the user as the session's is.
inline bool makeRuntimeFolder(const QString &home)
{
    const QString run = home + u"/run"_s;
    return QDir().mkpath(run)
           && QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Waits for the program to end; false, and the program killed, when it did not within the
// timeout.
inline bool waitForEnd(QProcess &process, int timeout = 30000)
{
    QSignalSpy finished(&process, &QProcess::finished);
    if (process.state() != QProcess::NotRunning && !finished.wait(timeout)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}

// The crash logs the program left under home, which the next start would offer to send.
inline QStringList diagnosticReports(const QString &home)
{
    return QDir(home + u"/.local/state/Orrindale/Pavlex/DiagnosticReports"_s)
        .entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace AppProcess

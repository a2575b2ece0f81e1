#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

using namespace Qt::StringLiterals;

// How one run of a tool (ffprobe, ffmpeg) ended, as a value that can cross threads.
struct ToolRun
{
    enum class Outcome {
        Finished,      // ended by itself; its exit status is not looked at
        FailedToStart, // missing, not executable, or refused by the system
        Crashed,       // ended by a signal it did not ask for
        TimedOut,      // took longer than its watchdog allowed and was killed
        Stopped,       // killed because nobody waits for it any more
    };

    Outcome outcome = Outcome::Finished;
    // Standard output, whole.
    QByteArray output;
    // The system's reason when the tool could not be started.
    QString error;
    // The watchdog that stopped it, in milliseconds.
    int timeoutMilliseconds = 0;
    // The exit status of a tool that finished by itself.
    int exitCode = 0;

    bool finished() const { return outcome == Outcome::Finished; }

    // The sentence a user reads when the tool itself let us down ("ffprobe could not be
    // started: …"), naming the tool by its role; empty when it finished or was stopped.
    // `subject` is the file name the tool was working on.
    QString failureMessage(const QString &tool, const QString &subject) const
    {
        switch (outcome) {
        case Outcome::FailedToStart:
            return u"%1 could not be started: %2"_s.arg(tool, error);
        case Outcome::Crashed:
            return u"%1 crashed while reading %2"_s.arg(tool, subject);
        case Outcome::TimedOut:
            return u"%1 did not answer within %2 s while reading %3 and was stopped"_s
                .arg(tool, QString::number(timeoutMilliseconds / 1000.0, 'g', 3), subject);
        case Outcome::Finished:
        case Outcome::Stopped:
            break;
        }
        return {};
    }

    // The sentence for a tool that finished by itself with a failing exit status and
    // without a report.
    static QString exitFailureMessage(const QString &tool, const QString &subject, int exitCode)
    {
        return QCoreApplication::translate("ToolRun", "%1 failed while reading %2 (exit status %3)")
            .arg(tool, subject, QString::number(exitCode));
    }
};

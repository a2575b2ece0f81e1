#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;

// What a pavlex-cli run left behind: its exit status (-1 when it crashed or did not end) and
// what it wrote.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
    // The reason --json gives beside a failed or refused file.
    QString reason(const QString &path) const
    {
        return json().value(u"reasons"_s).toObject().value(path).toString();
    }

    // Waits for the started program to end (killing it after `timeoutMs`) and takes what it
    // wrote.
    static CliRun collect(QProcess &cli, int timeoutMs = 300000)
    {
        CliRun result;
        if (!cli.waitForFinished(timeoutMs)) {
            cli.kill();
            cli.waitForFinished();
            return result;
        }
        result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        result.out = cli.readAllStandardOutput();
        result.err = cli.readAllStandardError();
        return result;
    }
};

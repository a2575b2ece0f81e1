#include "ToolVersion.h"

#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace ToolVersion {

namespace {

constexpr int kTimeoutMs = 5000;
// The version line is short; a program that pours out more is not the one meant.
constexpr qsizetype kMaximumLineBytes = 4096;

} // namespace

QString fromFirstLine(const QByteArray &line)
{
    // "<name> version <version> ...": the version is the word after "version".
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 3 || words.at(1) != "version")
        return {};
    QString version = QString::fromUtf8(words.at(2));
    // Printable text only: it is shown as it is.
    for (const QChar c : std::as_const(version))
        if (!c.isPrint() || c.isSpace())
            return {};
    return version.left(64);
}

QString read(const QString &program)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({u"-version"_s});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(kTimeoutMs))
        return {};
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished(kTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QByteArray output = process.readAllStandardOutput().left(kMaximumLineBytes);
    return fromFirstLine(output.left(output.indexOf('\n')));
}

QFuture<QString> later(const QString &program)
{
    return QtConcurrent::run([program] { return read(program); });
}

} // namespace ToolVersion

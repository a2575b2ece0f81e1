/*
 * Makes test media and looks at the test process from outside: ffmpeg builds the clips from
 * generated sources, paths are put together from a compile-time folder or the executable's own
 * folder, and child processes are read from /proc. The functions share no state, so a test can
 * call them in any order.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace TestSupport {

QString dataPath(const QString &name)
{
    return QStringLiteral(PAVLEX_TEST_DATA_DIR) + u'/' + name;
}

bool makeClip(
    const QString &path, int seconds, const QString &size, Sound sound, const QString &format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString duration = QString::number(seconds);
    const bool audio = sound == Sound::Tone;
    QStringList arguments{u"-v"_s,
                          u"error"_s,
                          u"-f"_s,
                          u"lavfi"_s,
                          u"-i"_s,
                          u"testsrc=size=%1:rate=25:duration=%2"_s.arg(size, duration)};
    // The tone is a second input, so it has to stand before the output options, which begin with
    // -c:v.
    if (audio)
        arguments << u"-f"_s << u"lavfi"_s << u"-i"_s
                  << u"sine=frequency=440:duration=%1"_s.arg(duration);
    arguments << u"-c:v"_s << u"libx264"_s << u"-preset"_s << u"ultrafast"_s << u"-pix_fmt"_s
              << u"yuv420p"_s;
    if (audio)
        arguments << u"-c:a"_s << u"aac"_s << u"-shortest"_s;
    if (!format.isEmpty())
        arguments << u"-f"_s << format;
    arguments << u"-y"_s << path;
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, arguments);
    // waitForFinished() is also false when ffmpeg could not be started, so a missing tool, a
    // timeout and a crash all give false here.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
           && ffmpeg.exitCode() == 0;
}

void failOnFaultWarnings()
{
    QTest::failOnWarning(QRegularExpression(u"Destroyed while process"_s));
}

} // namespace TestSupport

QString TestSupport::galleryFolder()
{
    const QString language = qEnvironmentVariable("PAVLEX_TEST_LANGUAGE");
    const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
    return language.isEmpty() ? folder : folder + u'/' + language;
}

QList<qint64> TestSupport::childProcesses()
{
    QList<qint64> pids;
    const QDir tasks(u"/proc/self/task"_s);
    // The kernel lists children under the thread that started them, so the tasks are all read.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + u"/children"_s));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            // The kernel's list ends with a space, which leaves an empty last piece after the
            // split.
            if (!pid.trimmed().isEmpty())
                pids.append(pid.trimmed().toLongLong());
        }
    }
    return pids;
}

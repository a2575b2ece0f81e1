/*
 * Locates the tests' data and picture folders, makes small video clips by running the ffmpeg found
 * on the PATH, and turns one class of Qt warning into a test failure. The data folder is fixed at
 * build time by a macro, while the gallery folder is worked out at run time from the executable's
 * folder and the environment. The functions share no state, so they can be called in any order.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace TestSupport {

QString dataPath(const QString &name)
{
    return QStringLiteral(PAVLEX_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

bool makeClip(
    const QString &path, int seconds, const QString &size, Sound sound, const QString &format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString duration = QString::number(seconds);
    const bool audio = sound == Sound::Tone;
    // ffmpeg applies options to the next file named, so the order matters: inputs first, then
    // codecs and container, and the output path last.
    QStringList arguments{QStringLiteral("-v"),
                          QStringLiteral("error"),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size, duration)};
    if (audio)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=%1").arg(duration);
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p");
    if (audio)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-shortest");
    if (!format.isEmpty())
        arguments << QStringLiteral("-f") << format;
    arguments << QStringLiteral("-y") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // waitForFinished() is also false when ffmpeg could not start or ran past two minutes. The
    // exit code means something only after a normal exit, hence the order.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
           && ffmpeg.exitCode() == 0;
}

void failOnFaultWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
}

} // namespace TestSupport

QString TestSupport::galleryFolder()
{
    const QString language = qEnvironmentVariable("PAVLEX_TEST_LANGUAGE");
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    return language.isEmpty() ? folder : folder + u'/' + language;
}

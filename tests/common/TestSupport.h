#pragma once

#include <QList>
#include <QString>

using namespace Qt::StringLiterals;

namespace TestSupport {

// Path of a file of the tests' own data folder (tests/data).
QString dataPath(const QString &name);

// A test clip made with ffmpeg from lavfi sources: a test pattern of that size, encoded
// with H.264, and a tone in AAC unless the sound is None. `format` names the container when
// the file name does not say it. Makes the file's folder; false when ffmpeg failed.
enum class Sound { Tone, None };
bool makeClip(const QString &path,
              int seconds = 1,
              const QString &size = u"320x240"_s,
              Sound sound = Sound::Tone,
              const QString &format = QString());

// Fails the current test on warnings that point at a real fault, such as a QProcess
// destroyed while its child was still running. Call it from init().
void failOnFaultWarnings();

// Where the galleries put their pictures: tests/gallery, or tests/gallery/<language> when the
// test runs in another language (PAVLEX_TEST_LANGUAGE, see common/startup/EnglishTexts.cpp).
QString galleryFolder();

// The live children of this process, read from /proc (zombies included until reaped); empty
// where there is no /proc.
QList<qint64> childProcesses();

} // namespace TestSupport

/*
 * Checks how a version is taken from the first line of a program's answer: each row pairs a raw
 * line with the text expected back. An unusable line or a program that cannot be run gives an
 * empty string, not an error.
 */
#include "encoding/ToolVersion.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The version the About box shows, read from the first line of `ffmpeg -version`.
class TestToolVersion final : public QObject
{
    Q_OBJECT

private slots:
    void firstLine_data();
    void firstLine();
    void missingProgram();
};

void TestToolVersion::firstLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("version");
    QTest::newRow("Debian")
        << "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers"_ba
        << u"5.1.6-0+deb12u1"_s;
    QTest::newRow("git build") << "ffmpeg version N-113087-g1f2a3b Copyright"_ba
                               << u"N-113087-g1f2a3b"_s;
    // The carriage return counts as the end of the word and is not part of the version.
    QTest::newRow("carriage return") << "ffmpeg version 6.0\r"_ba << u"6.0"_s;
    QTest::newRow("another answer") << "Usage: ffmpeg [options]"_ba << QString();
    QTest::newRow("no version word") << "ffmpeg version"_ba << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // The escape byte follows 6.0 without a space, so it belongs to the same word, and the whole
    // word is refused rather than cut to 6.0.
    QTest::newRow("control characters") << "ffmpeg version 6.0\x1b[2J"_ba << QString();
}

void TestToolVersion::firstLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, version);
    QCOMPARE(ToolVersion::fromFirstLine(line), version);
}

void TestToolVersion::missingProgram()
{
    QCOMPARE(ToolVersion::read(u"/nonexistent/ffmpeg"_s), QString());
}

QTEST_GUILESS_MAIN(TestToolVersion)
#include "tst_toolversion.moc"

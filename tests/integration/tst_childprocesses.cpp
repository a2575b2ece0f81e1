// Children end with their parent: a program killed with SIGKILL leaves no ffmpeg or ffprobe
// running, and the next start removes what its run left in the work folder.
#include "TestSupport.h"
#include "encoding/Encoder.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/Paths.h"
#include "platform/RunFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Gone, or a zombie waiting for whoever adopted it.
bool hasEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

// The child's part: a hung encode (the tool ignores SIGTERM) and a hung probe, then it
// prints the pids of its children and waits to be killed.
int runChild(const QString &source)
{
    qputenv("FAKEFFMPEG_MODE", "hang-hard");
    qputenv("FAKEFFPROBE_MODE", "hang-hard");
    auto *encoder = new Encoder(qApp);
    encoder->setFFmpegPath(QStringLiteral(PAVLEX_FAKEFFMPEG));
    encoder->setFFprobePath(QStringLiteral(PAVLEX_FAKEFFMPEG));

    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(source));
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(2000);
    detail->setWidthToEncode(320);
    detail->setMinBitrate(u"800k"_s);
    detail->setMaxBitrate(u"1200k"_s);
    detail->setOriginalBitrate(2000000);
    file->setVideoDetail(detail);
    auto probed = std::make_shared<File>();
    probed->setUrl(QUrl::fromLocalFile(source));

    encoder->encodeFiles({file});
    encoder->loadVideoDetailsForFileInBackground(probed);
    // The encoder writes into this run's own folder; a partial file stands in for the
    // output of the killed encode.
    QFile partial(encoder->workFolder() + u"/partial.mp4"_s);
    if (partial.open(QIODevice::WriteOnly))
        partial.write("half an encode");
    partial.close();

    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, encoder] {
        const QList<qint64> pids = TestSupport::childProcesses();
        if (pids.size() < 2)
            return;
        poll->stop();
        QStringList line{encoder->workFolder()};
        for (qint64 pid : pids)
            line << QString::number(pid);
        std::fputs(qPrintable(line.join(u' ') + u'\n'), stdout);
        std::fflush(stdout);
    });
    poll->start(20);
    return QCoreApplication::exec();
}

} // namespace

class TestChildProcesses final : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::failOnFaultWarnings(); }

    void childrenEndWithTheirParentAndTheRunIsCleanedNextTime()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(u"clip.mov"_s);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("source");
        file.close();

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, source});
        QVERIFY(child.waitForStarted(30000));
        QSignalSpy output(&child, &QProcess::readyReadStandardOutput);
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
        const QStringList words = QString::fromUtf8(child.readLine()).trimmed().split(u' ');
        QVERIFY(words.size() >= 3);
        const QString &runFolder = words.first();
        QList<qint64> pids;
        for (qsizetype i = 1; i < words.size(); ++i)
            pids << words.at(i).toLongLong();
        QVERIFY(runFolder.startsWith(Paths::workFolder() + u"/run-"_s));
        QVERIFY(QFileInfo::exists(runFolder + u"/partial.mp4"_s));

        // SIGKILL leaves the child no chance to stop its tools itself.
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        for (qint64 pid : std::as_const(pids))
            QTRY_VERIFY2_WITH_TIMEOUT(hasEnded(pid), qPrintable(QString::number(pid)), 30000);

        // The next start finds the killed run's folder and removes it with its partial file.
        QVERIFY(QFileInfo::exists(runFolder));
        RunFolder next(Paths::workFolder());
        QVERIFY(!next.path().isEmpty());
        QVERIFY(!QFileInfo::exists(runFolder));
        QVERIFY(QFileInfo::exists(next.path()));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]));
    TestChildProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_childprocesses.moc"

// Crash reports end to end: a helper program installs the crash handler and dies of a
// fatal signal, with HOME and the XDG folders in a folder of the test's own; a fresh check
// then finds its crash log and the devserver receives exactly one report per new log.

#include "DevServer.h"
#include "NotificationRecorder.h"
#include "diagnostics/CrashReportCheck.h"
#include "diagnostics/CrashReportSettings.h"
#include "diagnostics/ODCrashReportSender.h"
#include "notifications/Notifications.h"
#include "platform/BuildInfo.h"
#include "server/ServerSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

// Builds up one history on a single devserver, settings file and home folder. crash() runs the
// helper until a signal kills it and finds the one log that appeared, and check() plays a program
// start that may post that log. The slots run in the order they are declared and depend on it: the
// server is never reset, so its reports are expected to grow from 0 to 5, and the reference date
// set by the first slot serves the later ones. A new slot that sends a report shifts the expected
// counts of those after it.
class TestCrashReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstCheckSetsTheReferenceDateAndSendsNothing();
    void segfaultIsReportedOnce();
    void secondCheckSendsNothingAgain();
    void abortIsReportedWithSystemInformation();
    void stackOverflowLeavesACrashLog();
    void failedSubmissionIsSentAtALaterStart();
    void turnedOffReportsSendNothing();
    void oldAndForeignLogsAreNeverSent();
    void simultaneousCrashesLeaveOneWholeLog();
    void cleanupTestCase();

private:
    QString crashFolder() const;
    // Runs the helper until it dies; returns the crash log it left (empty when none).
    QString crash(const QString &how);
    // One start-up check; returns whether a report went out and, if so, whether it was
    // delivered.
    bool check(bool *delivered = nullptr);
    QStringList crashLogs() const;
    static QString fileNameOfReport(const QJsonObject &report);

    DevServer m_server;
    QTemporaryDir m_home;
    // Created in initTestCase(), once the folder is known to be valid. It stays declared after
    // m_home so that it is destroyed first: QSettings writes pending changes in its destructor,
    // and the folder must still exist then.
    std::unique_ptr<QSettings> m_settings;
    NotificationRecorder m_notifications;
    // Both paths are filled by the first test slot and read again by
    // oldAndForeignLogsAreNeverSent(), which therefore cannot run alone.
    QString m_oldLog;
    QString m_foreignLog;
};

void TestCrashReports::initTestCase()
{
#ifndef PAVLEX_CRASHHELPER
    // A skip in initTestCase() skips every test of the class, which is why the other slots don't
    // ask for the helper themselves.
    QSKIP("pavlex-crashhelper was not built");
#endif
    QVERIFY(m_home.isValid());
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // The devserver's certificate is signed by its own CA, so the sender's HTTPS requests need it
    // as trusted. The setting is global to the process, and cleanupTestCase() takes it back.
    ServerSettings::setTrustedCAFile(m_server.caPath());
    m_settings = std::make_unique<QSettings>(m_home.filePath(u"settings.ini"_s),
                                             QSettings::IniFormat);
    CrashReportSettings(m_settings.get())
        .setSubmissionUrl(m_server.baseUrl() + u"/crashreport/submit"_s);
}

void TestCrashReports::cleanupTestCase()
{
    ServerSettings::setTrustedCAFile(QString());
}

QString TestCrashReports::crashFolder() const
{
    // The first part, "state", must match the XDG_STATE_HOME that crash() gives the helper;
    // otherwise the helper writes its logs where neither crashLogs() nor check() looks.
    return m_home.filePath(u"state/Orrindale/Pavlex/DiagnosticReports"_s);
}

QStringList TestCrashReports::crashLogs() const
{
    QStringList logs;
    // Subfolders are searched too, so a log written to an unexpected place below the folder still
    // counts in crash(). A missing folder gives an empty list, as before the first start.
    QDirIterator it(crashFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        logs << it.next();
    logs.sort();
    return logs;
}

QString TestCrashReports::crash(const QString &how)
{
#ifdef PAVLEX_CRASHHELPER
    // The new log is found by comparing the folder before and after the run, so logs left by
    // earlier tests don't matter.
    const QStringList before = crashLogs();
    QProcess helper;
    // Only the child gets these folders. The test process keeps its own environment, so check()
    // has to name the folder explicitly.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, m_home.path());
    environment.insert(u"XDG_STATE_HOME"_s, m_home.filePath(u"state"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    // No core file from a helper that is meant to die.
    environment.insert(u"ASAN_OPTIONS"_s, u"handle_segv=0:handle_abort=0:disable_coredump=1"_s);
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed: no
    // allocation, no logging, no Qt.
    helper.setChildProcessModifier([] {
        struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    QSignalSpy finished(&helper, &QProcess::finished);
    helper.start(QStringLiteral(PAVLEX_CRASHHELPER), {how});
    // A helper that cannot be started never emits finished, so this also ends the wait for one,
    // after the full minute. When it gives up on a helper still running, the QProcess destructor
    // kills it.
    if (!finished.wait(60000))
        return {};
    // The handler has to let the signal end the process. A helper that writes its log and then
    // exits normally counts as a failure here.
    if (helper.exitStatus() != QProcess::CrashExit) {
        qWarning() << "the helper did not crash:" << helper.exitCode();
        return {};
    }
    QStringList after = crashLogs();
    for (const QString &log : before)
        after.removeAll(log);
    // Two or more new logs give an empty string just as none does, so a caller's isEmpty() check
    // demands exactly one.
    return after.size() == 1 ? after.first() : QString();
#else
    Q_UNUSED(how)
    return {};
#endif
}

bool TestCrashReports::check(bool *delivered)
{
    CrashReportCheck::Options options;
    options.folder = crashFolder();
    options.settings = m_settings.get();
    ODCrashReportSender *sender = CrashReportCheck::start(this, options);
    // No sender means there was nothing to send or sending is turned off. This is the only way to
    // get false; a report that fails still returns true.
    if (!sender)
        return false;
    QPointer<ODCrashReportSender> guard(sender);
    QSignalSpy finished(sender, &ODCrashReportSender::finished);
    if (!finished.wait(30000)) {
        qWarning() << "the report did not finish";
        // A report did start, so the result is true, but delivered keeps the caller's value.
        // Callers therefore preset it to the opposite of what they expect.
        return true;
    }
    if (delivered)
        *delivered = finished.first().first().toBool();
    // The check lets go of its sender once it has finished.
    if (!QTest::qWaitFor([&guard] { return guard.isNull(); }, 5000))
        qWarning() << "the sender was not deleted";
    return true;
}

QString TestCrashReports::fileNameOfReport(const QJsonObject &report)
{
    // Anything but exactly one attached file gives an empty name, which then fails the comparison
    // with the log's name.
    const QJsonArray files = report.value(u"files"_s).toArray();
    if (files.size() != 1)
        return {};
    return QFileInfo(files.first().toObject().value(u"path"_s).toString()).fileName();
}

void TestCrashReports::firstCheckSetsTheReferenceDateAndSendsNothing()
{
    // A log from before the first start, and a log that is not ours.
    m_oldLog = crashFolder() + u"/Pavlex_2020-01-01-000000_box.crash"_s;
    m_foreignLog = crashFolder() + u"/Other_2026-12-21-120000_box.crash"_s;
    QVERIFY(QDir().mkpath(crashFolder()));
    for (const QString &path : {m_oldLog, m_foreignLog}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not for sending\n");
    }
    {
        // The age is set through a second handle, after the writing one has closed. Data still
        // buffered there would be written at close and stamp the file with the current time again.
        QFile old(m_oldLog);
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                QFileDevice::FileModificationTime));
    }

    QVERIFY(!CrashReportSettings(m_settings.get()).referenceDate().isValid());
    // The first check finds no reference date, so it stores the current time and sends nothing,
    // even though two logs are already in the folder.
    QVERIFY(!check());
    const QDateTime reference = CrashReportSettings(m_settings.get()).referenceDate();
    QVERIFY(reference.isValid());
    QVERIFY(qAbs(reference.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(m_server.crashReports().isEmpty());
}

void TestCrashReports::segfaultIsReportedOnce()
{
    // The file system stamps a file with a clock that may lag the one the reference date was
    // read from by a few milliseconds, so a log written right after the first start could tie
    // with it. The logs of these tests are meant to be newer: the reference goes a second back.
    CrashReportSettings settings(m_settings.get());
    // For example, a reference of 12:00:05.200 becomes 12:00:04.200, and a log stamped
    // 12:00:05.198 is now newer than it. The later tests keep using the moved date.
    settings.setReferenceDate(settings.referenceDate().addSecs(-1));

    const QString log = crash(u"segv"_s);
    QVERIFY2(!log.isEmpty(), "no crash log was written");
    QVERIFY2(QRegularExpression(u"^Pavlex_\\d{4}-\\d{2}-\\d{2}-\\d{6}_[A-Za-z0-9-]+\\.crash$"_s)
                 .match(QFileInfo(log).fileName())
                 .hasMatch(),
             qPrintable(log));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("Signal:         11 SIGSEGV"), text.constData());
    QVERIFY(text.contains(QByteArray("Version:        " + BuildInfo::shortVersion().toUtf8())));
    QVERIFY(text.contains("Identifier:     com.orrindale.Pavlex"));
    QVERIFY(text.contains("Fault address:  0x0"));
    QVERIFY(text.contains("Backtrace:\n"));
    // backtrace_symbols_fd writes one line per frame, naming the binary.
    QVERIFY2(text.count("pavlex-crashhelper") >= 2, text.constData());

    const int notificationsBefore = m_notifications.count(kODCrashReportSenderFinished);
    bool delivered = false;
    QVERIFY(check(&delivered));
    QVERIFY(delivered);
    QCOMPARE(m_notifications.count(kODCrashReportSenderFinished), notificationsBefore + 1);

    const QList<QJsonObject> reports = m_server.crashReports();
    QCOMPARE(reports.size(), 1);
    const QJsonObject &report = reports.first();
    QVERIFY(report.value(u"complete"_s).toBool());
    QCOMPARE(report.value(u"userAgent"_s).toString(), ODCrashReportSender::userAgent());
    QCOMPARE(report.value(u"contentType"_s).toString(),
             u"multipart/form-data; boundary=7d3f0b9e2a6c48d1b5e8f4a09c1d6e27"_s);
    const QJsonObject fields = report.value(u"fields"_s).toObject();
    // QJsonObject returns its keys sorted, so this list must stay alphabetical. It is compared
    // whole: any extra field, such as one about the machine, fails the test while system
    // information is off.
    QCOMPARE(fields.keys(),
             QStringList({u"applicationIdentifier"_s,
                          u"applicationName"_s,
                          u"applicationShortVersion"_s,
                          u"applicationVersion"_s,
                          u"date"_s,
                          u"systemInformationIncluded"_s}));
    QCOMPARE(fields.value(u"systemInformationIncluded"_s).toString(), u"0"_s);
    QCOMPARE(fields.value(u"applicationName"_s).toString(), u"Pavlex"_s);
    QCOMPARE(fields.value(u"applicationIdentifier"_s).toString(), u"com.orrindale.Pavlex"_s);
    QCOMPARE(fields.value(u"applicationShortVersion"_s).toString(), BuildInfo::shortVersion());
    QCOMPARE(fields.value(u"applicationVersion"_s).toString(), BuildInfo::buildNumber());
    // "Dec 21, 2026, 3:04:05 PM": the medium styles of en_US.
    QVERIFY2(QRegularExpression(
                 u"^[A-Z][a-z]{2} \\d{1,2}, \\d{4}, \\d{1,2}:\\d{2}:\\d{2}\\s[AP]M$"_s)
                 .match(fields.value(u"date"_s).toString())
                 .hasMatch(),
             qPrintable(fields.value(u"date"_s).toString()));

    const QJsonObject part = report.value(u"files"_s).toArray().first().toObject();
    QCOMPARE(part.value(u"field"_s).toString(), u"crashLog"_s);
    QCOMPARE(fileNameOfReport(report), QFileInfo(log).fileName());
    QFile received(m_server.pathInData(part.value(u"path"_s).toString()));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), text);

    // The request said how long it was.
    bool lengthSeen = false;
    const QJsonArray requests = m_server.requests();
    for (const QJsonValue &request : requests) {
        const QJsonObject entry = request.toObject();
        if (entry.value(u"path"_s).toString() != u"/crashreport/submit"_s)
            continue;
        const QString length = entry.value(u"headers"_s)
                                   .toObject()
                                   .value(u"Content-Length"_s)
                                   .toString();
        // The body holds the form fields and part headers besides the log, so it must be longer
        // than the file. A missing header reads as 0 and fails as well.
        QVERIFY2(length.toLongLong() > received.size(), qPrintable(length));
        lengthSeen = true;
    }
    // Without this, a request list with no matching entry would pass the loop unchecked.
    QVERIFY(lengthSeen);
}

void TestCrashReports::secondCheckSendsNothingAgain()
{
    const QDateTime reference = CrashReportSettings(m_settings.get()).referenceDate();
    // The reference date stays put, so the log already reported is still newer than it. The date
    // alone cannot hold it back; the check must also know what was sent.
    QVERIFY(!check());
    QVERIFY(!check());
    QCOMPARE(m_server.crashReports().size(), 1);
    // Sending does not move the reference date.
    QCOMPARE(CrashReportSettings(m_settings.get()).referenceDate(), reference);
}

void TestCrashReports::abortIsReportedWithSystemInformation()
{
    CrashReportSettings(m_settings.get()).setIncludeSystemInformation(true);
    const QString log = crash(u"abort"_s);
    QVERIFY2(!log.isEmpty(), "no crash log was written");
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("SIGABRT"));

    // Delivery is not asked for here; the server's count going from 1 to 2 shows it.
    QVERIFY(check());
    const QList<QJsonObject> reports = m_server.crashReports();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(fileNameOfReport(reports.last()), QFileInfo(log).fileName());
    const QJsonObject fields = reports.last().value(u"fields"_s).toObject();
    QCOMPARE(fields.value(u"systemInformationIncluded"_s).toString(), u"1"_s);
    for (const char *name : {"machine", "physicalMemory", "logicalCPUs", "systemBuildVersion"})
        QVERIFY2(!fields.value(QLatin1StringView(name)).toString().isEmpty(), name);
    // Text that is not a number converts to 0, so this checks the format as well as the value.
    QVERIFY(fields.value(u"physicalMemory"_s).toString().toLongLong() > 0);
    QVERIFY(!fields.contains(u"busFrequency"_s));
    // The settings are shared by all slots, so the default is restored for those that follow.
    CrashReportSettings(m_settings.get()).setIncludeSystemInformation(false);

    QVERIFY(!check());
    QCOMPARE(m_server.crashReports().size(), 2);
}

void TestCrashReports::stackOverflowLeavesACrashLog()
{
    // With the thread's stack used up, a signal handler can only run on an alternate stack. A log
    // here shows that the handler has one.
    const QString log = crash(u"overflow"_s);
    QVERIFY2(!log.isEmpty(), "no crash log was written for a stack overflow");
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("SIGSEGV") && text.contains("Backtrace:"), text.constData());
    // Sent at the next start like any other.
    QVERIFY(check());
    QCOMPARE(m_server.crashReports().size(), 3);
    QCOMPARE(fileNameOfReport(m_server.crashReports().last()), QFileInfo(log).fileName());
}

void TestCrashReports::failedSubmissionIsSentAtALaterStart()
{
    const QString log = crash(u"fpe"_s);
    QVERIFY(!log.isEmpty());

    // Nobody listens on the address: the report fails quietly and posts nothing.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The system picked a free port. It has to be read before close(), after which serverPort()
    // returns 0.
    const quint16 port = closed.serverPort();
    closed.close();
    CrashReportSettings(m_settings.get())
        .setSubmissionUrl(u"https://127.0.0.1:%1/crashreport/submit"_s.arg(port));
    const int notificationsBefore = m_notifications.count(kODCrashReportSenderFinished);
    // Starts as true so that a check that times out, leaving it untouched, fails below instead of
    // passing as a failed delivery.
    bool delivered = true;
    QVERIFY(check(&delivered));
    QVERIFY(!delivered);
    // The notification stands for a delivered report only, so a failed one must not raise the
    // count.
    QCOMPARE(m_notifications.count(kODCrashReportSenderFinished), notificationsBefore);
    QCOMPARE(m_server.crashReports().size(), 3);

    // A later start finds the same log again.
    CrashReportSettings(m_settings.get())
        .setSubmissionUrl(m_server.baseUrl() + u"/crashreport/submit"_s);
    QVERIFY(check(&delivered));
    QVERIFY(delivered);
    QCOMPARE(m_server.crashReports().size(), 4);
    QCOMPARE(fileNameOfReport(m_server.crashReports().last()), QFileInfo(log).fileName());
    // Only the successful delivery marks the log as sent; the failed attempt before it did not.
    QVERIFY(!check());
}

void TestCrashReports::turnedOffReportsSendNothing()
{
    const QString log = crash(u"segv"_s);
    QVERIFY(!log.isEmpty());
    CrashReportSettings(m_settings.get()).setSubmissionUrl(QString());
    // No sender may start without an address, and the log must not be marked as handled either,
    // since the check further down has to send it.
    QVERIFY(!check());
    QCOMPARE(m_server.crashReports().size(), 4);
    // Turned on again, the log goes out after all.
    CrashReportSettings(m_settings.get())
        .setSubmissionUrl(m_server.baseUrl() + u"/crashreport/submit"_s);
    QVERIFY(check());
    QCOMPARE(m_server.crashReports().size(), 5);
}

void TestCrashReports::oldAndForeignLogsAreNeverSent()
{
    // If the files were gone, their absence from the reports would prove nothing.
    QVERIFY(QFileInfo::exists(m_oldLog));
    QVERIFY(QFileInfo::exists(m_foreignLog));
    QVERIFY(!check());
    const QList<QJsonObject> reports = m_server.crashReports();
    for (const QJsonObject &report : reports) {
        const QString name = fileNameOfReport(report);
        QVERIFY2(name != QFileInfo(m_oldLog).fileName(), qPrintable(name));
        QVERIFY2(name != QFileInfo(m_foreignLog).fileName(), qPrintable(name));
    }
}

void TestCrashReports::simultaneousCrashesLeaveOneWholeLog()
{
    // Eight threads fault at the same moment. The first one writes the log; the others
    // must not end the process before it is complete. Several rounds, because which thread
    // wins is up to the scheduler.
    for (int round = 0; round < 5; ++round) {
        // Each round compares the folder afresh, so the logs of earlier rounds may pile up. An
        // empty result covers both a missing log and a second one written by another thread.
        const QString log = crash(u"threads"_s);
        QVERIFY2(!log.isEmpty(), "not exactly one crash log was written");
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("Signal:         11 SIGSEGV"), text.constData());
        QVERIFY2(text.contains("Backtrace:\n"), text.constData());
        // A frame line has the binary's name followed by a parenthesis. Finding one shows that
        // writing went on past the "Backtrace:" heading and was not cut off there.
        QVERIFY2(text.contains("pavlex-crashhelper("), text.constData());
    }
}

QTEST_GUILESS_MAIN(TestCrashReports)
#include "tst_crashreports.moc"

// The pure parts of crash reporting: the multipart form, the medium date, the machine
// description read from a fake /proc and /sys, the crash log finder and the log's name.

#include "diagnostics/CrashHandler.h"
#include "diagnostics/CrashReportCheck.h"
#include "diagnostics/CrashReportForm.h"
#include "platform/SystemInformation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The file-based cases build their input in a temporary folder of their own, so they depend
// neither on the machine they run on nor on each other.
class TestCrashReportForm : public QObject
{
    Q_OBJECT

private slots:
    void bodyLayout();
    void boundaryIsFixedHex();
    void partsWithoutSystemInformation();
    void partsWithSystemInformation();
    void identityLeavesOutEmptyFields();
    void mediumDateTime_data();
    void mediumDateTime();
    void systemInformationFromFakeTree();
    void systemInformationArm();
    void systemInformationMissingSources();
    void cpuLists_data();
    void cpuLists();
    void finderRules();
    void finderWalksDepthFirstInNameOrder();
    void finderSkipsSentLogs();
    void crashLogFileName_data();
    void crashLogFileName();

private:
    // Creates missing parent folders, so a test can name a deep path such as sys/class/dmi/id
    // directly. The file is closed when the function returns, so its bytes are on disk before the
    // code under test reads them.
    static void writeFile(const QString &path, const QByteArray &bytes);
    static void setModified(const QString &path, const QDateTime &time);
};

void TestCrashReportForm::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

void TestCrashReportForm::setModified(const QString &path, const QDateTime &time)
{
    // Setting a file time needs an open file. ReadWrite keeps the content, while WriteOnly alone
    // would truncate it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Compares the whole body byte for byte, since a receiver finds the parts by their exact line ends
// and boundaries.
void TestCrashReportForm::bodyLayout()
{
    // A part with a file name is sent as application/octet-stream with a filename attribute; one
    // without is sent as UTF-8 text.
    const QList<CrashReportForm::Part> parts{
        {u"systemInformationIncluded"_s, "0", {}},
        {u"crashLog"_s, "line 1\nline 2\n", u"Pavlex_2026-12-21-120000_box.crash"_s},
        {u"date"_s, "Dec 21, 2026", {}},
    };
    // Header lines end in CRLF, but values are copied unchanged: the log keeps its bare line
    // feeds, and its own last one stands before the CRLF that belongs to the next boundary. The
    // closing boundary has two more dashes.
    const QByteArray expected
        = "--b0\r\n"
          "Content-Disposition: form-data; name=\"systemInformationIncluded\"\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n"
          "\r\n"
          "0\r\n"
          "--b0\r\n"
          "Content-Disposition: form-data; name=\"crashLog\"; "
          "filename=\"Pavlex_2026-12-21-120000_box.crash\"\r\n"
          "Content-Type: application/octet-stream\r\n"
          "\r\n"
          "line 1\nline 2\n\r\n"
          "--b0\r\n"
          "Content-Disposition: form-data; name=\"date\"\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n"
          "\r\n"
          "Dec 21, 2026\r\n"
          "--b0--\r\n";
    QCOMPARE(CrashReportForm::body(parts, "b0"), expected);
    QCOMPARE(CrashReportForm::contentType("b0"), QByteArray("multipart/form-data; boundary=b0"));

    // A file name cannot end its header early.
    const QByteArray odd = CrashReportForm::body({{u"crashLog"_s, "x", u"a\"b\r\nc.crash"_s}}, "b0");
    // The quote, the carriage return and the line feed each become one underscore, which is why
    // two stand between b and c.
    QVERIFY(odd.contains("filename=\"a_b__c.crash\"\r\n"));
}

// The boundary is a constant, so contentType without an argument must announce the same value that
// separates the parts. Its form is held to 32 lower-case hexadecimal digits.
void TestCrashReportForm::boundaryIsFixedHex()
{
    const QByteArray boundary(CrashReportForm::kBoundary);
    QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(QString::fromLatin1(boundary)).hasMatch());
    QCOMPARE(CrashReportForm::contentType(), "multipart/form-data; boundary=" + boundary);
}

void TestCrashReportForm::partsWithoutSystemInformation()
{
    // The order is name, identifier, version, short version: "7" must arrive as applicationVersion
    // and "1.2.3" as applicationShortVersion.
    const CrashReportForm::Identity identity{u"Pavlex"_s,
                                             u"com.orrindale.Pavlex"_s,
                                             u"7"_s,
                                             u"1.2.3"_s};
    // A machine field is passed although the flag is false, to show that the flag alone decides:
    // the field must not appear among the parts.
    const auto parts = CrashReportForm::reportParts(u"Pavlex_x.crash"_s,
                                                    "log",
                                                    false,
                                                    {{u"machine"_s, u"x86_64"_s}},
                                                    identity,
                                                    u"Dec 21, 2026, 1:02:03 PM"_s);
    QStringList names;
    for (const auto &part : parts)
        names << part.name;
    // The order of the parts is checked too, and the index lookups below rely on it.
    QCOMPARE(names,
             QStringList({u"systemInformationIncluded"_s,
                          u"crashLog"_s,
                          u"applicationName"_s,
                          u"applicationIdentifier"_s,
                          u"applicationVersion"_s,
                          u"applicationShortVersion"_s,
                          u"date"_s}));
    QCOMPARE(parts.at(0).value, QByteArray("0"));
    QCOMPARE(parts.at(1).fileName, u"Pavlex_x.crash"_s);
    QCOMPARE(parts.at(1).value, QByteArray("log"));
    QCOMPARE(parts.at(4).value, QByteArray("7"));
    QCOMPARE(parts.at(5).value, QByteArray("1.2.3"));
}

// With the flag set, the system fields go between the flag and the log in the order given. Two
// fields move the later parts by two, so the application identifier is at index 5 here, not 3.
void TestCrashReportForm::partsWithSystemInformation()
{
    const auto parts = CrashReportForm::reportParts(u"Pavlex_x.crash"_s,
                                                    "log",
                                                    true,
                                                    {{u"machine"_s, u"x86_64"_s},
                                                     {u"numberOfCPUs"_s, u"8"_s}},
                                                    CrashReportForm::applicationIdentity(),
                                                    u"now"_s);
    QCOMPARE(parts.at(0).value, QByteArray("1"));
    QCOMPARE(parts.at(1).name, u"machine"_s);
    QCOMPARE(parts.at(1).value, QByteArray("x86_64"));
    QCOMPARE(parts.at(2).name, u"numberOfCPUs"_s);
    QCOMPARE(parts.at(3).name, u"crashLog"_s);
    QCOMPARE(parts.at(5).value, QByteArray("com.orrindale.Pavlex"));
}

void TestCrashReportForm::identityLeavesOutEmptyFields()
{
    // An empty identity field leaves out its part altogether instead of sending one with an empty
    // value.
    const auto parts = CrashReportForm::reportParts(u"Pavlex_x.crash"_s,
                                                    "log",
                                                    false,
                                                    {},
                                                    {u"Pavlex"_s, {}, {}, u"1.0.0"_s},
                                                    u"now"_s);
    QStringList names;
    for (const auto &part : parts)
        names << part.name;
    QVERIFY(!names.contains(u"applicationIdentifier"_s));
    QVERIFY(!names.contains(u"applicationVersion"_s));
    QVERIFY(names.contains(u"applicationShortVersion"_s));
}

void TestCrashReportForm::mediumDateTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US") << u"en_US"_s << u"Dec 21, 2026, 3:04:05 PM"_s;
    QTest::newRow("en_GB") << u"en_GB"_s << u"21 Dec 2026, 15:04:05"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << u"21. Dez. 2026, 15:04:05"_s;
}

void TestCrashReportForm::mediumDateTime()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The time is local and is formatted as local time, so the expected text does not depend on
    // the time zone of the machine.
    const QDateTime time(QDate(2026, 12, 21), QTime(15, 4, 5));
    QString text = CrashReportForm::mediumDateTime(time, QLocale(locale));
    // CLDR puts a narrow no-break space before "PM"; what matters here is the layout.
    text.replace(QChar(0x202f), u' ');
    QCOMPARE(text, expected);
}

void TestCrashReportForm::systemInformationFromFakeTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The kernel gives the memory in units of 1024 bytes: 16318456 * 1024 = 16710098944, which no
    // longer fits into 32 bits.
    writeFile(dir.filePath(u"proc/meminfo"_s), "MemTotal:       16318456 kB\nMemFree: 1 kB\n");
    QByteArray cpuInfo;
    // Four processors share one physical id, and i / 2 gives them the core ids 0, 0, 1, 1. That
    // makes two distinct cores, hence physicalCPUs 2 next to numberOfCPUs 4.
    for (int i = 0; i < 4; ++i) {
        cpuInfo += "processor\t: " + QByteArray::number(i)
                   + "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
                     "stepping\t: 10\ncpu MHz\t\t: 2400.123\nphysical id\t: 0\ncore id\t\t: "
                   + QByteArray::number(i / 2) + "\n\n";
    }
    writeFile(dir.filePath(u"proc/cpuinfo"_s), cpuInfo);
    writeFile(dir.filePath(u"sys/class/dmi/id/product_name"_s), "ThinkPad X1 Carbon\n");
    writeFile(dir.filePath(u"sys/devices/system/cpu/present"_s), "0-3\n");
    // One CPU is offline: logicalCPUs must be 3 from this list although cpuinfo describes four
    // processors.
    writeFile(dir.filePath(u"sys/devices/system/cpu/online"_s), "0-2\n");
    // The version shown is PRETTY_NAME without its quotes, even though NAME comes first in the
    // file.
    writeFile(dir.filePath(u"etc/os-release"_s),
              "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
              "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");

    // The roots send all file reads into the temporary tree, while machine and release are handed
    // over as text and come back unchanged.
    SystemInformation::Sources sources;
    sources.procRoot = dir.filePath(u"proc"_s);
    sources.sysRoot = dir.filePath(u"sys"_s);
    sources.osReleaseFiles = {dir.filePath(u"etc/os-release"_s)};
    sources.machine = u"x86_64"_s;
    sources.release = u"6.1.0-13-amd64"_s;
    const auto fields = SystemInformation::reportFields(sources);

    // A list, not a map, because the order of the fields counts as well. The frequency is in
    // hertz: 2400.123 MHz becomes 2400123000.
    const QList<QPair<QString, QString>> expected{
        {u"machine"_s, u"x86_64"_s},
        {u"model"_s, u"ThinkPad X1 Carbon"_s},
        {u"physicalMemory"_s, u"16710098944"_s},
        {u"CPUFrequency"_s, u"2400123000"_s},
        {u"CPUFamily"_s, u"6"_s},
        {u"CPUType"_s, u"158"_s},
        {u"CPUSubtype"_s, u"10"_s},
        {u"numberOfCPUs"_s, u"4"_s},
        {u"physicalCPUs"_s, u"2"_s},
        {u"logicalCPUs"_s, u"3"_s},
        {u"systemVersion"_s, u"Debian GNU/Linux 12 (bookworm)"_s},
        {u"systemBuildVersion"_s, u"6.1.0-13-amd64"_s},
    };
    QCOMPARE(fields, expected);

    // The frequency the kernel reports for the CPU is preferred over cpuinfo's current one.
    writeFile(dir.filePath(u"sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"_s), "4200000\n");
    const auto again = SystemInformation::reportFields(sources);
    QCOMPARE(again.at(3), (QPair<QString, QString>(u"CPUFrequency"_s, u"4200000000"_s)));
}

// An ARM cpuinfo has other keys than an x86 one: the architecture fills CPUFamily, the part
// CPUType and the variant CPUSubtype.
void TestCrashReportForm::systemInformationArm()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"proc/cpuinfo"_s),
              "processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\n"
              "CPU architecture: 8\nCPU variant\t: 0x0\nCPU part\t: 0xd08\n\n"
              "Hardware\t: BCM2835\n");
    // Device tree strings end in a NUL byte. The length 23 counts the 22 characters and that byte,
    // which the constructor would drop without a length; the model read back must not contain it.
    writeFile(dir.filePath(u"proc/device-tree/model"_s), QByteArray("Raspberry Pi 4 Model B\0", 23));
    SystemInformation::Sources sources;
    sources.procRoot = dir.filePath(u"proc"_s);
    sources.sysRoot = dir.filePath(u"sys"_s);
    sources.osReleaseFiles = {};
    sources.machine = u"aarch64"_s;
    sources.release = u"6.1.0"_s;
    const auto fields = SystemInformation::reportFields(sources);
    QHash<QString, QString> map;
    for (const auto &field : fields)
        map.insert(field.first, field.second);
    QCOMPARE(map.value(u"model"_s), u"Raspberry Pi 4 Model B"_s);
    QCOMPARE(map.value(u"CPUFamily"_s), u"8"_s);
    // Hexadecimal values are reported in decimal: 0xd08 = 13 * 256 + 8 = 3336.
    QCOMPARE(map.value(u"CPUType"_s), u"3336"_s);
    QCOMPARE(map.value(u"CPUSubtype"_s), u"0"_s);
    // Without an online list the processor entries of cpuinfo are counted. The separate block with
    // only a Hardware line must not count as a second CPU.
    QCOMPARE(map.value(u"logicalCPUs"_s), u"1"_s);
    // No core ids and no os-release file were given, so these fields are missing rather than zero
    // or empty.
    QVERIFY(!map.contains(u"physicalCPUs"_s));
    QVERIFY(!map.contains(u"systemVersion"_s));
}

// When no file can be read, only the two values passed in as text remain; no field is filled with
// a placeholder.
void TestCrashReportForm::systemInformationMissingSources()
{
    QTemporaryDir dir;
    SystemInformation::Sources sources;
    sources.procRoot = dir.filePath(u"none"_s);
    sources.sysRoot = dir.filePath(u"none"_s);
    sources.osReleaseFiles = {dir.filePath(u"none"_s)};
    sources.machine = u"x86_64"_s;
    sources.release = u"6.1.0"_s;
    const auto fields = SystemInformation::reportFields(sources);
    QCOMPARE(fields,
             (QList<QPair<QString, QString>>{{u"machine"_s, u"x86_64"_s},
                                             {u"systemBuildVersion"_s, u"6.1.0"_s}}));
}

void TestCrashReportForm::cpuLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("range") << u"0-3"_s << 4;
    QTest::newRow("single") << u"0"_s << 1;
    // 0-3 gives four, 8 gives one and 10-11 gives two, together 7. The line end is there because
    // the kernel's files have one.
    QTest::newRow("mixed") << u"0-3,8,10-11\n"_s << 7;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("garbage") << u"a-b"_s << 0;
    // A plain last - first + 1 would give -1 here; a reversed range counts as nothing.
    QTest::newRow("backwards") << u"3-1"_s << 0;
}

void TestCrashReportForm::cpuLists()
{
    QFETCH(QString, list);
    QFETCH(int, count);
    QCOMPARE(SystemInformation::countInCpuList(list), count);
}

void TestCrashReportForm::finderRules()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An hour back, so that a file written during the test is later than the reference without its
    // time being set.
    const QDateTime reference = QDateTime::currentDateTime().addSecs(-3600);
    const QString old = dir.filePath(u"Pavlex_2026-01-01-000000_box.crash"_s);
    const QString other = dir.filePath(u"Other_2026-12-21-120000_box.crash"_s);
    const QString newer = dir.filePath(u"Pavlex_2026-12-21-120000_box.crash"_s);
    writeFile(old, "old");
    setModified(old, reference.addSecs(-60));
    // This log is new enough, so only the application name at its start can rule it out.
    writeFile(other, "other");

    // Nothing of ours that is newer: nothing.
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference), QString());
    writeFile(newer, "new");
    // The modification time decides, not the date in the name: the same file is found here and no
    // longer found once its time is moved to the reference.
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference), newer);
    // Exactly at the reference date is not later than it.
    setModified(newer, reference);
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference), QString());
    // A link is never followed, whatever its name.
    QVERIFY(QFile::link(other, dir.filePath(u"Pavlex_link.crash"_s)));
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference), QString());
    // No folder at all.
    QCOMPARE(CrashReportCheck::findCrashLog(dir.filePath(u"missing"_s), u"Pavlex"_s, reference),
             QString());
}

void TestCrashReportForm::finderWalksDepthFirstInNameOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime reference = QDateTime::currentDateTime().addSecs(-3600);
    // The files are created in an order different from the expected one, so creation order cannot
    // give the right answer by chance.
    writeFile(dir.filePath(u"b/Pavlex_b.crash"_s), "b");
    writeFile(dir.filePath(u"a/deeper/Pavlex_a.crash"_s), "a");
    writeFile(dir.filePath(u"Pavlex_c.crash"_s), "c");
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference),
             dir.filePath(u"Pavlex_c.crash"_s));
    QFile::remove(dir.filePath(u"Pavlex_c.crash"_s));
    // The log under a is two levels down and the one under b only one, yet a is searched to its
    // end before b is entered.
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference),
             dir.filePath(u"a/deeper/Pavlex_a.crash"_s));
}

void TestCrashReportForm::finderSkipsSentLogs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime reference = QDateTime::currentDateTime().addSecs(-3600);
    const QString first = dir.filePath(u"Pavlex_1.crash"_s);
    const QString second = dir.filePath(u"Pavlex_2.crash"_s);
    writeFile(first, "1");
    writeFile(second, "2");
    // The key is made from the file name and, as the last check shows, its modification time. It
    // has to be taken before the time is changed below.
    const QString key = CrashReportCheck::sentKey(dir.path(), first);
    QVERIFY(key.startsWith(u"Pavlex_1.crash@"_s));
    // Without the key the first log would win by name order, so getting the second one shows that
    // it was skipped.
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference, {key}), second);
    // A new log under a delivered log's name is a new log.
    setModified(first, QDateTime::currentDateTime().addSecs(-10));
    QCOMPARE(CrashReportCheck::findCrashLog(dir.path(), u"Pavlex"_s, reference, {key}), first);
}

void TestCrashReportForm::crashLogFileName_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("epoch") << qint64(0) << u"Pavlex_1970-01-01-000000_box.crash"_s;
    // 951782400 is midnight UTC on 29 February 2000, and 3723 seconds add 1 h 2 min 3 s, written
    // as 010203. The year is a leap year because 400 divides it.
    QTest::newRow("leap day") << qint64(951782400 + 3723)
                              << u"Pavlex_2000-02-29-010203_box.crash"_s;
    // The time is built in UTC because the name is written in UTC. In local time the last second
    // of the year could fall on another date.
    QTest::newRow("new year") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC)
                                     .toSecsSinceEpoch()
                              << u"Pavlex_2026-12-31-235959_box.crash"_s;
}

void TestCrashReportForm::crashLogFileName()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    // The host part is passed in, so the result does not depend on the name of the machine.
    QCOMPARE(CrashHandler::crashLogFileName(seconds, u"box"_s), expected);
}

QTEST_GUILESS_MAIN(TestCrashReportForm)
#include "tst_crashreportform.moc"

/*
 * Collects hardware and system facts from small kernel text files and returns them as name and
 * value pairs. The helpers turn raw text into values and answer with an empty string, or 0 for a
 * count, when something is missing or malformed. reportFields() relies on that: it gathers
 * everything first, trying a second source for some facts, and then drops the empty values while
 * building the list.
 */
#include "platform/SystemInformation.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/utsname.h>

namespace {

// A file that cannot be opened gives the same empty string as an empty file, so callers test just
// for emptiness.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Device-tree strings end in NUL.
    QByteArray bytes = file.read(64 * 1024);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes).trimmed();
}

// The "key : value" lines of /proc/cpuinfo, one map per processor block.
QList<QHash<QString, QString>> cpuInfoBlocks(const QString &text)
{
    QList<QHash<QString, QString>> blocks;
    QHash<QString, QString> current;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (line.trimmed().isEmpty()) {
            // Several blank lines in a row do not produce empty blocks.
            if (!current.isEmpty())
                blocks.append(current);
            current.clear();
            continue;
        }
        if (colon < 0)
            continue;
        // Split at the first colon, so further colons stay in the value; a key repeated within a
        // block keeps its last value.
        current.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // readText() trims the closing blank line, so the last block ends with the text; without this
    // step the last processor would be lost.
    if (!current.isEmpty())
        blocks.append(current);
    return blocks;
}

// Decimal text of a number that the kernel gives in decimal or as 0x hex; empty otherwise.
QString decimalText(const QString &value)
{
    // "0xd0c" becomes "3340" and "8" stays "8". A word, or the empty value of an absent key, fails
    // to parse and gives an empty string.
    bool ok = false;
    const qulonglong number = value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                  ? value.mid(2).toULongLong(&ok, 16)
                                  : value.toULongLong(&ok, 10);
    return ok ? QString::number(number) : QString();
}

QString osReleaseValue(const QString &text, const QString &key)
{
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        // Matching the "=" as well keeps VERSION from picking up a VERSION_ID line. The first
        // matching line wins.
        if (!line.startsWith(key + u'='))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        // Quotes go only as a matching pair; the length check keeps a lone quote character from
        // counting as both ends.
        if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\''))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

namespace SystemInformation {

// Adds up the inclusive ranges: "0-3,8,10-11" gives 4 + 1 + 2 = 7.
int countInCpuList(const QString &list)
{
    int count = 0;
    const QStringList ranges = list.trimmed().split(u',', Qt::SkipEmptyParts);
    for (const QString &range : ranges) {
        const QStringList ends = range.split(u'-');
        bool okFirst = false;
        bool okLast = false;
        const int first = ends.value(0).toInt(&okFirst);
        const int last = ends.size() == 2 ? ends.value(1).toInt(&okLast) : first;
        // One bad element voids the whole list, so "0-3,x" gives 0 and not 4: a partial count
        // would look like a real one.
        if (!okFirst || (ends.size() == 2 && !okLast) || ends.size() > 2 || last < first)
            return 0;
        count += last - first + 1;
    }
    return count;
}

QList<QPair<QString, QString>> reportFields(const Sources &sources)
{
    QList<QPair<QString, QString>> fields;
    // Dropping empty values here lets the code below pass on whatever it found without checking
    // each fact.
    const auto add = [&fields](const char *name, const QString &value) {
        if (!value.isEmpty())
            fields.append({QLatin1String(name), value});
    };

    QString machine = sources.machine;
    QString release = sources.release;
    // Each value is filled in separately, so one given in sources is kept even when the kernel is
    // asked for the other.
    if (machine.isEmpty() || release.isEmpty()) {
        struct utsname names = {};
        if (::uname(&names) == 0) {
            if (machine.isEmpty())
                machine = QString::fromUtf8(names.machine);
            if (release.isEmpty())
                release = QString::fromUtf8(names.release);
        }
    }

    // DMI describes PC-style firmware; boards without it usually name their model in the device
    // tree.
    QString model = readText(sources.sysRoot + QLatin1String("/class/dmi/id/product_name"));
    if (model.isEmpty())
        model = readText(sources.procRoot + QLatin1String("/device-tree/model"));

    QString memory;
    const QStringList memInfo = readText(sources.procRoot + QLatin1String("/meminfo")).split(u'\n');
    for (const QString &line : memInfo) {
        if (!line.startsWith(QLatin1String("MemTotal:")))
            continue;
        // simplified() collapses the padding, so the number is the second part: "MemTotal:   16384
        // kB" gives 16384, reported as 16777216 bytes.
        const QStringList parts = line.simplified().split(u' ');
        bool ok = false;
        const qulonglong kib = parts.value(1).toULongLong(&ok);
        if (ok)
            memory = QString::number(kib * 1024);
        break;
    }

    const QList<QHash<QString, QString>> cpus = cpuInfoBlocks(
        readText(sources.procRoot + QLatin1String("/cpuinfo")));
    QHash<QString, QString> firstCpu;
    int logicalFromCpuInfo = 0;
    QSet<QString> cores;
    for (const auto &block : cpus) {
        // Some ARM kernels add a block about the board that has no "processor" key; it must not
        // count as a CPU.
        if (!block.contains(QStringLiteral("processor")))
            continue;
        if (firstCpu.isEmpty())
            firstCpu = block;
        ++logicalFromCpuInfo;
        // Hardware threads of one core share both ids and collapse into one entry. The package id
        // is part of the key because core ids repeat between packages: "0/1" and "1/1" are two
        // cores.
        if (block.contains(QStringLiteral("physical id"))
            && block.contains(QStringLiteral("core id")))
            cores.insert(block.value(QStringLiteral("physical id")) + u'/'
                         + block.value(QStringLiteral("core id")));
    }

    QString cpuFrequency;
    {
        bool ok = false;
        const qulonglong khz = readText(sources.sysRoot
                                        + QLatin1String(
                                            "/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
                                   .toULongLong(&ok);
        // cpufreq reports kHz, so 3600000 becomes 3600000000 Hz.
        if (ok && khz > 0) {
            cpuFrequency = QString::number(khz * 1000);
        } else {
            // The fallback is in MHz with a fraction; adding 0.5 before the cast rounds to the
            // nearest hertz instead of cutting off.
            const double mhz = firstCpu.value(QStringLiteral("cpu MHz")).toDouble(&ok);
            if (ok && mhz > 0)
                cpuFrequency = QString::number(qulonglong(mhz * 1e6 + 0.5));
        }
    }

    // x86 names family, model and stepping; ARM names architecture, part and variant.
    const bool arm = !firstCpu.contains(QStringLiteral("cpu family"));
    // With no processor block at all, arm is true as well, but the lookups then yield empty
    // strings and the three fields are left out.
    const QString family = decimalText(
        firstCpu.value(arm ? QStringLiteral("CPU architecture") : QStringLiteral("cpu family")));
    const QString type = decimalText(
        firstCpu.value(arm ? QStringLiteral("CPU part") : QStringLiteral("model")));
    const QString subtype = decimalText(
        firstCpu.value(arm ? QStringLiteral("CPU variant") : QStringLiteral("stepping")));

    // Present CPUs include those switched off, so this count can exceed the online one.
    const int present = countInCpuList(
        readText(sources.sysRoot + QLatin1String("/devices/system/cpu/present")));
    int online = countInCpuList(
        readText(sources.sysRoot + QLatin1String("/devices/system/cpu/online")));
    // Zero means the list was unreadable; the processor blocks counted above stand in for it.
    if (online == 0)
        online = logicalFromCpuInfo;

    QString osRelease;
    // The first file with text is used alone; the files are not merged.
    for (const QString &path : sources.osReleaseFiles) {
        osRelease = readText(path);
        if (!osRelease.isEmpty())
            break;
    }
    QString systemVersion = osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
    // Trimming covers a missing half: a name without a version loses its trailing space, and with
    // neither the result is empty.
    if (systemVersion.isEmpty())
        systemVersion = QString(osReleaseValue(osRelease, QStringLiteral("NAME")) + u' '
                                + osReleaseValue(osRelease, QStringLiteral("VERSION_ID")))
                            .trimmed();

    // The order of these calls is the order of the report.
    add("machine", machine);
    add("model", model);
    add("physicalMemory", memory);
    // The bus frequency is not something Linux reports.
    add("CPUFrequency", cpuFrequency);
    add("CPUFamily", family);
    add("CPUType", type);
    add("CPUSubtype", subtype);
    // A count of 0 means unknown, so it is passed as empty and not reported as a number.
    add("numberOfCPUs", present > 0 ? QString::number(present) : QString());
    add("physicalCPUs", cores.isEmpty() ? QString() : QString::number(cores.size()));
    add("logicalCPUs", online > 0 ? QString::number(online) : QString());
    add("systemVersion", systemVersion);
    add("systemBuildVersion", release);
    return fields;
}

} // namespace SystemInformation

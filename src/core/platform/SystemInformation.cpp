/*
 * Collects an anonymous set of machine facts as name and value pairs of text. Small parsers turn
 * the contents of kernel and os-release files into strings or counts, and reportFields() calls
 * them one after another. A fact that cannot be read or parsed becomes an empty string or a zero,
 * which leaves its field out without touching the others. Nothing is kept between calls, and the
 * folders come from the caller's Sources.
 */
#include "platform/SystemInformation.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/utsname.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty string as an empty one; callers take both as
// "not reported" and go on to their next source.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Device-tree strings end in NUL.
    QByteArray bytes = file.read(64 * 1024);
    // Cut before decoding, because trimmed() strips white space but not a NUL: "Board\0" becomes
    // "Board".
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
        // Only the first colon separates, so a value may hold colons itself.
        const qsizetype colon = line.indexOf(u':');
        if (line.trimmed().isEmpty()) {
            // A blank line closes a block; further blank lines find `current` empty and add
            // nothing.
            if (!current.isEmpty())
                blocks.append(current);
            current.clear();
            continue;
        }
        if (colon < 0)
            continue;
        current.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // readText() has trimmed the blank line at the end of the file, so the last processor is added
    // here and not in the loop.
    if (!current.isEmpty())
        blocks.append(current);
    return blocks;
}

// Decimal text of a number that the kernel gives in decimal or as 0x hex; empty otherwise.
QString decimalText(const QString &value)
{
    bool ok = false;
    // "0xd08" is read as hex after its prefix and gives "3336"; "6" stays "6". An empty value, as
    // from a missing key, fails to parse and gives an empty string.
    const qulonglong number = value.startsWith("0x"_L1, Qt::CaseInsensitive)
                                  ? value.mid(2).toULongLong(&ok, 16)
                                  : value.toULongLong(&ok, 10);
    return ok ? QString::number(number) : QString();
}

QString osReleaseValue(const QString &text, const QString &key)
{
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        // The "=" belongs to the match, so that looking for "VERSION" does not stop at a
        // "VERSION_ID=" line. The first matching line wins.
        if (!line.startsWith(key + u'='))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        // Quotes go only as a matching pair; the size check keeps a lone quote from counting as
        // both ends.
        if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\''))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

namespace SystemInformation {

int countInCpuList(const QString &list)
{
    int count = 0;
    const QStringList ranges = list.trimmed().split(u',', Qt::SkipEmptyParts);
    // "0-3,8,10-11" adds 4, 1 and 2 and gives 7. One part that is malformed or runs backwards
    // makes the whole result 0 instead of a partial count.
    for (const QString &range : ranges) {
        const QStringList ends = range.split(u'-');
        bool okFirst = false;
        bool okLast = false;
        const int first = ends.value(0).toInt(&okFirst);
        const int last = ends.size() == 2 ? ends.value(1).toInt(&okLast) : first;
        if (!okFirst || (ends.size() == 2 && !okLast) || ends.size() > 2 || last < first)
            return 0;
        count += last - first + 1;
    }
    return count;
}

QList<QPair<QString, QString>> reportFields(const Sources &sources)
{
    QList<QPair<QString, QString>> fields;
    // The one place where a fact is dropped: an empty value adds no field.
    const auto add = [&fields](const char *name, const QString &value) {
        if (!value.isEmpty())
            fields.append({QLatin1StringView(name), value});
    };

    QString machine = sources.machine;
    QString release = sources.release;
    // The kernel is asked only when a value was not handed in, and a value that was handed in is
    // kept even if the other one is missing.
    if (machine.isEmpty() || release.isEmpty()) {
        struct utsname names = {};
        if (::uname(&names) == 0) {
            if (machine.isEmpty())
                machine = QString::fromUtf8(names.machine);
            if (release.isEmpty())
                release = QString::fromUtf8(names.release);
        }
    }

    // Firmware tables name the model on PCs; boards described by a device tree have it there
    // instead.
    QString model = readText(sources.sysRoot + "/class/dmi/id/product_name"_L1);
    if (model.isEmpty())
        model = readText(sources.procRoot + "/device-tree/model"_L1);

    QString memory;
    const QStringList memInfo = readText(sources.procRoot + "/meminfo"_L1).split(u'\n');
    for (const QString &line : memInfo) {
        if (!line.startsWith("MemTotal:"_L1))
            continue;
        const QStringList parts = line.simplified().split(u' ');
        bool ok = false;
        // The line reads "MemTotal: 16384 kB" once its spaces are simplified, so part 1 is the
        // number. The kernel's kB are 1024 bytes: 16384 gives 16777216.
        const qulonglong kib = parts.value(1).toULongLong(&ok);
        if (ok)
            memory = QString::number(kib * 1024);
        break;
    }

    const QList<QHash<QString, QString>> cpus = cpuInfoBlocks(
        readText(sources.procRoot + "/cpuinfo"_L1));
    QHash<QString, QString> firstCpu;
    int logicalFromCpuInfo = 0;
    QSet<QString> cores;
    for (const auto &block : cpus) {
        // Blocks without a "processor" line describe something other than a CPU and must not be
        // counted.
        if (!block.contains(u"processor"_s))
            continue;
        if (firstCpu.isEmpty())
            firstCpu = block;
        ++logicalFromCpuInfo;
        // Core ids repeat between packages, so a core is known by both ids: "0/1" and "1/1" are
        // two cores, while two threads of one core insert the same text once. Without these lines
        // the set stays empty and "physicalCPUs" is left out.
        if (block.contains(u"physical id"_s) && block.contains(u"core id"_s))
            cores.insert(block.value(u"physical id"_s) + u'/' + block.value(u"core id"_s));
    }

    QString cpuFrequency;
    {
        bool ok = false;
        // This file gives kHz: 3600000 becomes 3600000000 Hz.
        const qulonglong khz = readText(sources.sysRoot
                                        + "/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"_L1)
                                   .toULongLong(&ok);
        if (ok && khz > 0) {
            cpuFrequency = QString::number(khz * 1000);
        } else {
            // Fallback in MHz with decimals; adding 0.5 rounds to the nearest hertz, since the
            // conversion to an integer cuts off the fraction.
            const double mhz = firstCpu.value(u"cpu MHz"_s).toDouble(&ok);
            if (ok && mhz > 0)
                cpuFrequency = QString::number(qulonglong(mhz * 1e6 + 0.5));
        }
    }

    // x86 names family, model and stepping; ARM names architecture, part and variant.
    const bool arm = !firstCpu.contains(u"cpu family"_s);
    // With no CPU block at all the ARM names are looked up too, find nothing, and the three fields
    // are left out.
    const QString family = decimalText(
        firstCpu.value(arm ? u"CPU architecture"_s : u"cpu family"_s));
    const QString type = decimalText(firstCpu.value(arm ? u"CPU part"_s : u"model"_s));
    const QString subtype = decimalText(firstCpu.value(arm ? u"CPU variant"_s : u"stepping"_s));

    // "present" also counts CPUs that are switched off, "online" only those in use, so the two may
    // differ.
    const int present = countInCpuList(readText(sources.sysRoot + "/devices/system/cpu/present"_L1));
    int online = countInCpuList(readText(sources.sysRoot + "/devices/system/cpu/online"_L1));
    if (online == 0)
        online = logicalFromCpuInfo;

    QString osRelease;
    // The first file with any text is used alone; values are not merged from several files.
    for (const QString &path : sources.osReleaseFiles) {
        osRelease = readText(path);
        if (!osRelease.isEmpty())
            break;
    }
    QString systemVersion = osReleaseValue(osRelease, u"PRETTY_NAME"_s);
    // Trimmed so that a missing NAME or VERSION_ID leaves no stray space, and nothing at all when
    // both are missing.
    if (systemVersion.isEmpty())
        systemVersion = QString(osReleaseValue(osRelease, u"NAME"_s) + u' '
                                + osReleaseValue(osRelease, u"VERSION_ID"_s))
                            .trimmed();

    add("machine", machine);
    add("model", model);
    add("physicalMemory", memory);
    // The bus frequency is not something Linux reports.
    add("CPUFrequency", cpuFrequency);
    add("CPUFamily", family);
    add("CPUType", type);
    add("CPUSubtype", subtype);
    // A count of 0 means unknown and is passed on as empty, so it is not reported as a number.
    add("numberOfCPUs", present > 0 ? QString::number(present) : QString());
    add("physicalCPUs", cores.isEmpty() ? QString() : QString::number(cores.size()));
    add("logicalCPUs", online > 0 ? QString::number(online) : QString());
    add("systemVersion", systemVersion);
    add("systemBuildVersion", release);
    return fields;
}

} // namespace SystemInformation

#pragma once

#include <QList>
#include <QPair>
#include <QString>

using namespace Qt::StringLiterals;

// An anonymous description of the machine for crash reports: hardware model, memory,
// processor and system version, read from /proc, /sys, uname and os-release. Nothing that
// names the user or the machine (host name, serial numbers, addresses) is read.
namespace SystemInformation {

// Where the facts are read from; tests point these at a folder of their own.
struct Sources
{
    QString procRoot = u"/proc"_s;
    QString sysRoot = u"/sys"_s;
    QStringList osReleaseFiles{u"/etc/os-release"_s, u"/usr/lib/os-release"_s};
    // uname's machine and release; empty: ask the kernel.
    QString machine;
    QString release;
};

// The report fields "machine", "model", "physicalMemory", "busFrequency", "CPUFrequency",
// "CPUFamily", "CPUType", "CPUSubtype", "numberOfCPUs", "physicalCPUs", "logicalCPUs",
// "systemVersion" and "systemBuildVersion", in that order, each only when the system
// reports it. Numbers are decimal text (bytes, hertz, counts).
QList<QPair<QString, QString>> reportFields(const Sources &sources = Sources());

// The number of CPUs in a kernel CPU list such as "0-3,8,10-11" (0 when it cannot be read).
int countInCpuList(const QString &list);

} // namespace SystemInformation

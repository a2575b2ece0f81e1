#include "platform/RollingFileSink.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression &logFilePattern()
{
    static const QRegularExpression pattern(uR"(\Alog-[0-9A-Za-z]+\.txt\z)"_s);
    return pattern;
}

// Newest first; a tie in modification time (same second on coarse file systems) is broken
// by the birth time and then by name so the order is stable.
QFileInfoList logFilesNewestFirst(const QString &folder)
{
    QFileInfoList files;
    const QFileInfoList entries = QDir(folder).entryInfoList({u"log-*.txt"_s},
                                                             QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (RollingFileSink::isLogFileName(entry.fileName()))
            files.append(entry);
    }
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        if (a.lastModified() != b.lastModified())
            return a.lastModified() > b.lastModified();
        if (a.birthTime() != b.birthTime())
            return a.birthTime() > b.birthTime();
        return a.fileName() > b.fileName();
    });
    return files;
}

QString shortUniqueId()
{
    // Eight characters of base 36: short, and unlikely to repeat in one folder; the caller
    // still checks that the name is free.
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString id;
    for (int i = 0; i < 8; ++i)
        id.append(QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]));
    return id;
}

} // namespace

RollingFileSink::RollingFileSink(const QString &folder, const Options &options)
    : m_folder(folder)
    , m_options(options)
{
    if (!QDir().mkpath(m_folder))
        return;
    if (!continueNewestFile())
        startNewFile();
}

RollingFileSink::~RollingFileSink()
{
    m_file.flush();
}

bool RollingFileSink::isLogFileName(const QString &fileName)
{
    return logFilePattern().match(fileName).hasMatch();
}

QString RollingFileSink::currentFileName()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return m_file.isOpen() ? m_file.fileName() : QString();
}

bool RollingFileSink::continueNewestFile()
{
    const QFileInfoList files = logFilesNewestFirst(m_folder);
    if (files.isEmpty())
        return false;
    const QFileInfo &newest = files.first();
    QDateTime started = newest.birthTime();
    if (!started.isValid())
        started = newest.lastModified();
    started = started.toUTC();
    const qint64 age = started.secsTo(QDateTime::currentDateTimeUtc());
    if (newest.size() >= m_options.maximumFileSize || age >= m_options.maximumAge.count() || age < 0)
        return false;
    m_file.setFileName(newest.filePath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    m_fileStarted = started;
    m_fileSize = m_file.size();
    deleteOldFiles();
    return true;
}

void RollingFileSink::startNewFile()
{
    const QString previous = m_file.isOpen() ? QFileInfo(m_file.fileName()).absoluteFilePath()
                                             : QString();
    m_file.close();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = m_folder + u"/log-"_s + shortUniqueId() + u".txt"_s;
        if (QFileInfo::exists(path))
            continue;
        m_file.setFileName(path);
        // NewOnly: never take over a file someone created in between.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
    }
    m_fileStarted = QDateTime::currentDateTimeUtc();
    m_fileSize = 0;
    deleteOldFiles(previous);
}

void RollingFileSink::deleteOldFiles(const QString &previous)
{
    const QString current = QFileInfo(m_file.fileName()).absoluteFilePath();
    int kept = 0;
    QFileInfoList files = logFilesNewestFirst(m_folder);
    // Files written within one tick of the file system's clock carry the same times, so
    // their order by time is a guess; the file just left is known to be the newest.
    const auto justLeft = std::find_if(files.begin(), files.end(), [&previous](const QFileInfo &f) {
        return !previous.isEmpty() && f.absoluteFilePath() == previous;
    });
    if (justLeft != files.end())
        std::rotate(files.begin(), justLeft, justLeft + 1);
    for (const QFileInfo &file : files) {
        if (file.absoluteFilePath() == current)
            continue;
        if (kept < m_options.maximumEarlierFiles)
            ++kept;
        else
            QFile::remove(file.absoluteFilePath());
    }
}

bool RollingFileSink::needsRoll() const
{
    if (m_fileSize >= m_options.maximumFileSize)
        return true;
    // In UTC: local time would read the time zone again for every line.
    return m_fileStarted.secsTo(QDateTime::currentDateTimeUtc()) >= m_options.maximumAge.count();
}

void RollingFileSink::sink_it_(const spdlog::details::log_msg &message)
{
    if (!m_file.isOpen())
        return;
    if (needsRoll()) {
        startNewFile();
        if (!m_file.isOpen())
            return;
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(message, formatted);
    const qint64 written = m_file.write(formatted.data(), qint64(formatted.size()));
    if (written > 0)
        m_fileSize += written;
    // Each line reaches the file at once, so a crash loses nothing already logged.
    m_file.flush();
}

void RollingFileSink::flush_()
{
    m_file.flush();
}

#pragma once

#include <spdlog/sinks/base_sink.h>

#include <QDateTime>
#include <QFile>
#include <QString>

#include <chrono>
#include <mutex>

// A file sink that starts a new file when the current one is too old or too large, and
// keeps only a few earlier files. Files are named "log-<id>.txt" with a short unique id.
//
// At start the newest file of the folder is continued while it is still young and small
// enough, so that short runs do not each leave a file behind.
class RollingFileSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    struct Options
    {
        std::chrono::seconds maximumAge{604800}; // 7 days
        qint64 maximumFileSize = 1048576;        // 1 MiB
        int maximumEarlierFiles = 1;
    };

    RollingFileSink(const QString &folder, const Options &options);
    ~RollingFileSink() override;

    // The file being written; empty when the folder could not be used.
    QString currentFileName();

    static bool isLogFileName(const QString &fileName);

protected:
    void sink_it_(const spdlog::details::log_msg &message) override;
    void flush_() override;

private:
    bool continueNewestFile();
    void startNewFile();
    // Keeps the newest earlier files (`previous`, the file just left, counting as the
    // newest of them) and deletes the rest.
    void deleteOldFiles(const QString &previous = QString());
    bool needsRoll() const;

    const QString m_folder;
    const Options m_options;
    QFile m_file;
    QDateTime m_fileStarted;
    qint64 m_fileSize = 0;
};

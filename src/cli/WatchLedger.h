#pragma once

#include <QList>
#include <QMap>
#include <QString>

// What a watch folder has taken, kept across restarts in the state folder (one file per
// folder, written atomically, owner-only), so that a restart never sends a file twice and a
// file that changes afterwards is taken again. Files are known by their path inside the
// folder, their size and their modification time.
class WatchLedger final
{
public:
    struct Entry
    {
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        QString result;      // "uploaded", "encoded", "failed" or "refused"
        QString reason;      // for "failed" and "refused"
        QString time;        // when it was recorded, ISO 8601 UTC
    };

    explicit WatchLedger(QString folder);

    // The ledger file of a folder (its absolute, clean path).
    static QString pathFor(const QString &folder);
    // Every ledger in the state folder, for `status`.
    static QList<WatchLedger> all();

    // Reads the ledger. A file that cannot be understood is set aside and the ledger starts
    // empty: `warning` then says where it went.
    void load(QString *warning = nullptr);
    bool save(QString *errorString = nullptr) const;

    QString folder() const { return m_folder; }
    const QMap<QString, Entry> &entries() const { return m_entries; }
    // Whether the file, as it is now, was taken already: uploaded, encoded or refused with
    // this size and time. A failed file is taken again by the next start.
    bool isDone(const QString &relativePath, qint64 size, qint64 modified) const;
    void record(const QString &relativePath, const Entry &entry);

private:
    QString m_folder;
    QMap<QString, Entry> m_entries;
};

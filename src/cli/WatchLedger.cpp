/*
 * Keeps one JSON file per watched folder that maps each file's relative path to its size, time and
 * outcome. Loading fills a map in memory, lookups and new records work on that map alone, and
 * saving writes the whole map back. A caller therefore loads before asking and saves after
 * recording, or the records are gone at exit.
 */
#include "WatchLedger.h"

#include "platform/Paths.h"
#include "platform/StateFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Passed to StateFile::read as the test of a usable file. Both keys must be present with the right
// type; an empty "files" object is valid and means that nothing was taken yet.
bool isLedger(const QByteArray &contents)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    return error.error == QJsonParseError::NoError && document.isObject()
           && document.object().value(QStringLiteral("folder")).isString()
           && document.object().value(QStringLiteral("files")).isObject();
}

} // namespace

WatchLedger::WatchLedger(QString folder)
    : m_folder(std::move(folder))
{}

// The first 32 hex digits are 128 bits of the hash, enough to keep folders apart in practice. The
// text is hashed as given, so the same folder written with a trailing slash would get another
// ledger.
QString WatchLedger::pathFor(const QString &folder)
{
    // A name from the folder's path: any folder, any characters, one ledger each.
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(32);
    return Paths::watchLedgersFolder() + u'/' + QString::fromLatin1(hash) + QStringLiteral(".json");
}

QList<WatchLedger> WatchLedger::all()
{
    QList<WatchLedger> ledgers;
    const QDir folder(Paths::watchLedgersFolder());
    for (const QString &name :
         folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const StateFile::ReadResult read = StateFile::read(folder.filePath(name), &isLedger);
        if (!read.contents)
            continue;
        // The hash in the file name cannot be turned back into a path, so the folder is read from
        // the contents. load() then finds the file again through pathFor.
        WatchLedger ledger(QJsonDocument::fromJson(*read.contents)
                               .object()
                               .value(QStringLiteral("folder"))
                               .toString());
        ledger.load();
        ledgers.append(ledger);
    }
    return ledgers;
}

void WatchLedger::load(QString *warning)
{
    // Cleared before reading, so a missing or unusable file leaves an empty ledger and not the old
    // entries.
    m_entries.clear();
    const StateFile::ReadResult read = StateFile::read(pathFor(m_folder), &isLedger);
    // The caller's text is touched only when a file was set aside, so it should be empty before
    // the call.
    if (!read.setAsidePath.isEmpty() && warning)
        *warning = read.setAsidePath;
    if (!read.contents)
        return;
    const QJsonObject files = QJsonDocument::fromJson(*read.contents)
                                  .object()
                                  .value(QStringLiteral("files"))
                                  .toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QJsonObject o = it.value().toObject();
        Entry entry;
        // A missing size becomes -1, which no real file has, so such an entry never counts as
        // done.
        entry.size = o.value(QStringLiteral("size")).toInteger(-1);
        entry.modified = o.value(QStringLiteral("modified")).toInteger();
        entry.result = o.value(QStringLiteral("result")).toString();
        entry.reason = o.value(QStringLiteral("reason")).toString();
        entry.time = o.value(QStringLiteral("time")).toString();
        m_entries.insert(it.key(), entry);
    }
}

bool WatchLedger::save(QString *errorString) const
{
    QJsonObject files;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        QJsonObject o{{QStringLiteral("size"), it->size},
                      {QStringLiteral("modified"), it->modified},
                      {QStringLiteral("result"), it->result},
                      {QStringLiteral("time"), it->time}};
        // Left out when empty; load() reads a missing reason back as an empty string.
        if (!it->reason.isEmpty())
            o.insert(QStringLiteral("reason"), it->reason);
        files.insert(it.key(), o);
    }
    const QJsonObject root{{QStringLiteral("folder"), m_folder}, {QStringLiteral("files"), files}};
    return StateFile::write(pathFor(m_folder), QJsonDocument(root).toJson(), errorString);
}

bool WatchLedger::isDone(const QString &relativePath, qint64 size, qint64 modified) const
{
    // All conditions must hold. A file recorded as uploaded with 500 bytes is not done if it still
    // has 500 bytes but a newer time. A refused file is done until it changes.
    const auto it = m_entries.constFind(relativePath);
    return it != m_entries.constEnd() && it->size == size && it->modified == modified
           && it->result != QLatin1String("failed");
}

void WatchLedger::record(const QString &relativePath, const Entry &entry)
{
    // Replaces an earlier entry for the same path, so only the latest outcome is kept.
    m_entries.insert(relativePath, entry);
}

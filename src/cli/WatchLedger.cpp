/*
 * Keeps one JSON file per watched folder, with the outcome of each recorded file. The file's name
 * is a hash of the folder's path, so the path is also stored inside, where all() finds it. load()
 * fills the entries in memory, isDone() and record() work on that copy, and only save() writes it
 * out.
 */
#include "WatchLedger.h"

#include "platform/Paths.h"
#include "platform/StateFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The test StateFile::read() is given for a ledger. It looks at the outer shape only; load() gives
// fields missing from a single entry their defaults.
bool isLedger(const QByteArray &contents)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    return error.error == QJsonParseError::NoError && document.isObject()
           && document.object().value(u"folder"_s).isString()
           && document.object().value(u"files"_s).isObject();
}

} // namespace

WatchLedger::WatchLedger(QString folder)
    : m_folder(std::move(folder))
{}

// The string is hashed as given, so "/a" and "/a/" lead to two different ledgers.
QString WatchLedger::pathFor(const QString &folder)
{
    // A name from the folder's path: any folder, any characters, one ledger each.
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(32);
    return Paths::watchLedgersFolder() + u'/' + QString::fromLatin1(hash) + u".json"_s;
}

QList<WatchLedger> WatchLedger::all()
{
    QList<WatchLedger> ledgers;
    const QDir folder(Paths::watchLedgersFolder());
    for (const QString &name : folder.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
        const StateFile::ReadResult read = StateFile::read(folder.filePath(name), &isLedger);
        if (!read.contents)
            continue;
        // The hashed name cannot be turned back into a path, so the folder comes from the
        // contents; load() then hashes it again to find the file.
        WatchLedger ledger(
            QJsonDocument::fromJson(*read.contents).object().value(u"folder"_s).toString());
        ledger.load();
        ledgers.append(ledger);
    }
    return ledgers;
}

void WatchLedger::load(QString *warning)
{
    // Cleared before the read, so that a missing or unusable file leaves no entries from an
    // earlier load.
    m_entries.clear();
    const StateFile::ReadResult read = StateFile::read(pathFor(m_folder), &isLedger);
    if (!read.setAsidePath.isEmpty() && warning)
        *warning = read.setAsidePath;
    if (!read.contents)
        return;
    const QJsonObject files = QJsonDocument::fromJson(*read.contents)
                                  .object()
                                  .value(u"files"_s)
                                  .toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QJsonObject o = it.value().toObject();
        Entry entry;
        // A missing size becomes -1, which no real file has, so isDone() lets the file be taken
        // again.
        entry.size = o.value(u"size"_s).toInteger(-1);
        entry.modified = o.value(u"modified"_s).toInteger();
        entry.result = o.value(u"result"_s).toString();
        entry.reason = o.value(u"reason"_s).toString();
        entry.time = o.value(u"time"_s).toString();
        m_entries.insert(it.key(), entry);
    }
}

bool WatchLedger::save(QString *errorString) const
{
    QJsonObject files;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        QJsonObject o{{u"size"_s, it->size},
                      {u"modified"_s, it->modified},
                      {u"result"_s, it->result},
                      {u"time"_s, it->time}};
        if (!it->reason.isEmpty())
            o.insert(u"reason"_s, it->reason);
        files.insert(it.key(), o);
    }
    const QJsonObject root{{u"folder"_s, m_folder}, {u"files"_s, files}};
    return StateFile::write(pathFor(m_folder), QJsonDocument(root).toJson(), errorString);
}

bool WatchLedger::isDone(const QString &relativePath, qint64 size, qint64 modified) const
{
    const auto it = m_entries.constFind(relativePath);
    // With an entry of size 100, modified 5000 and result "refused", asking for 100 and 5000 gives
    // true, for 100 and 6000 false. A path without an entry is not done.
    return it != m_entries.constEnd() && it->size == size && it->modified == modified
           && it->result != "failed"_L1;
}

void WatchLedger::record(const QString &relativePath, const Entry &entry)
{
    m_entries.insert(relativePath, entry);
}

/*
 * Turns the record of one upload or local encode into JSON and back, and keeps it as one file per
 * run in the journals folder, named after the run's identity. Writing goes through toJson() to
 * StateFile; reading goes from StateFile through fromJson(), which yields either a whole journal
 * or nothing. That parser is also the test StateFile::read() is given, so listing and lookup agree
 * on what counts as a journal. The remaining functions answer from a loaded journal: whether its
 * run is still alive, how many files are done, and what to tell the user about it.
 */
#include "session/RunJournal.h"

#include "model/Credit.h"
#include "platform/Paths.h"
#include "platform/RunFolder.h"
#include "platform/StateFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Parses the contents in full rather than looking for a marker, so whatever passes here is also
// accepted when the caller parses the same bytes again.
bool isJournal(const QByteArray &contents)
{
    return RunJournal::fromJson(contents).has_value();
}

// The upload parameters hold records (credits) beside plain values: they are written as
// plain JSON and made records again when read.
QJsonObject parametersToJson(const QVariantMap &parameters)
{
    // The branch taken here decides the type that comes back: a string list becomes an array and
    // an int a number, while a value of another type is stored as its text and returns as a
    // QString.
    QJsonObject o;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        if (it.key() == "credits"_L1) {
            QJsonArray credits;
            const auto list = it.value().value<QList<CreditPtr>>();
            for (const CreditPtr &credit : list) {
                // Null credits are left out, so the list read back can be shorter than the one
                // written.
                if (credit)
                    credits.append(QJsonObject{{u"ID"_s, credit->ID()},
                                               {u"name"_s, credit->name()},
                                               {u"value"_s, credit->stringValue()}});
            }
            o.insert(it.key(), credits);
        } else if (it.value().metaType().id() == QMetaType::QStringList) {
            o.insert(it.key(), QJsonArray::fromStringList(it.value().toStringList()));
        } else if (it.value().metaType().id() == QMetaType::Int) {
            o.insert(it.key(), it.value().toInt());
        } else {
            o.insert(it.key(), it.value().toString());
        }
    }
    return o;
}

// Counterpart of parametersToJson(): it has only the JSON type to go by, apart from the key
// "credits". That key is tested first because credits are an array too and would otherwise be read
// as a list of strings.
QVariantMap parametersFromJson(const QJsonObject &o)
{
    QVariantMap parameters;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (it.key() == "credits"_L1) {
            QList<CreditPtr> credits;
            const QJsonArray list = it.value().toArray();
            for (const QJsonValue &value : list) {
                auto credit = std::make_shared<Credit>();
                credit->setID(value[u"ID"_s].toInt());
                credit->setName(value[u"name"_s].toString());
                credit->setStringValue(value[u"value"_s].toString());
                credits.append(credit);
            }
            parameters.insert(it.key(), QVariant::fromValue(credits));
        } else if (it.value().isArray()) {
            QStringList list;
            const QJsonArray array = it.value().toArray();
            for (const QJsonValue &value : array)
                list.append(value.toString());
            parameters.insert(it.key(), list);
        } else if (it.value().isDouble()) {
            // Stored as a 32-bit int so that the variant has the type Int again; saving the
            // journal once more then takes the number branch, not the text one.
            parameters.insert(it.key(), qint32(it.value().toInt()));
        } else {
            parameters.insert(it.key(), it.value().toString());
        }
    }
    return parameters;
}

bool processRuns(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. EPERM means that it does
    // but belongs to another user. The test for a positive number comes first because kill() takes
    // 0 and negative numbers as process groups; a journal without a pid reads as 0 and so counts
    // as not running.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

// A state not named here counts as unfinished, including one this code does not know, since
// fromJson() accepts any string as a state.
bool RunJournal::Entry::isDone() const
{
    return state == "uploaded"_L1 || state == "saved"_L1 || state == "skipped"_L1;
}

// The time has a fixed width with the largest unit first, so comparing identities as text compares
// start times, which all() relies on. UTC keeps that order when the local clock changes its
// offset. Within one second the order is that of the random suffix.
QString RunJournal::newId()
{
    static const char letters[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString suffix;
    // The array's size counts the closing null, hence the minus one: 33 - 1 gives 32 characters,
    // and bounded() yields 0 to 31. Four of them make 32^4 = 1,048,576 suffixes for each second.
    for (int i = 0; i < 4; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s) + u'-' + suffix;
}

QString RunJournal::pathFor(const QString &id)
{
    return Paths::runJournalsFolder() + u'/' + id + u".json"_s;
}

// QJsonObject keeps its keys sorted, so two profiles with equal contents give the same bytes, and
// the same digest, whatever order their keys were set in. The 16 hex digits kept are the first 64
// bits of the hash.
QString RunJournal::digestOf(const QJsonObject &profile)
{
    const QByteArray bytes = QJsonDocument(profile).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

QByteArray RunJournal::toJson() const
{
    QJsonArray list;
    for (const Entry &entry : files) {
        QJsonObject o{{u"path"_s, entry.path},
                      {u"size"_s, entry.size},
                      {u"modified"_s, entry.modified},
                      {u"widthToEncode"_s, entry.widthToEncode},
                      {u"doNotEncode"_s, entry.doNotEncode},
                      {u"preserveOriginal"_s, entry.preserveOriginal},
                      {u"state"_s, entry.state}};
        // The optional parts are written only when there is something to say; on reading, a
        // missing relativePath is an empty string and a missing encoded object leaves the entry
        // without a copy.
        if (!entry.relativePath.isEmpty())
            o.insert(u"relativePath"_s, entry.relativePath);
        if (entry.encoded)
            o.insert(u"encoded"_s,
                     QJsonObject{{u"path"_s, entry.encoded->path},
                                 {u"size"_s, entry.encoded->size},
                                 {u"sourceSize"_s, entry.encoded->sourceSize},
                                 {u"sourceModified"_s, entry.encoded->sourceModified},
                                 {u"profile"_s, entry.encoded->profile}});
        list.append(o);
    }
    const QJsonObject destination{{u"name"_s, destinationName},
                                  {u"mediaLibrary"_s, toMediaLibrary},
                                  {u"parameters"_s, parametersToJson(parameters)},
                                  {u"output"_s, outputFolder}};
    // The keys and the two kind words must match those in fromJson(). The version is compared
    // there for equality, so raising kVersion makes journals already on disk unreadable unless
    // fromJson() learns to take them.
    const QJsonObject root{{u"version"_s, kVersion},
                           {u"id"_s, id},
                           {u"kind"_s, isLocalEncode ? u"encode"_s : u"upload"_s},
                           {u"started"_s, started},
                           {u"pid"_s, pid},
                           {u"workFolder"_s, workFolder},
                           {u"destination"_s, destination},
                           {u"profile"_s,
                            QJsonObject{{u"name"_s, profileName}, {u"digest"_s, profileDigest}}},
                           {u"files"_s, list}};
    return QJsonDocument(root).toJson();
}

// Strict about the structure and lenient about details: a wrong version, kind, identity, file list
// or destination refuses the journal, while other missing values fall back to empty, false, 0 or
// -1.
std::optional<RunJournal> RunJournal::fromJson(const QByteArray &contents)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QString kind = root.value(u"kind"_s).toString();
    if (root.value(u"version"_s).toInt() != kVersion || root.value(u"id"_s).toString().isEmpty()
        || (kind != "upload"_L1 && kind != "encode"_L1) || !root.value(u"files"_s).isArray()
        || !root.value(u"destination"_s).isObject())
        return std::nullopt;
    RunJournal journal;
    journal.id = root.value(u"id"_s).toString();
    // Only a plain name: the identity becomes a file name.
    if (journal.id.contains(u'/') || journal.id.startsWith(u'.'))
        return std::nullopt;
    journal.isLocalEncode = kind == "encode"_L1;
    journal.started = root.value(u"started"_s).toString();
    journal.pid = root.value(u"pid"_s).toInteger();
    journal.workFolder = root.value(u"workFolder"_s).toString();
    const QJsonObject destination = root.value(u"destination"_s).toObject();
    journal.destinationName = destination.value(u"name"_s).toString();
    journal.toMediaLibrary = destination.value(u"mediaLibrary"_s).toBool();
    journal.parameters = parametersFromJson(destination.value(u"parameters"_s).toObject());
    journal.outputFolder = destination.value(u"output"_s).toString();
    const QJsonObject profile = root.value(u"profile"_s).toObject();
    journal.profileName = profile.value(u"name"_s).toString();
    journal.profileDigest = profile.value(u"digest"_s).toString();
    const QJsonArray list = root.value(u"files"_s).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        Entry entry;
        entry.path = o.value(u"path"_s).toString();
        // One entry without a path or a state refuses the whole journal, so a caller never gets a
        // run with some of its files silently dropped.
        if (entry.path.isEmpty() || !o.value(u"state"_s).isString())
            return std::nullopt;
        entry.relativePath = o.value(u"relativePath"_s).toString();
        // The default of -1 tells an unknown size from an empty file. toInteger() is needed for
        // large files: 3,000,000,000 bytes does not fit an int, and toInt() would return its
        // default instead.
        entry.size = o.value(u"size"_s).toInteger(-1);
        entry.modified = o.value(u"modified"_s).toInteger();
        entry.widthToEncode = o.value(u"widthToEncode"_s).toInt();
        entry.doNotEncode = o.value(u"doNotEncode"_s).toBool();
        entry.preserveOriginal = o.value(u"preserveOriginal"_s).toBool();
        entry.state = o.value(u"state"_s).toString();
        if (o.value(u"encoded"_s).isObject()) {
            const QJsonObject e = o.value(u"encoded"_s).toObject();
            EncodedCopy copy;
            copy.path = e.value(u"path"_s).toString();
            copy.size = e.value(u"size"_s).toInteger(-1);
            copy.sourceSize = e.value(u"sourceSize"_s).toInteger(-1);
            copy.sourceModified = e.value(u"sourceModified"_s).toInteger();
            copy.profile = e.value(u"profile"_s).toString();
            entry.encoded = copy;
        }
        journal.files.append(entry);
    }
    return journal;
}

// Writes the whole journal anew each time, so a change to a single entry needs no more than this
// call.
bool RunJournal::save(QString *errorString, StateFile::Durability durability) const
{
    return StateFile::write(path(), toJson(), errorString, durability);
}

// The keep on the work folder is released whatever came of removing the file, and neither outcome
// is reported to the caller.
void RunJournal::remove(StateFile::Durability durability) const
{
    StateFile::remove(path(), durability);
    RunFolder::releaseKeep(workFolder);
}

// Returns the journals newest first, by descending identity. Files that StateFile::read() set
// aside are reported by path next to them, so one unreadable journal does not hide the others.
RunJournal::Listing RunJournal::all()
{
    Listing listing;
    const QDir folder(Paths::runJournalsFolder());
    for (const QString &name : folder.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
        const StateFile::ReadResult read = StateFile::read(folder.filePath(name), &isJournal);
        if (!read.setAsidePath.isEmpty())
            listing.setAside.append(read.setAsidePath);
        if (!read.contents)
            continue;
        if (auto journal = fromJson(*read.contents))
            listing.journals.append(*journal);
    }
    // The identities begin with the start time.
    std::sort(listing.journals.begin(),
              listing.journals.end(),
              [](const RunJournal &a, const RunJournal &b) { return a.id > b.id; });
    return listing;
}

std::optional<RunJournal> RunJournal::find(const QString &id, QStringList *setAside)
{
    // The same rule fromJson() applies to a stored identity: the text becomes part of a path, so
    // it must not lead out of the journals folder. An empty one names no run.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return std::nullopt;
    const StateFile::ReadResult read = StateFile::read(pathFor(id), &isJournal);
    // The caller may pass null when it has no use for the paths; a file set aside then goes
    // unreported.
    if (!read.setAsidePath.isEmpty() && setAside)
        setAside->append(read.setAsidePath);
    if (!read.contents)
        return std::nullopt;
    return fromJson(*read.contents);
}

bool RunJournal::isRunning() const
{
    // A run folder's lock is held for exactly as long as its owner lives; a folder made
    // some other way has only the process id to go by.
    if (!workFolder.isEmpty()
        && QFileInfo::exists(workFolder + u'/' + QLatin1StringView(RunFolder::kMarkerName)))
        return RunFolder::isInUse(workFolder);
    // Reached when the journal names no work folder, or when that folder has no marker, for
    // instance because it is gone.
    return processRuns(pid);
}

// Skipped files count too, as isDone() defines it, so this is not the number of files sent or
// saved.
int RunJournal::doneCount() const
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const Entry &entry) {
        return entry.isDone();
    }));
}

// The count covers all files of the run, finished ones included: with 2 of 3 done the text still
// says 3. translate() fills in %n and picks the plural form, and arg() then puts the destination's
// name in place of %1.
QString RunJournal::unfinishedText() const
{
    const int count = int(files.size());
    if (isLocalEncode)
        return QCoreApplication::translate("RunJournal",
                                           "A local encode of %n file(s) into %1 did not finish.",
                                           nullptr,
                                           count)
            .arg(destinationName);
    return QCoreApplication::translate("RunJournal",
                                       "An upload of %n file(s) to %1 did not finish.",
                                       nullptr,
                                       count)
        .arg(destinationName);
}

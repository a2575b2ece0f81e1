#pragma once

#include "platform/StateFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

using namespace Qt::StringLiterals;

// The record of one run, kept in the state folder while the run has files left to do, so
// that a run cut off by a crash, a kill, a power cut, a quit or sleep can be resumed at the
// next start: where the files go, each file with the choices made for it and what became of
// it, and the encoded copies already made (with what they were made from, so that a copy of
// a source changed since is not sent).
//
// Written whole (temporary file, fsync, rename), readable by its owner only. It holds the
// destination's IDs and names and the user name the uploads carry, never a password or a
// token. A journal that cannot be read is set aside and reported, never read again.
class RunJournal final
{
public:
    static constexpr int kVersion = 1;

    struct EncodedCopy
    {
        QString path;
        qint64 size = -1;
        // The source as it was when the run started, and the profile's digest.
        qint64 sourceSize = -1;
        qint64 sourceModified = 0; // milliseconds since the epoch
        QString profile;
    };

    struct Entry
    {
        QString path; // the source, absolute
        QString relativePath;
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        int widthToEncode = 0;
        bool doNotEncode = false;
        bool preserveOriginal = false;
        QString state = u"waiting"_s; // RunModel::stateKey()
        std::optional<EncodedCopy> encoded;

        // Confirmed by the server, moved into the output folder, or nothing to do: a resume
        // leaves it alone.
        bool isDone() const;
    };

    QString id;
    bool isLocalEncode = false;
    QString started; // ISO 8601 UTC
    qint64 pid = 0;
    // The run folder the encoded copies were written to.
    QString workFolder;
    // What the user reads: "Spring Campaign / Shoot", or the output folder of a local run.
    QString destinationName;
    bool toMediaLibrary = false;
    QVariantMap parameters; // the upload parameters, as the run was given them
    QString outputFolder;   // a local run's
    QString profileName;
    QString profileDigest;
    QList<Entry> files;

    // A new identity: the start time and a few random letters ("20270103-144233-k2f9").
    static QString newId();
    // The journal file of a run.
    static QString pathFor(const QString &id);
    QString path() const { return pathFor(id); }
    // The digest a profile's copies are known by: an edited profile makes new copies.
    static QString digestOf(const QJsonObject &profile);

    QByteArray toJson() const;
    static std::optional<RunJournal> fromJson(const QByteArray &contents);

    bool save(QString *errorString = nullptr,
              StateFile::Durability durability = StateFile::Durability::PowerCut) const;
    // Removes the journal and its claim on the run folder.
    void remove(StateFile::Durability durability = StateFile::Durability::PowerCut) const;

    // What the state folder holds, newest first. Files that could not be read were set
    // aside: setAside lists where they went.
    struct Listing
    {
        QList<RunJournal> journals;
        QStringList setAside;
    };
    static Listing all();
    static std::optional<RunJournal> find(const QString &id, QStringList *setAside = nullptr);

    // Its run still goes on in another process (or this one).
    bool isRunning() const;
    int doneCount() const;
    int openCount() const { return int(files.size()) - doneCount(); }
    // "An upload of 37 files to Spring Campaign / Shoot did not finish."
    QString unfinishedText() const;
};

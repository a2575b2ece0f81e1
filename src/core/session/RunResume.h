#pragma once

#include "intake/FileIntake.h"
#include "session/RunJournal.h"

#include <QList>
#include <QObject>

#include <memory>

class DataManager;
class File;
using FilePtr = std::shared_ptr<File>;

// Makes the files of an unfinished run's journal ready to run again: the files the run did
// not finish are taken in once more as a selection would take them (probed, with the
// destination's rules), given the size and preserve-original choices the journal holds, and
// handed each finished encoded copy whose source is unchanged (same size, modification time
// and profile), moved into this session's work folder, so that it is not encoded again.
// Files the journal marks as done (confirmed by the server, saved) are left out.
//
//     auto *resume = new RunResume(session, journal, this);
//     connect(resume, &RunResume::prepared, this, [=](const QList<FilePtr> &files) {
//         session->startResumedRun(resume->journal(), files);
//     });
//     resume->start();
class RunResume final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunResume)

public:
    RunResume(DataManager *session, RunJournal journal, QObject *parent = nullptr);
    ~RunResume() override;

    void start();

    const RunJournal &journal() const { return m_journal; }
    // Encoded copies handed on, for the messages.
    int reusedCopies() const { return m_reused; }
    // The journal's files that cannot be taken again (gone, unreadable).
    const QList<IntakeRefusal> &refused() const { return m_refused; }

    // Whether the copy may stand in for an encode of the source as it is now.
    static bool isCopyUsable(const RunJournal::Entry &entry, const QString &profileDigest);

signals:
    // The files to run, in the journal's order; empty when none is left.
    void prepared(const QList<FilePtr> &files);

private:
    void batchReady(const IntakeBatch &batch);
    void reuseCopy(const FilePtr &file, const RunJournal::Entry &entry);

    DataManager *m_session;
    RunJournal m_journal;
    FileIntake *m_intake = nullptr;
    QList<IntakeRefusal> m_refused;
    int m_reused = 0;
};

#pragma once

#include "session/RunJournal.h"

#include <QList>
#include <QObject>

#include <memory>

class File;
class PipelineRun;
class RunModel;
using FilePtr = std::shared_ptr<File>;

// Keeps the journal of one run up to date: written when the run starts, again whenever a
// file's state changes (an encode finished, an upload started or was confirmed), and when
// the run ends. A run that ends with every file done, or that the user cancelled, takes its
// journal with it; any other end leaves it for a resume.
//
// The writes go to a thread of the keeper's own: each one waits for the disk (fsync of the
// file and of its folder, several milliseconds on many disks), which on the main thread held
// back the next upload and the window for every change of every file. The writer always
// writes the newest state and skips the ones it did not get to, so a burst of changes costs
// one write. The run's end and a quit wait for the last write.
//
// Only what a resume must never undo waits for the disk: a write that records a file the
// server confirmed (after a power cut the resume would send it again otherwise), and the
// journal a run leaves behind. Every other write (the run's start, a file being encoded or
// sent) is replaced whole but not flushed: it survives a crash of the program, and a power
// cut takes it back to the last flushed journal, or to none when the file was cut short
// (read() sets that aside). Either loses only work to do again, never sends a confirmed
// file twice. A short run thus waits for one flush instead of one per change.
class RunJournalKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunJournalKeeper)

public:
    // The journal's destination and profile fields are filled in; its files are taken from
    // the run. Nothing is written before start().
    RunJournalKeeper(RunJournal journal,
                     PipelineRun *run,
                     RunModel *model,
                     QObject *parent = nullptr);
    ~RunJournalKeeper() override;

    // Writes the journal and claims the run folder; call right before the run starts.
    void start();
    // The journal is gone (the run finished or was discarded).
    void discard();
    // The program ends while the run still goes on: the journal keeps the states of this
    // moment, as after a crash. Should the run still end after all (its end was on its
    // way), the end decides as usual.
    void leaveForResume();
    // Hears no more of the run (it is about to be destroyed).
    void detach();

    const RunJournal &journal() const { return m_journal; }
    // The run ended (or was cut off) with files left and its journal kept.
    bool isKept() const { return m_kept; }

    // The journal's entry of a file as it stands now (size, time and choices).
    static RunJournal::Entry entryFor(const FilePtr &file);

private:
    class Writer;

    void rowsChanged(int first, int last);
    void runEnded();
    // Hands the journal as it stands to the writer; with wait, returns once it is written.
    // durable: it must survive a power cut (see above).
    void save(bool durable, bool wait = false);

    RunJournal m_journal;
    PipelineRun *m_run;
    RunModel *m_model;
    QList<FilePtr> m_files;
    bool m_started = false;
    bool m_kept = false;
    std::unique_ptr<Writer> m_writer;
};

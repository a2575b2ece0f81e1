#include "session/RunJournalKeeper.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/Logging.h"
#include "platform/RunFolder.h"
#include "session/PipelineRun.h"
#include "session/RunModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

// One thread that writes the newest journal handed to it. Only the writer touches the file
// while a write is pending or under way, so that a journal removed at the run's end is never
// written again behind the remover's back.
class RunJournalKeeper::Writer
{
public:
    Writer()
        : m_thread([this] { run(); })
    {}

    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join(); // writes what was still pending first
    }

    Q_DISABLE_COPY_MOVE(Writer)

    // A durable journal taken over by a newer one hands its durability on.
    void post(RunJournal journal, bool durable)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = std::move(journal);
            m_pendingDurable = m_pendingDurable || durable;
        }
        m_changed.notify_all();
    }

    // Returns once nothing is pending or being written.
    void flush()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
    }

    // Forgets what is pending and returns once no write is under way. True when what is on
    // the disk may lack a confirmation: a durable write was dropped, or failed.
    bool drop()
    {
        std::unique_lock lock(m_mutex);
        m_pending.reset();
        const bool droppedDurable = std::exchange(m_pendingDurable, false);
        m_changed.wait(lock, [this] { return !m_writing; });
        m_written.clear(); // the file is about to go
        return droppedDurable || m_unsynced;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_pending || m_quit; });
            if (!m_pending)
                return;
            const RunJournal journal = std::move(*m_pending);
            const bool durable = std::exchange(m_pendingDurable, false);
            m_pending.reset();
            m_writing = true;
            lock.unlock();
            QString error;
            // The same journal again (a quit while the run was ending asks for the states
            // already written) needs no second write, unless it must now reach the disk.
            const QByteArray contents = journal.toJson();
            const bool same = contents == m_written && (m_writtenDurably || !durable);
            const bool saved = same
                               || journal.save(&error,
                                               durable ? StateFile::Durability::PowerCut
                                                       : StateFile::Durability::ProcessCrash);
            if (!same) {
                m_written = saved ? contents : QByteArray();
                m_writtenDurably = saved && durable;
            }
            if (!saved)
                PAVLEX_LOG("The run's journal {} could not be written: {}", journal.path(), error);
            lock.lock();
            // Each journal is the whole state: a flushed one holds every confirmation so far.
            if (durable)
                m_unsynced = !saved;
            m_writing = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<RunJournal> m_pending;
    bool m_pendingDurable = false;
    bool m_unsynced = false; // the last durable write failed
    // The writer's, and drop()'s while no write is under way.
    QByteArray m_written; // what the journal file holds, when this writer wrote it
    bool m_writtenDurably = false;
    bool m_writing = false;
    bool m_quit = false;
    std::thread m_thread; // last: it starts once the rest is set up
};

RunJournalKeeper::RunJournalKeeper(RunJournal journal,
                                   PipelineRun *run,
                                   RunModel *model,
                                   QObject *parent)
    : QObject(parent)
    , m_journal(std::move(journal))
    , m_run(run)
    , m_model(model)
    , m_files(run->files())
    , m_writer(std::make_unique<Writer>())
{
    m_journal.files.clear();
    for (const FilePtr &file : std::as_const(m_files))
        m_journal.files.append(entryFor(file));
    m_journal.isLocalEncode = run->isLocalEncode();
    m_journal.pid = QCoreApplication::applicationPid();
    if (m_journal.started.isEmpty())
        m_journal.started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    connect(m_model,
            &QAbstractItemModel::dataChanged,
            this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowsChanged(topLeft.row(), bottomRight.row());
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        rowsChanged(0, m_model->rowCount() - 1);
    });
    connect(m_run, &Job::finished, this, &RunJournalKeeper::runEnded);
}

RunJournalKeeper::~RunJournalKeeper() = default;

RunJournal::Entry RunJournalKeeper::entryFor(const FilePtr &file)
{
    RunJournal::Entry entry;
    entry.path = RunFiles::localPath(file->url());
    entry.relativePath = file->relativePath();
    const QFileInfo info(entry.path);
    entry.size = info.exists() ? info.size() : qint64(file->size());
    entry.modified = info.lastModified().toMSecsSinceEpoch();
    if (const auto detail = file->videoDetail()) {
        entry.widthToEncode = detail->widthToEncode();
        entry.doNotEncode = detail->doNotEncode();
        entry.preserveOriginal = detail->preserveOriginal();
    }
    return entry;
}

void RunJournalKeeper::start()
{
    m_started = true;
    RunFolder::keepFor(m_journal.workFolder, m_journal.path());
    save(false);
}

void RunJournalKeeper::discard()
{
    m_kept = false;
    // A confirmation that never reached the disk leaves a journal there that would send
    // the file again after a power cut: then the removal itself must reach the disk.
    const bool unsynced = m_writer->drop();
    m_journal.remove(unsynced ? StateFile::Durability::PowerCut
                              : StateFile::Durability::ProcessCrash);
}

void RunJournalKeeper::leaveForResume()
{
    if (!m_started || m_run->isFinished())
        return;
    m_kept = true;
    // The program is about to end: the journal must be on disk before it does.
    save(true, true);
}

void RunJournalKeeper::detach()
{
    disconnect(m_run, nullptr, this, nullptr);
    disconnect(m_model, nullptr, this, nullptr);
    m_started = false;
}

void RunJournalKeeper::save(bool durable, bool wait)
{
    m_writer->post(m_journal, durable);
    if (wait)
        m_writer->flush();
}

void RunJournalKeeper::rowsChanged(int first, int last)
{
    if (!m_started || m_run->isFinished())
        return;
    bool changed = false;
    bool confirmed = false;
    for (int row = std::max(first, 0); row <= last && row < m_model->rowCount(); ++row) {
        const RunModel::Row &r = m_model->row(row);
        const qsizetype at = m_files.indexOf(r.file);
        if (at < 0)
            continue;
        RunJournal::Entry &entry = m_journal.files[at];
        const QString state = RunModel::stateKey(r.state);
        if (state == entry.state)
            continue;
        entry.state = state;
        changed = true;
        confirmed = confirmed || entry.isDone();
        // The copy is written down once it is whole, with what it was made from.
        if (r.state == RunModel::State::Encoded) {
            const QString copy = RunFiles::encodedPath(r.file);
            if (!copy.isEmpty() && copy != entry.path) {
                RunJournal::EncodedCopy encoded;
                encoded.path = copy;
                encoded.size = QFileInfo(copy).size();
                encoded.sourceSize = entry.size;
                encoded.sourceModified = entry.modified;
                encoded.profile = m_journal.profileDigest;
                entry.encoded = encoded;
            }
        }
    }
    if (changed)
        save(confirmed);
}

void RunJournalKeeper::runEnded()
{
    if (!m_started)
        return;
    // The final states, as the run left them.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const RunModel::Row &r = m_model->row(row);
        const qsizetype at = m_files.indexOf(r.file);
        if (at >= 0)
            m_journal.files[at].state = RunModel::stateKey(r.state);
    }
    const bool allDone = m_journal.openCount() == 0;
    if (allDone || m_run->wasCancelRequested()) {
        discard();
        return;
    }
    m_kept = true;
    // A run that ended by itself leaves its copies to the session's clean-up: a resume
    // encodes again what it needs. Only a run cut off keeps its folder.
    if (!m_run->result().wasStopped())
        RunFolder::releaseKeep(m_journal.workFolder);
    // Whoever hears of the run's end next (a resume offer, `status`) reads this journal.
    save(true, true);
}

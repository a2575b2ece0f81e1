#pragma once

#include "session/Job.h"

#include <QList>
#include <QVariantMap>

#include <memory>

using namespace Qt::StringLiterals;

class File;
class ServerInterface;
using FilePtr = std::shared_ptr<File>;

// One batch of an upload run with the server client: the files that were ready together,
// sent one after the other. It carries an identity that the server client hands back with
// every report of the batch, so that reports of a batch that is no longer the run's (the
// late failure of a cancelled run) are told apart and dropped.
//
// Ends with the client's batch end: success when the batch ran to its end (whatever the
// single files' answers), else the ErrorResponse that stopped it. stop() asks the client
// to cancel; the batch then ends with the client's report of the cancellation.
class UploadBatch final : public Job
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UploadBatch)

public:
    UploadBatch(quint64 id,
                ServerInterface *server,
                QList<FilePtr> files,
                QVariantMap parameters,
                bool toMediaLibrary,
                QObject *parent = nullptr);

    quint64 id() const { return m_id; }
    QList<FilePtr> files() const { return m_files; }

    // The client's report that the batch ended.
    void batchEnded(const ErrorResponsePtr &result, bool success);
    // The batch is given up without waiting for the client (its run was replaced): it ends
    // now as stopped, and whatever the client still reports for it is dropped by identity.
    void abandon() { emitResult(JobResult::stopped(u"Abandoned"_s)); }

protected:
    void doStart() override;
    bool doStop() override;

private:
    quint64 m_id = 0;
    ServerInterface *m_server = nullptr;
    QList<FilePtr> m_files;
    QVariantMap m_parameters;
    bool m_toMediaLibrary = false;
    bool m_stopRequested = false;
};

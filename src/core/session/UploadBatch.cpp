#include "session/UploadBatch.h"

#include "model/ErrorResponse.h"
#include "server/ServerInterface.h"

UploadBatch::UploadBatch(quint64 id,
                         ServerInterface *server,
                         QList<FilePtr> files,
                         QVariantMap parameters,
                         bool toMediaLibrary,
                         QObject *parent)
    : Job(parent)
    , m_id(id)
    , m_server(server)
    , m_files(std::move(files))
    , m_parameters(std::move(parameters))
    , m_toMediaLibrary(toMediaLibrary)
{}

void UploadBatch::doStart()
{
    // The client asks its delegate for the batch's id during this call; the run holding
    // this batch answers with id().
    if (m_toMediaLibrary)
        m_server->uploadFilesToMediaLibrary(m_files, m_parameters);
    else
        m_server->uploadFilesToProjects(m_files, m_parameters);
}

bool UploadBatch::doStop()
{
    // The client reports the cancellation as the batch's failed end.
    if (!m_stopRequested) {
        m_stopRequested = true;
        m_server->stopUploading();
    }
    return false;
}

void UploadBatch::batchEnded(const ErrorResponsePtr &result, bool success)
{
    if (success)
        emitResult(JobResult::success());
    else if (m_stopRequested)
        emitResult(JobResult::stopped(result));
    else
        emitResult(JobResult::failure(result));
}

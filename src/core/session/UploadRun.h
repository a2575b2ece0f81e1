#pragma once

#include "session/PipelineRun.h"

#include <QVariantMap>

#include <optional>

// An upload run: the files that need encoding go to the encoder, the others to the server at
// once, and every finished encode joins the next batch, so that encoding and uploading
// overlap. Keeps the computer from idle sleep while it runs.
//
// Ends with success when every file was handled (kNotificationDidFinishUploading), with the
// batch's ErrorResponse when a batch failed or was stopped (kNotificationDidFailUploading),
// with "No space left on device." when the disk filled up with no batch out, and as stopped
// when it was cancelled while it only encoded.
class UploadRun final : public PipelineRun
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UploadRun)

public:
    UploadRun(RunContext context,
              QList<FilePtr> files,
              QVariantMap parameters,
              bool toMediaLibrary,
              QObject *parent = nullptr);
    ~UploadRun() override;

    bool isLocalEncode() const override { return false; }
    QVariantMap uploadParameters() const { return m_parameters; }
    bool isUploadingToMediaLibrary() const { return m_toMediaLibrary; }

    void uploadFilesFromQueue() override;

protected:
    void doStart() override;
    void aboutToFinish(const JobResult &result) override;
    void batchFinished(const ErrorResponsePtr &result, bool success) override;
    void encodeFailureEnds(bool isLastVideo) override;
    void diskFullEnds() override;

private:
    QVariantMap m_parameters;
    bool m_toMediaLibrary = false;
};

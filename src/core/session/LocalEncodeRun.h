#pragma once

#include "session/PipelineRun.h"

#include <QDateTime>
#include <QUrl>

// A local run: every file that needs encoding is encoded into the work folder and each
// finished encode is moved into the output folder at once. It ends (success) once every file
// is moved, passed over or failed, with kNotificationDidFinishUploading; a full disk, in the
// work folder or the output folder, ends it with "No space left on device."
class LocalEncodeRun final : public PipelineRun
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalEncodeRun)

public:
    LocalEncodeRun(RunContext context,
                   QList<FilePtr> files,
                   const QUrl &outputDirectory,
                   QObject *parent = nullptr);

    bool isLocalEncode() const override { return true; }
    QUrl localEncodeOutputDirUrl() const { return m_outputDirUrl; }

    void uploadFilesFromQueue() override;

    // The dated form of an output name that is taken: "clip.mp4" becomes
    // "clip 03-03-2024 2.05.09 PM.mp4".
    static QString datedFileName(const QString &fileName, const QDateTime &when);

protected:
    void doStart() override;
    void batchFinished(const ErrorResponsePtr &, bool) override {}
    void encodeFailureEnds(bool isLastVideo) override;
    void diskFullEnds() override;

private:
    void moveQueueToOutputFolder();
    void endIfDone();

    QUrl m_outputDirUrl;
};

#pragma once

#include "encoding/EncoderInterface.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Encoder;

// Runs up to EncodingSettings::parallelEncodes() encode jobs at once (read when a list is
// handed over), each on an Encoder of its own with its own output file. With one, the
// single encoder gets the whole list and behaves exactly as it does alone.
//
// Side by side, jobs are started in list order as encoders come free. The delegate hears
// the same reports as from one encoder: each job's end, with isLastVideo set for the job
// that ends when no other runs or waits; and as progress the sum of the positions of the
// jobs under way, so that "encoded so far" stays the sum of what every job has done. A full
// disk stops every job (their partial outputs are removed) and is reported once.
//
// Probes go to the first encoder, whose bounded pool serves every probe of the session.
class ParallelEncoder final : public QObject, public EncoderInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ParallelEncoder)

public:
    explicit ParallelEncoder(QObject *parent = nullptr);
    ~ParallelEncoder() override;

    void setDelegate(EncoderDelegate *delegate) override { m_delegate = delegate; }
    EncoderDelegate *delegate() const override { return m_delegate; }

    void loadVideoDetailsForFileInBackground(const FilePtr &file) override;
    void encodeFiles(const QList<FilePtr> &files) override;
    void encodeFile(const FilePtr &file) override;
    void stopEncoding() override;

    // Passed on to every encoder, also those made later (see Encoder).
    void setFFmpegPath(const QString &path);
    void setFFprobePath(const QString &path);
    void setWorkFolder(const QString &path);

    // Jobs under way now.
    int runningJobCount() const;

private:
    class Relay;
    struct Slot
    {
        std::unique_ptr<Relay> relay;
        std::unique_ptr<Encoder> encoder;
        FilePtr file; // the job under way; null when the encoder is free
        double position = 0;
    };

    Slot &slotAt(std::size_t index);
    void startNext(Slot &slot);
    void stopSlots();
    // Reports from the encoder of a slot.
    void positionChanged(Slot &slot, double milliseconds);
    void jobEnded(Slot &slot, const FilePtr &file, bool success, bool isLastOfEncoder);
    void diskFull(Slot &slot);

    EncoderDelegate *m_delegate = nullptr;
    std::vector<std::unique_ptr<Slot>> m_slots;
    // Side by side (more than one job allowed and more than one file), or the single
    // encoder's own queue.
    bool m_sideBySide = false;
    std::size_t m_jobs = 1;
    QList<FilePtr> m_queue;
    // Changes with every new list or stop: a report's reaction that finds it changed knows
    // the delegate has started or stopped a run from its callback.
    quint64 m_generation = 0;
    QString m_ffmpegPath;
    QString m_ffprobePath;
    QString m_workFolder;
};

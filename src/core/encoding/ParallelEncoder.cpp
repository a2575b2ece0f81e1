/*
 * Spreads a list of encode jobs over several encoders, kept in slots that are created on demand
 * and reused by later runs. An encoder reports to its slot's relay, which adds the slot and calls
 * positionChanged(), jobEnded() or diskFull(); these merge the reports for the one delegate, and
 * jobEnded() feeds the freed slot from the shared queue. When m_sideBySide is false the queue
 * stays unused and the first encoder's reports pass through as they are. A new list, a single file
 * or a stop goes through stopSlots() first, which raises m_generation.
 */
#include "encoding/ParallelEncoder.h"

#include "encoding/Encoder.h"
#include "encoding/EncoderDelegate.h"
#include "encoding/EncodingSettings.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

// What the encoder of one slot reports, passed on to the parallel encoder.
class ParallelEncoder::Relay final : public EncoderDelegate
{
public:
    // Keeps the slot's index, not the slot, because the relay is built before its slot joins
    // m_slots.
    Relay(ParallelEncoder &owner, std::size_t index)
        : m_owner(owner)
        , m_index(index)
    {}

    void didFinishLoadingDetailsForFile(const FilePtr &file) override
    {
        if (m_owner.m_delegate)
            m_owner.m_delegate->didFinishLoadingDetailsForFile(file);
    }
    void didChangeEncodedState(double milliseconds) override
    {
        m_owner.positionChanged(slot(), milliseconds);
    }
    void didFinishEncodingVideo(const FilePtr &file, bool isLastVideo) override
    {
        m_owner.jobEnded(slot(), file, true, isLastVideo);
    }
    void didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo) override
    {
        m_owner.jobEnded(slot(), file, false, isLastVideo);
    }
    void didRanOutOfSpaceOnDisk() override { m_owner.diskFull(slot()); }
    void didFailToRunTool(const FilePtr &file, const QString &reason) override
    {
        if (m_owner.m_delegate)
            m_owner.m_delegate->didFailToRunTool(file, reason);
    }
    // Asked by the encoder rather than reported to it; without a delegate the answer is no.
    bool shouldEncodeAudioFilesAsMP3() const override
    {
        return m_owner.m_delegate && m_owner.m_delegate->shouldEncodeAudioFilesAsMP3();
    }

private:
    // Valid only once slotAt() has appended the slot, so an encoder must not report while it is
    // being set up.
    Slot &slot() const { return *m_owner.m_slots.at(m_index); }

    ParallelEncoder &m_owner;
    std::size_t m_index;
};

namespace {

// The partial output of a stopped job; never the source itself.
void removePartialOutput(const FilePtr &file)
{
    // A file that was never probed has no detail and so no known output. toLocalFile() gives an
    // empty string for a URL that is not a local file, and that is skipped as well.
    const auto detail = file ? file->videoDetail() : nullptr;
    if (!detail)
        return;
    const QString output = detail->encodedVideoUrl().toLocalFile();
    if (!output.isEmpty() && output != file->url().toLocalFile() && QFileInfo::exists(output))
        QFile::remove(output);
}

} // namespace

ParallelEncoder::ParallelEncoder(QObject *parent)
    : QObject(parent)
{
    // The first slot exists from here on, so m_slots.front() needs no check elsewhere.
    slotAt(0);
}

ParallelEncoder::~ParallelEncoder()
{
    // Nothing of an encoder going away reaches a relay that is gone.
    for (auto &slot : m_slots) {
        slot->encoder->setDelegate(nullptr);
        slot->encoder.reset();
    }
}

// Creates the slots up to the index and returns that one. Slots are held by pointer, so a Slot
// reference stays valid when the vector grows. Slots are not removed before destruction; an idle
// one has a null file and adds nothing to sums or to the test for the last job.
ParallelEncoder::Slot &ParallelEncoder::slotAt(std::size_t index)
{
    while (m_slots.size() <= index) {
        auto slot = std::make_unique<Slot>();
        // The size before the append is the index the new slot will get.
        slot->relay = std::make_unique<Relay>(*this, m_slots.size());
        slot->encoder = std::make_unique<Encoder>();
        slot->encoder->setDelegate(slot->relay.get());
        // Later encoders share the output paths of the first, since their jobs run at the same
        // time and must not pick the same output file.
        if (!m_slots.empty())
            slot->encoder->shareOutputPathsWith(*m_slots.front()->encoder);
        // Paths set before this slot existed are handed over now; one that was never set leaves
        // the encoder's own default in place.
        if (!m_ffmpegPath.isEmpty())
            slot->encoder->setFFmpegPath(m_ffmpegPath);
        if (!m_ffprobePath.isEmpty())
            slot->encoder->setFFprobePath(m_ffprobePath);
        if (!m_workFolder.isEmpty())
            slot->encoder->setWorkFolder(m_workFolder);
        m_slots.push_back(std::move(slot));
    }
    return *m_slots.at(index);
}

void ParallelEncoder::setFFmpegPath(const QString &path)
{
    m_ffmpegPath = path;
    for (auto &slot : m_slots)
        slot->encoder->setFFmpegPath(path);
}

void ParallelEncoder::setFFprobePath(const QString &path)
{
    m_ffprobePath = path;
    for (auto &slot : m_slots)
        slot->encoder->setFFprobePath(path);
}

void ParallelEncoder::setWorkFolder(const QString &path)
{
    m_workFolder = path;
    for (auto &slot : m_slots)
        slot->encoder->setWorkFolder(path);
}

int ParallelEncoder::runningJobCount() const
{
    // Asks the encoders rather than slot.file, so it also counts the job of a lone encoder, for
    // which slot.file stays null.
    int count = 0;
    for (const auto &slot : m_slots)
        count += slot->encoder->isEncoderRunning() ? 1 : 0;
    return count;
}

void ParallelEncoder::loadVideoDetailsForFileInBackground(const FilePtr &file)
{
    m_slots.front()->encoder->loadVideoDetailsForFileInBackground(file);
}

void ParallelEncoder::stopSlots()
{
    // The generation rises and the queue empties before an encoder is stopped: should one report
    // an end while stopping, jobEnded() finds nothing to start.
    ++m_generation;
    m_queue.clear();
    for (auto &slot : m_slots) {
        if (slot->encoder->isEncoderRunning())
            slot->encoder->stopEncoding();
        slot->file.reset();
        slot->position = 0;
    }
}

void ParallelEncoder::encodeFiles(const QList<FilePtr> &files)
{
    stopSlots();
    m_jobs = std::size_t(EncodingSettings::parallelEncodes());
    // Three allowed jobs with one file, or one allowed job with ten files, both take the single
    // encoder.
    m_sideBySide = m_jobs > 1 && files.size() > 1;
    if (!m_sideBySide) {
        m_slots.front()->encoder->encodeFiles(files);
        return;
    }
    Encoder &first = *m_slots.front()->encoder;
    first.prepareForRun();
    m_queue = files;
    // Ends at the shorter of the two: with four jobs allowed and three files, three slots are
    // filled and the queue is empty.
    for (std::size_t i = 0; i < m_jobs && !m_queue.isEmpty(); ++i) {
        Slot &slot = slotAt(i);
        // An encoder that ran a list alone before keeps nothing of it.
        slot.encoder->encodeFiles({});
        startNext(slot);
    }
}

void ParallelEncoder::encodeFile(const FilePtr &file)
{
    stopSlots();
    m_sideBySide = false;
    m_slots.front()->encoder->encodeFile(file);
}

void ParallelEncoder::stopEncoding()
{
    stopSlots();
}

void ParallelEncoder::startNext(Slot &slot)
{
    // The queue must not be empty here; callers check it. The file is set before the encoder
    // starts, so that a report sees the slot as busy.
    slot.file = m_queue.takeFirst();
    slot.position = 0;
    slot.encoder->encodeFile(slot.file);
}

void ParallelEncoder::positionChanged(Slot &slot, double milliseconds)
{
    if (!m_delegate)
        return;
    if (!m_sideBySide) {
        m_delegate->didChangeEncodedState(milliseconds);
        return;
    }
    // With one job at 4000 ms and another at 2500 ms the delegate hears 6500. A slot without a
    // file adds nothing, so a finished job leaves the sum.
    slot.position = milliseconds;
    double sum = 0;
    for (const auto &each : m_slots)
        sum += each->file ? each->position : 0.0;
    m_delegate->didChangeEncodedState(sum);
}

void ParallelEncoder::jobEnded(Slot &slot, const FilePtr &file, bool success, bool isLastOfEncoder)
{
    bool isLast = isLastOfEncoder;
    if (m_sideBySide) {
        // The slot is freed before the search for other jobs, or its own file would keep isLast
        // false. A failed job frees it just as a successful one does.
        slot.file.reset();
        slot.position = 0;
        isLast = m_queue.isEmpty();
        for (const auto &each : m_slots)
            isLast = isLast && !each->file;
    }
    // Taken before the callback, to be compared after it.
    const quint64 generation = m_generation;
    if (m_delegate) {
        if (success)
            m_delegate->didFinishEncodingVideo(file, isLast);
        else
            m_delegate->didOccureProblemWhileEncodingFile(file, isLast);
    }
    // The delegate may have stopped this run or started another from its callback.
    if (!m_sideBySide || generation != m_generation || m_queue.isEmpty() || slot.file)
        return;
    startNext(slot);
}

void ParallelEncoder::diskFull(Slot &slot)
{
    if (m_sideBySide) {
        // The disk is as full for every job: all stop, and their partial outputs go.
        const FilePtr own = slot.file;
        // The reporting slot is left out here; stopSlots() below covers it. Its file is copied
        // beforehand because stopSlots() clears slot.file.
        for (auto &each : m_slots) {
            if (each.get() == &slot || !each->file)
                continue;
            const FilePtr file = each->file;
            each->encoder->stopEncoding();
            removePartialOutput(file);
        }
        removePartialOutput(own);
        stopSlots();
    }
    // Told last, when the slots are already clear, so the delegate may start a new run from this
    // callback.
    if (m_delegate)
        m_delegate->didRanOutOfSpaceOnDisk();
}

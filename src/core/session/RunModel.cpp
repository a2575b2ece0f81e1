/*
 * Keeps one row of state, progress and reason per file of a run and serves the rows to views as a
 * flat table. reset() builds the rows, then the run reports through the writing methods, which
 * find a file's row with indexOf() and ignore a file that has none. The state changes leave a row
 * alone once isFinal() holds, so late reports cannot undo an ending. Changes shown in the table go
 * out through rowChanged(), which RunJournalKeeper also listens to, while stepChanged() tells of a
 * new current encode or upload. endOpenRows() closes whatever the run left open.
 */
#include "session/RunModel.h"

#include "model/File.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

int wholePercent(double part, double whole)
{
    // Also covers a row whose duration was never set: it stays at 0 instead of dividing by zero.
    if (whole <= 0)
        return 0;
    // Rounded down, so that a row shows 100 only once it is done.
    return std::clamp(int(std::floor(part * 100.0 / whole)), 0, 100);
}

} // namespace

RunModel::RunModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

RunModel::~RunModel() = default;

int RunModel::rowCount(const QModelIndex &parent) const
{
    // The table has no tree below it, so a valid parent, which is a cell, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RunModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    // These roles answer for the whole row, whatever the column; only DisplayRole goes on to the
    // switch by column below.
    switch (role) {
    case StateRole:
        return int(r.state);
    case PercentRole:
        return r.percent;
    case ReasonRole:
        return r.reason;
    case FileRole:
        return QVariant::fromValue(r.file);
    case SourceSizeRole:
        return r.sourceSize;
    case UploadSizeRole:
        return r.uploadSize;
    case BytesSentRole:
        return r.bytesSent;
    case Qt::ToolTipRole:
        // An invalid QVariant means no tooltip at all.
        return r.reason.isEmpty() ? QVariant() : QVariant(r.reason);
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case NameColumn:
        return r.file ? r.file->url().fileName() : QString();
    case StateColumn:
        if (r.state == State::Encoding || r.state == State::Uploading)
            return (r.state == State::Encoding
                        ? QCoreApplication::translate("RunModel", "Encoding %1%")
                        : QCoreApplication::translate("RunModel", "Uploading %1%"))
                .arg(r.percent);
        return stateName(r.state);
    case ProgressColumn:
        return r.percent;
    case ReasonColumn:
        return r.reason;
    default:
        return {};
    }
}

QVariant RunModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QCoreApplication::translate("RunModel", "Name");
    case StateColumn:
        return QCoreApplication::translate("RunModel", "State");
    case ProgressColumn:
        return QCoreApplication::translate("RunModel", "Progress");
    case ReasonColumn:
        return QCoreApplication::translate("RunModel", "Reason");
    default:
        return {};
    }
}

int RunModel::indexOf(const FilePtr &file) const
{
    // Compares pointers, not paths: another File object for the same path is not found. A file
    // listed twice is found at its first row.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).file == file)
            return i;
    return -1;
}

int RunModel::countIn(State state) const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [state](const Row &r) {
        return r.state == state;
    }));
}

QList<FilePtr> RunModel::filesIn(State state) const
{
    QList<FilePtr> files;
    for (const Row &r : m_rows)
        if (r.state == state)
            files.append(r.file);
    return files;
}

bool RunModel::isFinal(State state)
{
    switch (state) {
    case State::Uploaded:
    case State::Saved:
    case State::Skipped:
    case State::Failed:
    case State::NotAttempted:
    case State::Cancelled:
        return true;
    // Waiting, Encoding, Encoded and Uploading land here. A state added to the enum counts as open
    // until it is listed above.
    default:
        return false;
    }
}

QString RunModel::stateName(State state)
{
    switch (state) {
    case State::Waiting:
        return QCoreApplication::translate("RunModel", "Waiting");
    case State::Encoding:
        return QCoreApplication::translate("RunModel", "Encoding");
    case State::Encoded:
        return QCoreApplication::translate("RunModel", "Encoded");
    case State::Uploading:
        return QCoreApplication::translate("RunModel", "Uploading");
    case State::Uploaded:
        return QCoreApplication::translate("RunModel", "Uploaded");
    case State::Saved:
        return QCoreApplication::translate("RunModel", "Saved");
    case State::Skipped:
        return QCoreApplication::translate("RunModel", "Nothing to encode");
    case State::Failed:
        return QCoreApplication::translate("RunModel", "Failed");
    case State::NotAttempted:
        return QCoreApplication::translate("RunModel", "Not attempted");
    case State::Cancelled:
        return QCoreApplication::translate("RunModel", "Cancelled");
    }
    return {};
}

// The keys are not translated: RunJournalKeeper stores them in the journal and compares them to
// detect a change, and a journal entry starts as "waiting", which must match the key here.
QString RunModel::stateKey(State state)
{
    switch (state) {
    case State::Waiting:
        return u"waiting"_s;
    case State::Encoding:
        return u"encoding"_s;
    case State::Encoded:
        return u"encoded"_s;
    case State::Uploading:
        return u"uploading"_s;
    case State::Uploaded:
        return u"uploaded"_s;
    case State::Saved:
        return u"saved"_s;
    case State::Skipped:
        return u"skipped"_s;
    case State::Failed:
        return u"failed"_s;
    case State::NotAttempted:
        return u"notAttempted"_s;
    case State::Cancelled:
        return u"cancelled"_s;
    }
    return {};
}

QString RunModel::notAttemptedReason()
{
    return QCoreApplication::translate("RunModel", "Not attempted: the run stopped");
}

QString RunModel::sentBeforeTheStopReason()
{
    return QCoreApplication::translate(
        "RunModel", "Stopped after the whole file was sent: the server may have stored it");
}

void RunModel::reset(const QList<FilePtr> &files, bool isLocalEncode)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(files.size());
    for (const FilePtr &file : files) {
        Row r;
        r.file = file;
        // A null file or a size not above zero counts as 0, so a negative number could never wrap
        // into a huge unsigned one.
        r.sourceSize = file && file->size() > 0 ? quint64(file->size()) : 0;
        // Stands in until uploadStarted() gives the size really sent.
        r.uploadSize = r.sourceSize;
        m_rows.append(r);
    }
    m_isLocalEncode = isLocalEncode;
    m_encodeCount = 0;
    m_encodingRow = -1;
    m_uploadingRow = -1;
    m_encodesStarted = 0;
    m_uploadsStarted = 0;
    // Emits modelReset, whose listeners read the rows at once, so the rows and counters must all
    // be set before it.
    endResetModel();
    emit stepChanged();
}

void RunModel::setToEncode(const FilePtr &file, double durationMilliseconds)
{
    const int i = indexOf(file);
    // The flag keeps a second call from counting the file twice; the first duration stays. Call it
    // after reset(), which clears flags and count.
    if (i < 0 || m_rows.at(i).toEncode)
        return;
    m_rows[i].toEncode = true;
    m_rows[i].duration = durationMilliseconds;
    ++m_encodeCount;
}

void RunModel::encodingStarted(const FilePtr &file)
{
    const int i = indexOf(file);
    // A repeated start is dropped, or it would set the percent back to 0 and use up another
    // ordinal.
    if (i < 0 || isFinal(m_rows.at(i).state) || m_rows.at(i).state == State::Encoding)
        return;
    Row &r = m_rows[i];
    r.state = State::Encoding;
    r.percent = 0;
    r.encodeOrdinal = ++m_encodesStarted;
    m_encodingRow = i;
    rowChanged(i);
    emit stepChanged();
}

void RunModel::encodingProgress(const FilePtr &file, double milliseconds)
{
    const int i = indexOf(file);
    if (i < 0)
        return;
    // A progress report may be the first news of an encode, so it starts the row itself.
    if (m_rows.at(i).state != State::Encoding)
        encodingStarted(file);
    // encodingStarted() refuses a row already final, so the state is checked again.
    if (m_rows.at(i).state != State::Encoding)
        return;
    // Held at 99 until setState() reports Encoded: 61,000 ms of a 60,000 ms video gives 100 from
    // wholePercent(), then 99 here.
    const int percent = std::min(99, wholePercent(milliseconds, m_rows.at(i).duration));
    if (percent == m_rows.at(i).percent)
        return;
    m_rows[i].percent = percent;
    rowChanged(i);
}

void RunModel::uploadStarted(const FilePtr &file, quint64 uploadSize)
{
    const int i = indexOf(file);
    if (i < 0 || isFinal(m_rows.at(i).state))
        return;
    Row &r = m_rows[i];
    r.state = State::Uploading;
    r.percent = 0;
    r.bytesSent = 0;
    r.uploadSize = uploadSize;
    // A file sent again after a pause or a retry keeps its place in the count.
    if (r.uploadOrdinal == 0)
        r.uploadOrdinal = ++m_uploadsStarted;
    m_uploadingRow = i;
    rowChanged(i);
    emit stepChanged();
}

void RunModel::addBytesSent(const FilePtr &file, quint64 bytes)
{
    const int i = indexOf(file);
    if (i < 0 || m_rows.at(i).state != State::Uploading)
        return;
    Row &r = m_rows[i];
    // The request's framing is sent too: the count is held at the file's size.
    r.bytesSent = std::min(r.uploadSize, r.bytesSent + bytes);
    const int percent = std::min(99, wholePercent(double(r.bytesSent), double(r.uploadSize)));
    // The byte count moves with each call, but views are told only when the whole percent does.
    // With 1,000,000 bytes to send, going from 500,000 to 504,000 stays at 50 and emits nothing.
    if (percent != r.percent) {
        r.percent = percent;
        rowChanged(i);
    }
}

quint64 RunModel::uploadStopped(const FilePtr &file)
{
    const int i = indexOf(file);
    if (i < 0 || m_rows.at(i).state != State::Uploading)
        return 0;
    Row &r = m_rows[i];
    // Taken before the reset to 0 below, since the caller gets this number back.
    const quint64 sent = r.bytesSent;
    // An encoded copy is still there to send, so such a row returns to Encoded at 100 rather than
    // to Waiting at 0. Its upload ordinal stays for the next try.
    r.state = r.toEncode ? State::Encoded : State::Waiting;
    r.percent = r.toEncode ? 100 : 0;
    r.bytesSent = 0;
    if (m_uploadingRow == i)
        m_uploadingRow = -1;
    rowChanged(i);
    emit stepChanged();
    return sent;
}

void RunModel::setState(const FilePtr &file, State state, const QString &reason)
{
    const int i = indexOf(file);
    if (i < 0 || isFinal(m_rows.at(i).state))
        return;
    Row &r = m_rows[i];
    r.state = state;
    if (!reason.isEmpty())
        r.reason = reason;
    // Other states keep the percent reached, so a file that failed at 40 still shows 40.
    if (state == State::Encoded || state == State::Uploaded || state == State::Saved)
        r.percent = 100;
    if (state == State::Uploaded)
        r.bytesSent = r.uploadSize;
    // Setting Encoding or Uploading here does not make the row the current one; encodingStarted()
    // and uploadStarted() do that. Leaving those states clears it, and stepChanged() follows only
    // then.
    bool step = false;
    if (m_encodingRow == i && state != State::Encoding) {
        m_encodingRow = -1;
        step = true;
    }
    if (m_uploadingRow == i && state != State::Uploading) {
        m_uploadingRow = -1;
        step = true;
    }
    rowChanged(i);
    if (step)
        emit stepChanged();
}

void RunModel::setReason(const FilePtr &file, const QString &reason)
{
    const int i = indexOf(file);
    // Must come before the final state is set. A later setState() without a reason then keeps this
    // one.
    if (i < 0 || isFinal(m_rows.at(i).state) || reason.isEmpty())
        return;
    m_rows[i].reason = reason;
    rowChanged(i);
}

void RunModel::setSavedPath(const FilePtr &file, const QString &path)
{
    // Works on a final row too and emits nothing; savedPaths() lists the path only once the row is
    // Saved.
    const int i = indexOf(file);
    if (i >= 0)
        m_rows[i].savedPath = path;
}

QStringList RunModel::savedPaths() const
{
    QStringList paths;
    for (const Row &r : m_rows) {
        if (r.state == State::Saved && !r.savedPath.isEmpty())
            paths << r.savedPath;
    }
    return paths;
}

// With rows Uploaded, Uploading and Waiting, a call with NotAttempted and Failed leaves the first
// alone, fails the second with the given reason and marks the third NotAttempted.
void RunModel::endOpenRows(State state, State underWay, const QString &reason)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows.at(i);
        if (isFinal(r.state))
            continue;
        // Only the file being sent is cut off; one being encoded is simply not sent.
        const State ending = i == m_uploadingRow ? underWay : state;
        QString why = reason;
        // The given reason thus reaches only endings such as Failed. A cancelled row gets a text
        // only if its whole body was sent; the empty one leaves any earlier reason in place.
        if (ending == State::NotAttempted)
            why = notAttemptedReason();
        else if (ending == State::Cancelled)
            why = i == m_uploadingRow && wasSentWhole(r) ? sentBeforeTheStopReason() : QString();
        setState(r.file, ending, why);
    }
}

void RunModel::rowChanged(int index)
{
    // Covers all columns and names no roles, so views read the whole row again.
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class File;
using FilePtr = std::shared_ptr<File>;

// What became of each file of the current (or last) run, one row per file in the order the
// run was given them. The run writes it as its jobs report (on the main thread); screens show
// it as a table and the command line reads the states for its result.
//
// A row goes Waiting → (Encoding n % → Encoded) → Uploading n % → Uploaded, or ends as
// Failed (with the reason), NotAttempted (the run stopped before it was tried) or Cancelled
// (the user stopped the run). A local run ends its rows as Saved (moved into the output
// folder) or Skipped (nothing to encode, nothing to move). Final states never change again
// within a run; a new run starts the model over.
class RunModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunModel)

public:
    enum class State {
        Waiting,
        Encoding,
        Encoded,
        Uploading,
        Uploaded,
        Saved,
        Skipped,
        Failed,
        NotAttempted,
        Cancelled,
    };
    Q_ENUM(State)

    enum Column { NameColumn, StateColumn, ProgressColumn, ReasonColumn, ColumnCount };

    enum Role {
        StateRole = Qt::UserRole + 1, // RunModel::State as int
        PercentRole,                  // 0…100 of the row's current step (encode or upload)
        ReasonRole,                   // why it failed or was not attempted
        FileRole,                     // the FilePtr
        SourceSizeRole,               // bytes of the user's file
        UploadSizeRole,               // bytes this row sends (encoded copy, original too)
        BytesSentRole,                // bytes of it sent so far
    };

    struct Row
    {
        FilePtr file;
        State state = State::Waiting;
        bool toEncode = false;
        // The row's step progress, 0…100, whole numbers: encoding while Encoding, the
        // upload while Uploading, 100 once Encoded/Uploaded/Saved.
        int percent = 0;
        double duration = 0; // milliseconds to encode
        quint64 sourceSize = 0;
        quint64 uploadSize = 0;
        quint64 bytesSent = 0;
        // 1-based position among the files encoded and the files sent, 0 before it starts.
        int encodeOrdinal = 0;
        int uploadOrdinal = 0;
        QString reason;
        // Where a local run put the file's encoded copy (Saved); empty otherwise.
        QString savedPath;
    };

    explicit RunModel(QObject *parent = nullptr);
    ~RunModel() override;

    // --- reading ----------------------------------------------------------------------------
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<Row> &rows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(index); }
    // -1 when the file is not one of the run's.
    int indexOf(const FilePtr &file) const;
    bool isLocalEncode() const { return m_isLocalEncode; }
    // Files of the run that are encoded (to be, or were).
    int encodeCount() const { return m_encodeCount; }
    // The row being encoded / sent now, -1 when none is.
    int encodingRow() const { return m_encodingRow; }
    int uploadingRow() const { return m_uploadingRow; }
    int countIn(State state) const;
    QList<FilePtr> filesIn(State state) const;
    // The files a local run saved into its output folder, in run order.
    QStringList savedPaths() const;

    static bool isFinal(State state);
    // "Waiting", "Encoding", "Uploaded", "Not attempted"… as a user reads them.
    static QString stateName(State state);
    // The state as the command line's result spells it: "waiting", "notAttempted"…
    static QString stateKey(State state);
    // The reason given to files the run never tried.
    static QString notAttemptedReason();
    // A file stopped after its whole body had been handed to the connection: a slow server
    // may still read it to the end and store it, so it is not reported as simply cancelled.
    static QString sentBeforeTheStopReason();
    static bool wasSentWhole(const Row &row)
    {
        return row.uploadSize > 0 && row.bytesSent >= row.uploadSize;
    }

    // --- writing (the run) -----------------------------------------------------------------
    void reset(const QList<FilePtr> &files, bool isLocalEncode);
    void setToEncode(const FilePtr &file, double durationMilliseconds);
    void encodingStarted(const FilePtr &file);
    void encodingProgress(const FilePtr &file, double milliseconds);
    void uploadStarted(const FilePtr &file, quint64 uploadSize);
    void addBytesSent(const FilePtr &file, quint64 bytes);
    // The upload under way was stopped to go again later from its start: the row waits
    // again (Encoded when it was encoded), with nothing sent. Returns the bytes it had sent.
    quint64 uploadStopped(const FilePtr &file);
    // Any state; a final state of a row is kept (the first ending wins), and a reason given
    // is kept over a later empty one.
    void setState(const FilePtr &file, State state, const QString &reason = {});
    // A reason for a file before its state is known (the server's refusal comes just
    // before the file's answer).
    void setReason(const FilePtr &file, const QString &reason);
    // The file's encoded copy is now at path (a local run's move); its state follows apart.
    void setSavedPath(const FilePtr &file, const QString &path);
    // The run ended: every row not yet final becomes `state` (NotAttempted or Cancelled),
    // the row being sent at the moment becomes `underWay` (with `reason` when Failed).
    void endOpenRows(State state, State underWay, const QString &reason);

signals:
    // The row being encoded or sent changed (the step line follows it).
    void stepChanged();

private:
    void rowChanged(int index);

    QList<Row> m_rows;
    bool m_isLocalEncode = false;
    int m_encodeCount = 0;
    int m_encodingRow = -1;
    int m_uploadingRow = -1;
    int m_encodesStarted = 0;
    int m_uploadsStarted = 0;
};

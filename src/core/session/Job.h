#pragma once

#include <QObject>
#include <QString>

#include <memory>

using namespace Qt::StringLiterals;

class ErrorResponse;
using ErrorResponsePtr = std::shared_ptr<ErrorResponse>;

// How a job ended: success (no error), or the ErrorResponse that says why not. A job that
// was stopped carries an error too, marked as stopped, so a caller can tell a cancellation
// it asked for from a failure.
class JobResult final
{
public:
    JobResult() = default;
    static JobResult success() { return {}; }
    static JobResult failure(const ErrorResponsePtr &error);
    static JobResult failure(const QString &message);
    static JobResult stopped(const QString &message = u"Stopped"_s);
    static JobResult stopped(const ErrorResponsePtr &error);

    bool isSuccess() const { return !m_error; }
    bool wasStopped() const { return m_stopped; }
    ErrorResponsePtr error() const { return m_error; }
    QString message() const;

private:
    ErrorResponsePtr m_error;
    bool m_stopped = false;
};

// A piece of long work in the shape of KDE's KJob: it is started, may be stopped, and ends
// exactly once with a result value, reported by finished(). Whatever happens afterwards
// (a late callback, a second stop, destruction) reports nothing more.
//
// start() begins the work at once; the work itself never blocks: it goes on from callbacks
// on the event loop. A job stopped before it was started ends at once as stopped and never
// starts. A job destroyed while it runs ends as stopped, from its destructor (where only
// Job's own part is left: handlers must not call back into the derived job).
class Job : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Job)

public:
    enum class State { NotStarted, Running, Finished };

    explicit Job(QObject *parent = nullptr);
    ~Job() override;

    void start();
    // KJob's way: starts on the next turn of the event loop, so that a caller can connect
    // to finished() after this returns. A stop before then ends the job unstarted.
    void startLater();
    // Asks the job to end now. A running job ends as stopped (unless its own stop step
    // ends it otherwise, for example with the failure that the stop caused).
    void stop();

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    bool isFinished() const { return m_state == State::Finished; }
    // Valid once finished.
    JobResult result() const { return m_result; }

signals:
    void finished(const JobResult &result);

protected:
    // The work; may end the job at once with emitResult().
    virtual void doStart() = 0;
    // Stops the work. Returns whether the job has ended (emitResult called) or should end
    // as stopped now (true, the default), or will end later by itself (false), for example
    // when it waits for the end of something it asked to stop.
    virtual bool doStop() { return true; }
    // Called once, right before finished() is emitted: release what the run held.
    virtual void aboutToFinish(const JobResult & /*result*/) {}

    // Ends the job with the result; ignored when it has ended already.
    void emitResult(const JobResult &result);

private:
    State m_state = State::NotStarted;
    JobResult m_result;
};

Q_DECLARE_METATYPE(JobResult)

/*
 * Carries a job from not started through running to finished and builds the results it reports.
 * Normal endings go through emitResult(), while the destructor reports by itself; the state check
 * in both is what keeps finished() to one emission.
 */
#include "session/Job.h"

#include "model/ErrorResponse.h"

JobResult JobResult::failure(const ErrorResponsePtr &error)
{
    JobResult result;
    // A null error is replaced by an empty one, since a result without an error would read as
    // success.
    result.m_error = error ? error : std::make_shared<ErrorResponse>();
    return result;
}

JobResult JobResult::failure(const QString &message)
{
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(message);
    return failure(error);
}

JobResult JobResult::stopped(const QString &message)
{
    JobResult result = failure(message);
    result.m_stopped = true;
    return result;
}

JobResult JobResult::stopped(const ErrorResponsePtr &error)
{
    JobResult result = failure(error);
    result.m_stopped = true;
    return result;
}

QString JobResult::message() const
{
    return m_error ? m_error->message() : QString();
}

Job::Job(QObject *parent)
    : QObject(parent)
{}

Job::~Job()
{
    // Destroyed while running (or never started): the job still ends, once. The derived
    // part is gone, so aboutToFinish() is not called; derived jobs release what they hold
    // in their own destructors.
    if (m_state != State::Finished) {
        m_state = State::Finished;
        m_result = JobResult::stopped();
        emit finished(m_result);
    }
}

void Job::start()
{
    if (m_state != State::NotStarted)
        return;
    m_state = State::Running;
    doStart();
}

void Job::startLater()
{
    // If stop() runs before the queued call arrives, start() finds the job finished and does
    // nothing.
    QMetaObject::invokeMethod(this, &Job::start, Qt::QueuedConnection);
}

void Job::stop()
{
    switch (m_state) {
    case State::Finished:
        return;
    case State::NotStarted:
        emitResult(JobResult::stopped());
        return;
    case State::Running:
        if (doStop())
            emitResult(JobResult::stopped());
        return;
    }
}

void Job::emitResult(const JobResult &result)
{
    if (m_state == State::Finished)
        return;
    // Set before the hook and the signal, so a stop() or emitResult() made from either is ignored.
    m_state = State::Finished;
    m_result = result;
    aboutToFinish(result);
    emit finished(result);
}

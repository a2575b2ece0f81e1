/*
 * Checks the decisions made after an upload attempt ends badly: whether to try again, how long to
 * wait and what to tell the user. A transport result goes through classify(), which gives a
 * verdict with a reason and perhaps a wait asked for by the server; delayFor() then turns the
 * attempt number and that verdict into a delay, and the notice puts it into words. The current
 * time and the jitter are passed in as arguments, so each expected delay is an exact number and no
 * test has to wait.
 */
#include "server/UploadRetry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Result = UploadTransport::Result;
using std::chrono::milliseconds;

// Lets a Result be stored in a QVariant, which the addColumn() and QFETCH() calls for this type
// depend on. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Result)

namespace {

// A fixed moment in UTC. Waits given as a date are measured from it, so 12:00:30 GMT on the same
// day means 30 seconds.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0), Qt::UTC);

Result answered(int status, const QByteArray &retryAfter = {})
{
    Result result;
    result.outcome = Result::Outcome::Answered;
    result.status = status;
    result.retryAfter = retryAfter;
    return result;
}

// Leaves the flags for time-out, certificate and answer size at their defaults; rows that need one
// set it on the returned value.
Result failed(const QString &error)
{
    Result result;
    result.outcome = Result::Outcome::Failed;
    result.errorString = error;
    return result;
}

} // namespace

class TestUploadRetry : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<Result>("result");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<qint64>("retryAfterMs"); // -1: none
        QTest::addColumn<QString>("reason");

        // The transport's own error text does not reach the reason: a reset and a refused
        // connection both read "Connection lost."
        QTest::newRow("connection dropped")
            << failed(u"Connection reset by peer"_s) << true << qint64(-1) << u"Connection lost."_s;
        QTest::newRow("connection refused") << failed(u"Couldn't connect to server"_s) << true
                                            << qint64(-1) << u"Connection lost."_s;
        // A time-out is still a failed transfer and can be retried; the flag only selects a
        // different sentence.
        Result timedOut = failed(u"Operation timed out"_s);
        timedOut.timedOut = true;
        QTest::newRow("time-out") << timedOut << true << qint64(-1)
                                  << u"The server did not respond."_s;
        QTest::newRow("HTTP 500") << answered(500) << true << qint64(-1)
                                  << u"The server had a problem."_s;
        QTest::newRow("HTTP 502") << answered(502) << true << qint64(-1)
                                  << u"The server had a problem."_s;
        QTest::newRow("503 without Retry-After")
            << answered(503) << true << qint64(-1) << u"The server is not available."_s;
        QTest::newRow("503 with Retry-After")
            << answered(503, "7") << true << qint64(7000) << u"The server is not available."_s;
        // Retry-After may also be an HTTP date. From 12:00:00 to 12:00:30 is 30 s, hence 30000 ms.
        QTest::newRow("429 with a date") << answered(429, "Sat, 14 Mar 2026 12:00:30 GMT") << true
                                         << qint64(30000) << u"The server is busy."_s;
        // Only 429 and 503 speak of when to come back.
        QTest::newRow("500 with Retry-After")
            << answered(500, "7") << true << qint64(-1) << u"The server had a problem."_s;

        // The outcome is Failed, as for a dropped connection, but this flag makes it final:
        // another attempt would meet the same certificate. Final verdicts carry no reason.
        Result certificate = failed(u"SSL certificate problem"_s);
        certificate.certificateRefused = true;
        QTest::newRow("certificate") << certificate << false << qint64(-1) << QString();
        Result tooLarge = failed(u"larger"_s);
        tooLarge.answerTooLarge = true;
        QTest::newRow("answer too large") << tooLarge << false << qint64(-1) << QString();
        Result changed;
        changed.outcome = Result::Outcome::FileFailed;
        changed.errorString = u"The file changed while uploading"_s;
        QTest::newRow("file changed or missing") << changed << false << qint64(-1) << QString();
        // These client errors are final, in contrast to 429 above, which shares their range but
        // asks for a later attempt.
        QTest::newRow("HTTP 404") << answered(404) << false << qint64(-1) << QString();
        QTest::newRow("HTTP 403") << answered(403) << false << qint64(-1) << QString();
        QTest::newRow("HTTP 413") << answered(413) << false << qint64(-1) << QString();
    }

    void classify()
    {
        QFETCH(Result, result);
        QFETCH(bool, transient);
        QFETCH(qint64, retryAfterMs);
        QFETCH(QString, reason);
        const UploadRetry::Verdict verdict = UploadRetry::classify(result, kNow);
        QCOMPARE(verdict.transient, transient);
        // Checks presence before the value, because reading an empty optional is undefined. The
        // table uses -1 for "none" since 0 is a real wait.
        QCOMPARE(verdict.retryAfter.has_value(), retryAfterMs >= 0);
        if (verdict.retryAfter)
            QCOMPARE(qint64(verdict.retryAfter->count()), retryAfterMs);
        QCOMPARE(verdict.reason, reason);
    }

    void retryAfter_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ms"); // -1: unreadable
        QTest::newRow("seconds") << QByteArray("120") << qint64(120000);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        QTest::newRow("spaces") << QByteArray(" 3 ") << qint64(3000);
        // The number of seconds is too large for 32 bits. It has to be read in full and then cut
        // to the limit of 300000 ms, not wrapped round or rejected.
        QTest::newRow("more than five minutes") << QByteArray("86400000000") << qint64(300000);
        // A negative number counts as unreadable, so no wait is set. A date already passed is
        // readable and means a wait of zero.
        QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
        QTest::newRow("date ahead") << QByteArray("Sat, 14 Mar 2026 12:01:00 GMT") << qint64(60000);
        QTest::newRow("date passed") << QByteArray("Sat, 14 Mar 2026 11:00:00 GMT") << qint64(0);
        QTest::newRow("words") << QByteArray("soon") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }

    void retryAfter()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, ms);
        const auto parsed = UploadRetry::parseRetryAfter(value, kNow);
        QCOMPARE(parsed.has_value(), ms >= 0);
        if (parsed)
            QCOMPARE(qint64(parsed->count()), ms);
    }

    // 2, 4, 8 … s, a quarter more at most as jitter, and never more than five minutes.
    void backoff()
    {
        // The second argument is the jitter as a fraction from 0 to 1 of the extra quarter. For
        // attempt 3 the base is 8000 ms, so 0.5 gives 8000 + 2000 × 0.5 = 9000 ms.
        QCOMPARE(UploadRetry::backoff(1, 0.0), 2000ms);
        QCOMPARE(UploadRetry::backoff(2, 0.0), 4000ms);
        QCOMPARE(UploadRetry::backoff(3, 0.0), 8000ms);
        QCOMPARE(UploadRetry::backoff(3, 1.0), 10000ms);
        QCOMPARE(UploadRetry::backoff(3, 0.5), 9000ms);
        QCOMPARE(UploadRetry::backoff(8, 0.0), 256000ms);
        // Attempt 8 gives 2000 × 128 = 256000 ms, still below the limit. Attempt 9 would give
        // 512000 ms and is cut to 300000.
        QCOMPARE(UploadRetry::backoff(9, 0.0), 300000ms);
        // Doubling 999 times would overflow any integer type, so the growth must be bounded; the
        // limit applies after the jitter as well.
        QCOMPARE(UploadRetry::backoff(1000, 1.0), 300000ms);
        // The third argument replaces the two-second base: 10 ms doubled once is 20 ms.
        QCOMPARE(UploadRetry::backoff(2, 0.0, 10ms), 20ms);

        UploadRetry::Verdict verdict;
        verdict.transient = true;
        // Without a wait from the server the delay is the plain backoff for attempt 2. Once
        // retryAfter is set, its 30 s takes the place of the 4 s.
        QCOMPARE(UploadRetry::delayFor(2, verdict, 0.0), 4000ms);
        verdict.retryAfter = 30000ms;
        QCOMPARE(UploadRetry::delayFor(2, verdict, 0.0), 30000ms);
    }

    void stepLine()
    {
        // Part seconds are rounded up, so 7001 ms reads as 8 s and the user is not promised an
        // earlier attempt. Zero stays 0 s.
        UploadRetryNotice notice{u"Connection lost."_s, 2, 3, 7001ms};
        QCOMPARE(notice.stepLine(), u"Connection lost. Trying again in 8 s (attempt 2 of 3)"_s);
        notice.delay = 0ms;
        QCOMPARE(notice.stepLine(), u"Connection lost. Trying again in 0 s (attempt 2 of 3)"_s);
    }
};

QTEST_GUILESS_MAIN(TestUploadRetry)

#include "tst_uploadretry.moc"

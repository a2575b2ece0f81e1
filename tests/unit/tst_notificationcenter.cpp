/*
 * Checks the notification names and the delivery rules of NotificationCenter. Each delivery test
 * builds its own center, registers plain QObjects with lambdas that record their calls, posts, and
 * compares the record. On the posting thread the handlers run before post() returns; a post from a
 * worker thread arrives later through the main thread's event loop. An observer's registrations
 * end with removeObserver() or with its destruction, even in the middle of a delivery.
 */
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

class TestNotificationCenter : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void synchronousDeliveryInOrder();
    void onlyMatchingNames();
    void destroyedObserverIsDropped();
    void removeObserver();
    void changesDuringDelivery();
    void observerForEveryName();
    void qobjectPayload();
    void postFromWorkerThread();
};

void TestNotificationCenter::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spelled");

    // The names are matched letter for letter by observers, misspellings included.
    const auto row = [](QLatin1StringView name, const char *spelled) {
        // Both values are converted to QString because Qt Test requires the cell type to match the
        // column type exactly. The expected spelling doubles as the row name, so a failure shows
        // which constant is wrong.
        QTest::newRow(spelled) << QString(name) << QString::fromLatin1(spelled);
    };
    row(kNotificationDidFinishLoggingIn, "kNotificationDidFinishLoggingIn");
    row(kNotificationDidFailLoggingIn, "kNotificationDidFailLoggingIn");
    row(kNotificationDidFinishLoggingOut, "kNotificationDidFinishLoggingOut");
    row(kNotificationDidFinishLoadingPermissions, "kNotificationDidFinishLoadingPermissions");
    row(kNotificationDidFailLoadingPermissions, "kNotificationDidFailLoadingPermissions");
    row(kNotificationNewVersionAvailable, "kNotificationNewVersionAvailable");
    row(kNotificationDidFinishLoadingMediaLibraryCategories,
        "kNotificationDidFinishLoadingMediaLibraryCategories");
    row(kNotificationDidFailLoadingMediaLibraryCategories,
        "kNotificationDidFailLoadingMediaLibraryCategories");
    // The missing "i" in "Loadng" is part of the value, so correcting it in one place would break
    // the match.
    row(kNotificationDidFinishLoadngCreditsForCategory,
        "kNotificationDidFinishLoadngCreditsForCategory");
    row(kNotificationDidFailLoadngCreditsForCategory,
        "kNotificationDidFailLoadngCreditsForCategory");
    row(kNotificationDidFinishLoadingTagsForCategory,
        "kNotificationDidFinishLoadingTagsForCategory");
    row(kNotificationDidFailLoadingTagsForCategory, "kNotificationDidFailLoadingTagsForCategory");
    row(kNotificationIsManagedTagging, "kNotificationIsManagedTagging");
    row(kNotificationDidFinishLoadingProjectList, "kNotificationDidFinishLoadingProjectList");
    row(kNotificationDidFailLoadingProjectList, "kNotificationDidFailLoadingProjectList");
    row(kNotificationDidFinishLoadingFoldersForProject,
        "kNotificationDidFinishLoadingFoldersForProject");
    row(kNotificationDidFailLoadingFoldersForProject,
        "kNotificationDidFailLoadingFoldersForProject");
    row(kNotificationDidFinishLoadingDetailsForFile, "kNotificationDidFinishLoadingDetailsForFile");
    row(kNotificationDidStartProcessing, "kNotificationDidStartProcessing");
    row(kNotificationIsMediaLibraryUpload, "kNotificationIsMediaLibraryUpload");
    row(kNotificationIsLocalEncode, "kNotificationIsLocalEncode");
    row(kNotificationDidChangeEncodedPercent, "kNotificationDidChangeEncodedPercent");
    row(kNotificationDidOccureProblemWhileEncoding, "kNotificationDidOccureProblemWhileEncoding");
    row(kNotificationDidRanOutOfSpaceOnDisk, "kNotificationDidRanOutOfSpaceOnDisk");
    row(kNotificationDidChangeUploadedBytes, "kNotificationDidChangeUploadedBytes");
    row(kNotificationDidChangeUploadedPercent, "kNotificationDidChangeUploadedPercent");
    row(kNotificationDidFinishUploading, "kNotificationDidFinishUploading");
    row(kNotificationDidFailUploading, "kNotificationDidFailUploading");
    row(kNotificationDidFinishProcessing, "kNotificationDidFinishProcessing");
    // The only row whose value differs from the constant's own name: it has no leading "k".
    row(kODCrashReportSenderFinished, "ODCrashReportSenderFinished");
}

void TestNotificationCenter::names()
{
    QFETCH(QString, name);
    QFETCH(QString, spelled);
    QCOMPARE(name, spelled);
}

void TestNotificationCenter::synchronousDeliveryInOrder()
{
    NotificationCenter center;
    QObject first;
    QObject second;
    QStringList calls;
    // The lambdas capture locals by reference, which holds because each post happens while this
    // function is still running.
    center.addObserver(&first, kNotificationDidChangeUploadedPercent, [&](const QVariant &o) {
        calls << u"first %1"_s.arg(o.toDouble());
    });
    center.addObserver(&second, kNotificationDidChangeUploadedPercent, [&](const QVariant &o) {
        calls << u"second %1"_s.arg(o.toDouble());
    });

    center.post(kNotificationDidChangeUploadedPercent, 42.5);
    // Both observers ran before post returned, in registration order.
    QCOMPARE(calls, (QStringList{u"first 42.5"_s, u"second 42.5"_s}));
}

void TestNotificationCenter::onlyMatchingNames()
{
    NotificationCenter center;
    QObject observer;
    int calls = 0;
    // Starts out valid, so that an invalid value at the end proves the handler received an empty
    // payload and was not merely skipped.
    QVariant received = u"untouched"_s;
    center.addObserver(&observer, kNotificationDidFinishUploading, [&](const QVariant &o) {
        ++calls;
        received = o;
    });

    center.post(kNotificationDidFailUploading);
    // Names are case-sensitive.
    center.post(u"knotificationdidfinishuploading"_s);
    QCOMPARE(calls, 0);
    center.post(kNotificationDidFinishUploading);
    QCOMPARE(calls, 1);
    QVERIFY(!received.isValid());
}

void TestNotificationCenter::destroyedObserverIsDropped()
{
    NotificationCenter center;
    auto observer = std::make_unique<QObject>();
    int calls = 0;
    center.addObserver(observer.get(), kNotificationDidStartProcessing, [&](const QVariant &) {
        ++calls;
    });
    center.addObserver(observer.get(), kNotificationDidFinishProcessing, [&](const QVariant &) {
        ++calls;
    });
    // Registrations are counted per name, so one observer with two names gives 2.
    QCOMPARE(center.observationCount(observer.get()), 2);
    // Kept only as a key for the count after the object is gone. It must not be dereferenced, so
    // the lookup has to work by address alone.
    const QObject *address = observer.get();

    observer.reset();
    QCOMPARE(center.observationCount(address), 0);
    center.post(kNotificationDidStartProcessing);
    center.post(kNotificationDidFinishProcessing);
    QCOMPARE(calls, 0);
}

void TestNotificationCenter::removeObserver()
{
    NotificationCenter center;
    QObject observer;
    QStringList calls;
    // The name is captured by value because the loop variable is gone by the time the handler
    // runs, while the list is shared by reference.
    for (QLatin1StringView name : {kNotificationIsLocalEncode, kNotificationIsMediaLibraryUpload})
        center.addObserver(&observer, name, [&calls, name](const QVariant &) { calls << name; });

    // With a name, only that registration goes and the other still fires. Without one, as further
    // down, everything the observer registered goes.
    center.removeObserver(&observer, kNotificationIsLocalEncode);
    center.post(kNotificationIsLocalEncode);
    center.post(kNotificationIsMediaLibraryUpload);
    QCOMPARE(calls, QStringList{kNotificationIsMediaLibraryUpload});

    center.removeObserver(&observer);
    center.post(kNotificationIsMediaLibraryUpload);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(center.observationCount(&observer), 0);
}

// A handler that pops a screen may destroy other observers, or register new ones, while the
// notification is being delivered.
void TestNotificationCenter::changesDuringDelivery()
{
    NotificationCenter center;
    QObject first;
    auto second = std::make_unique<QObject>();
    QObject late;
    QStringList calls;
    center.addObserver(&first, kNotificationDidFinishLoggingOut, [&](const QVariant &) {
        calls << u"first"_s;
        // The second observer is destroyed before its turn in this same delivery, so its handler
        // must be skipped even though it was registered when the post began.
        second.reset();
        // An observer added during a delivery waits for the next post. The first post therefore
        // records only "first", and the second adds only "late", since "first" has removed itself
        // by then.
        center.addObserver(&late, kNotificationDidFinishLoggingOut, [&](const QVariant &) {
            calls << u"late"_s;
        });
        // Removing oneself from inside one's own handler is safe too.
        center.removeObserver(&first);
    });
    center.addObserver(second.get(), kNotificationDidFinishLoggingOut, [&](const QVariant &) {
        calls << u"second"_s;
    });

    center.post(kNotificationDidFinishLoggingOut);
    QCOMPARE(calls, QStringList{u"first"_s});
    center.post(kNotificationDidFinishLoggingOut);
    QCOMPARE(calls, (QStringList{u"first"_s, u"late"_s}));
}

void TestNotificationCenter::observerForEveryName()
{
    NotificationCenter center;
    QObject observer;
    QStringList names;
    // This overload takes no name to match, so the handler is given the name as its first argument
    // to tell the posts apart.
    center.addObserver(&observer, [&](const QString &name, const QVariant &) { names << name; });
    center.post(kNotificationDidStartProcessing);
    center.post(kODCrashReportSenderFinished);
    QCOMPARE(names, (QStringList{kNotificationDidStartProcessing, kODCrashReportSenderFinished}));
}

void TestNotificationCenter::qobjectPayload()
{
    NotificationCenter center;
    QObject observer;
    QObject sender;
    QVariant received;
    center.addObserver(&observer, kNotificationIsManagedTagging, [&](const QVariant &o) {
        received = o;
    });
    // The variant carries just the pointer and does not own the object, so the sender must outlive
    // the delivery.
    center.post(kNotificationIsManagedTagging, &sender);
    QCOMPARE(received.value<QObject *>(), &sender);
}

// A post from a worker thread is delivered on the main thread.
void TestNotificationCenter::postFromWorkerThread()
{
    NotificationCenter center;
    QObject observer;
    QThread *deliveredOn = nullptr;
    int calls = 0;
    center.addObserver(&observer, kNotificationDidChangeUploadedBytes, [&](const QVariant &o) {
        deliveredOn = QThread::currentThread();
        ++calls;
        // A failed comparison here leaves only the lambda, but Qt Test still records the failure.
        // The call is counted first, so the wait below ends either way.
        QCOMPARE(o.toString(), u"1 MB / 2 MB"_s);
    });

    // The center is captured by reference and used on another thread, so the worker has to finish
    // before this function returns.
    std::unique_ptr<QThread> worker(QThread::create(
        [&center]() { center.post(kNotificationDidChangeUploadedBytes, u"1 MB / 2 MB"_s); }));
    worker->start();
    // This blocks the main thread without running its event loop. The post must therefore return
    // without waiting for the handler, or the worker could not finish in time.
    QVERIFY(worker->wait(20000));
    // Runs the event loop while it waits, which lets the queued delivery reach the handler.
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 20000);
    QCOMPARE(deliveredOn, QThread::currentThread());
}

// Creates a QCoreApplication without any GUI, which the delivery from the worker thread needs for
// its event loop.
QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"

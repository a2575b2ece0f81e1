// One running copy per user: the first start listens, later starts hand their paths over.

#include "SingleInstance.h"
#include "TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void laterStartHandsItsPathsToTheFirst();
    void socketLeftBehindIsTakenOver();
    void twoStartsAtOnceMakeOneRunningCopy();

private:
    QString name() const { return m_dir->filePath(u"instance"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSingleInstance::init()
{
    TestSupport::failOnFaultWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSingleInstance::laterStartHandsItsPathsToTheFirst()
{
    SingleInstance first(name());
    QSignalSpy primary(&first, &SingleInstance::becamePrimary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    first.start({});
    QVERIFY(primary.wait(5000));
    QVERIFY(first.isPrimary());

    SingleInstance second(name());
    QSignalSpy handedOver(&second, &SingleInstance::handedOver);
    QSignalSpy secondPrimary(&second, &SingleInstance::becamePrimary);
    const QStringList paths{u"/media/a clip.mov"_s, u"/media/folder"_s};
    second.start(paths);
    QVERIFY(handedOver.wait(5000));
    QVERIFY(!second.isPrimary());
    QCOMPARE(secondPrimary.count(), 0);
    QTRY_COMPARE(reopened.count(), 1);
    QCOMPARE(reopened.first().first().toStringList(), paths);

    // A start without paths still brings the first copy forward.
    SingleInstance third(name());
    QSignalSpy thirdHandedOver(&third, &SingleInstance::handedOver);
    third.start({});
    QVERIFY(thirdHandedOver.wait(5000));
    QTRY_COMPARE(reopened.count(), 2);
    QVERIFY(reopened.at(1).first().toStringList().isEmpty());
}

void TestSingleInstance::socketLeftBehindIsTakenOver()
{
    // What a copy that was killed leaves: a file under the name that nobody answers on.
    {
        QFile stale(name());
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance start(name());
    QSignalSpy primary(&start, &SingleInstance::becamePrimary);
    start.start({});
    QVERIFY(primary.wait(5000));
    QVERIFY(start.isPrimary());

    SingleInstance later(name());
    QSignalSpy handedOver(&later, &SingleInstance::handedOver);
    later.start({});
    QVERIFY(handedOver.wait(5000));
}

void TestSingleInstance::twoStartsAtOnceMakeOneRunningCopy()
{
    SingleInstance a(name());
    SingleInstance b(name());
    QSignalSpy aPrimary(&a, &SingleInstance::becamePrimary);
    QSignalSpy bPrimary(&b, &SingleInstance::becamePrimary);
    QSignalSpy aHanded(&a, &SingleInstance::handedOver);
    QSignalSpy bHanded(&b, &SingleInstance::handedOver);
    a.start({});
    b.start({});
    QTRY_COMPARE_WITH_TIMEOUT(aPrimary.count() + aHanded.count() + bPrimary.count()
                                  + bHanded.count(),
                              2,
                              10000);
    QCOMPARE(aPrimary.count() + bPrimary.count(), 1);
    QCOMPARE(aHanded.count() + bHanded.count(), 1);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

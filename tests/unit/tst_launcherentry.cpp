// The launcher entry's signal as a dock receives it, on a private session bus.

#include "PrivateBus.h"
#include "platform/LauncherEntry.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTest>

using namespace Qt::StringLiterals;

// Keeps each message whole and in order of arrival. A slot that takes a QDBusMessage gets the
// signal whatever its argument types are, so the test can check path and arguments itself.
class UpdateListener : public QObject
{
    Q_OBJECT
public:
    QList<QDBusMessage> updates;
public slots:
    void update(const QDBusMessage &message) { updates << message; }
};

class TestLauncherEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void updatesCarryTheEntryAndItsProgress();

private:
    PrivateBus m_bus;
};

void TestLauncherEntry::initTestCase()
{
    // QSKIP here skips the test functions too, so a machine without the daemon reports a skip, not
    // a failure.
    if (!m_bus.start())
        QSKIP("dbus-daemon is not available");
    QVERIFY(!m_bus.address().isEmpty());
}

void TestLauncherEntry::cleanupTestCase()
{
    // Qt keeps a named connection open until it is disconnected by name, even after the
    // QDBusConnection objects in the test are gone. Both names must match those used there, and
    // both close before the daemon stops.
    QDBusConnection::disconnectFromBus(u"dock"_s);
    QDBusConnection::disconnectFromBus(u"app"_s);
    m_bus.stop();
}

void TestLauncherEntry::updatesCarryTheEntryAndItsProgress()
{
    // Separate connections for receiver and sender, so the signal crosses the bus as it would
    // between two programs.
    QDBusConnection dock = QDBusConnection::connectToBus(m_bus.address(), u"dock"_s);
    QDBusConnection app = QDBusConnection::connectToBus(m_bus.address(), u"app"_s);
    QVERIFY(dock.isConnected());
    QVERIFY(app.isConnected());
    UpdateListener listener;
    // A dock listens on every path: each application picks its own.
    QVERIFY(dock.connect(QString(),
                         QString(),
                         QString(LauncherEntry::kInterface),
                         u"Update"_s,
                         &listener,
                         SLOT(update(QDBusMessage))));
    // A call the bus answers after it has taken in the match rule sent before it.
    dock.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s,
                                             u"/org/freedesktop/DBus"_s,
                                             u"org.freedesktop.DBus"_s,
                                             u"GetId"_s));

    LauncherEntry entry(app, u"com.orrindale.Pavlex"_s);
    entry.setProgress(0.42);
    // The same value again, and one the icon cannot tell from it, are not sent.
    entry.setProgress(0.42);
    entry.setProgress(0.4201);
    entry.setProgress(0.5);
    entry.setProgress(std::nullopt);
    // Five calls leave three updates: 0.42, 0.5 and the cleared one. The macro runs the event loop
    // while it waits, which delivery to the listener needs.
    QTRY_COMPARE(listener.updates.size(), 3);

    const QDBusMessage first = listener.updates.at(0);
    QCOMPARE(first.path(), QString(LauncherEntry::kPath));
    QCOMPARE(first.arguments().size(), 2);
    QCOMPARE(first.arguments().at(0).toString(), u"application://com.orrindale.Pavlex.desktop"_s);
    // QtDBus hands over a nested map as a QDBusArgument inside the variant, so it has to be
    // unpacked with qdbus_cast.
    const QVariantMap shown = qdbus_cast<QVariantMap>(first.arguments().at(1));
    QCOMPARE(shown.value(u"progress-visible"_s).toBool(), true);
    QCOMPARE(shown.value(u"progress"_s).toDouble(), 0.42);
    QCOMPARE(qdbus_cast<QVariantMap>(listener.updates.at(1).arguments().at(1))
                 .value(u"progress"_s)
                 .toDouble(),
             0.5);
    const QVariantMap hidden = qdbus_cast<QVariantMap>(listener.updates.at(2).arguments().at(1));
    QCOMPARE(hidden.value(u"progress-visible"_s).toBool(), false);
    // Without a value the key is left out altogether, not sent as zero.
    QVERIFY(!hidden.contains(u"progress"_s));
}

QTEST_GUILESS_MAIN(TestLauncherEntry)
#include "tst_launcherentry.moc"

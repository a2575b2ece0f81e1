// Runs against pavlex-devserver followed on the real progress screen: at every notification
// the run makes, the percentages, the bars, the byte count and the window's title must agree;
// the step line and the details table follow the files; every reason a file failed for
// reaches its row on the results screen. A run that ends behind another window tells the
// desktop's notification server (here a stand-in on a private session bus) once.

#include "DevServer.h"
#include "DevServerSession.h"
#include "NotificationRecorder.h"
#include "PrivateBus.h"
#include "RunStack.h"
#include "TestSupport.h"

#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/DesktopNotifier.h"
#include "screens/FilesUploadedViewController.h"
#include "screens/UploadProgressViewController.h"
#include "session/DataManager.h"
#include "session/RunModel.h"
#include "views/Fonts.h"
#include "views/RoundedView.h"

#include "ui_UploadProgressViewController.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Two minutes in milliseconds, as the limit for probing a clip and for a run to reach its results.
constexpr int kLongWait = 120000;

QJsonObject serverData()
{
    return DevServerSession::demoData({u"media"_s});
}

// "12%" → 12.
std::optional<double> percentOf(const QString &text)
{
    // Anchored at both ends, so the whole label has to be a whole number and a percent sign.
    // "12.5%" or an empty label gives no value, which the caller reports instead of taking it for
    // 0.
    static const QRegularExpression pattern(u"^(\\d+)%$"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// A byte label read back as numbers. All four figures are in bytes, whatever units the label used,
// so that they can be compared directly.
struct ByteText
{
    double written = 0;
    double total = 0;
    // How far each figure may lie from the count it was rounded from.
    double writtenSlack = 0;
    double totalSlack = 0;
};

// "1.2 MB / 23.6 MB", "400 KB / 1.2 MB", "0 bytes / 12 KB".
std::optional<ByteText> bytesOf(const QString &text)
{
    static const QRegularExpression pattern(
        u"^([\\d.]+) (bytes|byte|KB|MB|GB) / ([\\d.]+) (bytes|byte|KB|MB|GB)$"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Returns the figure in bytes and sets slack to half a unit of its last shown digit. "23.6 MB"
    // has one decimal, so it is 23,600,000 with a slack of 0.5 × 0.1 × 1e6 = 50,000. "400 KB" has
    // none, so its slack is 0.5 × 1 × 1e3 = 500.
    const auto value = [](const QString &number, const QString &unit, double &slack) {
        // The units are decimal, with 1 KB as 1000 bytes. Both "byte" and "bytes" fall through to
        // a scale of 1.
        const double scale = unit == u"KB"_s   ? 1e3
                             : unit == u"MB"_s ? 1e6
                             : unit == u"GB"_s ? 1e9
                                               : 1.0;
        const qsizetype dot = number.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(number.size() - dot - 1);
        slack = 0.5 * std::pow(10.0, -decimals) * scale;
        return number.toDouble() * scale;
    };
    ByteText bytes;
    bytes.written = value(match.captured(1), match.captured(2), bytes.writtenSlack);
    bytes.total = value(match.captured(3), match.captured(4), bytes.totalSlack);
    return bytes;
}

// The desktop's notification server, as far as a notification's sender sees it.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // What one Notify call brought, kept for the checks after the run. The replaced id, the body
    // and the timeout are not recorded.
    struct Call
    {
        QString appName;
        QString icon;
        QString summary;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;

public slots:
    // QtDBus builds the method's signature from these parameter types, so the unused ones have to
    // stay in place. Without them a sender's call would not match this slot.
    uint Notify(const QString &appName,
                uint /*replacesId*/,
                const QString &icon,
                const QString &summary,
                const QString & /*body*/,
                const QStringList &actions,
                const QVariantMap &hints,
                int /*timeout*/)
    {
        calls << Call{appName, icon, summary, actions, hints};
        // The call is already in the list here, so the first one gets 1 + 40 = 41. The test puts
        // that same number into its ActionInvoked signal, and the two must change together.
        return uint(calls.size() + 40);
    }
    // Also serves as the harmless call with which the test finds out that earlier messages have
    // been handled.
    QStringList GetCapabilities() { return {u"actions"_s, u"body"_s}; }
};

} // namespace

class TestRunProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { TestSupport::failOnFaultWarnings(); }
    void runsAgreeWithThemselves_data();
    void runsAgreeWithThemselves();
    void runEndTellsTheDesktopWhenInactive_data();
    void runEndTellsTheDesktopWhenInactive();
    void cleanupTestCase();

private:
    std::unique_ptr<DataManager> signedInSession(NotificationRecorder &notifications);
    FilePtr plainFile(const QString &name, qint64 size);
    FilePtr probedClip(DataManager *session,
                       NotificationRecorder &notifications,
                       const QString &name);

    DevServer m_server;
    QTemporaryDir m_dir;
    ProfileStore m_profiles;
    // Only the row that encodes needs the tools. They are looked up once and the row is skipped
    // alone, so the rows with plain files run without ffmpeg.
    bool m_haveTools = false;
    // Started by the first row that needs it and then kept for the following rows until
    // cleanupTestCase().
    PrivateBus m_bus;
};

void TestRunProgress::cleanupTestCase()
{
    // Connections made with connectToBus() live under their names for the whole process, not with
    // the local variables in the test. They are closed here, before the bus they hang on is
    // stopped.
    QDBusConnection::disconnectFromBus(u"notifications"_s);
    QDBusConnection::disconnectFromBus(u"app"_s);
    m_bus.stop();
}

void TestRunProgress::initTestCase()
{
    Fonts::installSubstitutions();
    m_haveTools = !QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()
                  && !QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty();
    QVERIFY(m_dir.isValid());
    QVERIFY(DevServerSession::startTrusted(m_server, serverData()));
}

// Writes a file of exactly `size` random bytes and describes it without probing. An empty pointer
// means that the file could not be opened.
FilePtr TestRunProgress::plainFile(const QString &name, qint64 size)
{
    const QString path = m_dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // 64 KiB divides evenly into 4-byte words, so filling chunk.size() / 4 = 16,384 of them covers
    // the whole uninitialised buffer.
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    // For 400,000 bytes the loop writes six chunks of 65,536, which is 393,216, and then the
    // remaining 6,784. After that `left` drops below zero, which ends the loop just as zero would.
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                              chunk.size() / 4);
        out.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    }
    // Closing flushes the buffered data, so the file has its full size before the run opens it.
    out.close();
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setSize(double(size));
    return file;
}

// Makes the clip only when it is not in the folder yet, and returns an empty pointer when that
// fails.
FilePtr TestRunProgress::probedClip(DataManager *session,
                                    NotificationRecorder &notifications,
                                    const QString &name)
{
    const QString path = m_dir.filePath(name);
    if (!QFileInfo::exists(path) && !TestSupport::makeClip(path))
        return {};
    return DevServerSession::probedClip(session, notifications, path, kLongWait);
}

std::unique_ptr<DataManager> TestRunProgress::signedInSession(NotificationRecorder &notifications)
{
    return DevServerSession::signIn(m_server.host(),
                                    m_dir.filePath(u"work"_s),
                                    &m_profiles,
                                    notifications);
}

void TestRunProgress::runsAgreeWithThemselves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("size");   // of each plain file; 0: clips to encode
    QTest::addColumn<int>("rateLimit"); // bytes per second, 0: none
    QTest::addColumn<QVariantMap>("switches");
    // "name\treason" of each failed file, in run order; a reason "*" is any non-empty one.
    QTest::addColumn<QStringList>("failed");

    QTest::newRow("small files under the posting step")
        << 3 << qint64(400'000) << 500'000 << QVariantMap() << QStringList();
    // At 4,000,000 bytes per second the 9,000,000 bytes need about 2.25 seconds, so the display
    // has to follow progress inside a single file.
    QTest::newRow("one large file, rate-limited")
        << 1 << qint64(9'000'000) << 4'000'000 << QVariantMap() << QStringList();
    QTest::newRow("clips to encode") << 2 << qint64(0) << 0 << QVariantMap() << QStringList();
    // A refusal concerns one file only: the first and third are stored, and just the second is
    // expected among the failures, with the server's own text as its reason.
    QTest::newRow("second file refused")
        << 3 << qint64(300'000) << 1'000'000 << QVariantMap{{u"refuseUploadAt"_s, 2}}
        << QStringList{u"file2.pdf\tThe file could not be stored."_s};
    // The quota stops the run there: the third file is never tried.
    QTest::newRow("second file over the quota")
        << 3 << qint64(300'000) << 1'000'000 << QVariantMap{{u"quotaUploadAt"_s, 2}}
        << QStringList{u"file2.pdf\t*"_s, u"file3.pdf\tNot attempted: the run stopped"_s};
}

void TestRunProgress::runsAgreeWithThemselves()
{
    QFETCH(int, count);
    QFETCH(qint64, size);
    QFETCH(int, rateLimit);
    QFETCH(QVariantMap, switches);
    QFETCH(QStringList, failed);
    const bool encode = size == 0;
    if (encode && !m_haveTools)
        QSKIP("ffmpeg and ffprobe are needed");

    // The rows share the server, so the faults and uploads of the row before are cleared first.
    QVERIFY(m_server.reset());
    NotificationRecorder notifications;
    const std::unique_ptr<DataManager> session = signedInSession(notifications);
    QVERIFY(session);
    QList<FilePtr> files;
    for (int i = 1; i <= count; ++i) {
        const FilePtr file = encode
                                 ? probedClip(session.get(), notifications, u"clip%1.mov"_s.arg(i))
                                 : plainFile(u"file%1.pdf"_s.arg(i), size);
        QVERIFY(file);
        files << file;
    }

    RunStack stack(session.get());
    QList<std::optional<double>> launcher;
    // Records each value the screen reports for the launcher entry. An empty optional means that
    // no progress is shown, which is what the last report has to be. It is set before
    // pushProgress(), as the screen is made from this context.
    stack.context.launcherProgress = [&launcher](std::optional<double> progress) {
        launcher << progress;
    };
    stack.show();
    // Read before the progress screen exists, because the run puts its percentage into the title.
    // The end of the test expects this text back.
    const QString titleBefore = stack.window->windowTitle();
    auto progress = stack.pushProgress();
    progress->setDetailsOpen(true);
    Ui::UploadProgressViewController *ui = progress->ui();
    RunModel *model = session->runModel();
    QVariantMap all = switches;
    all.insert(u"rateLimit"_s, rateLimit);
    // Switched on only now, so that the rate limit and the faults apply to the run and not to
    // signing in.
    QVERIFY(m_server.setSwitches(QJsonObject::fromVariantMap(all)));

    // Checked after the screen has taken in each notification (it observes first).
    QStringList disagreements;
    QStringList steps;
    // Maps a file's name to every state text seen for it. States such as "Uploading" pass, and
    // after the run the table holds only the last one, so they have to be gathered on the way.
    QHash<QString, QSet<QString>> statesSeen;
    int checks = 0;
    int byteChecks = 0;
    bool encodedLegendShown = false;
    const int track = ui->totalView->width();
    // One pixel of the bar in percent. A track of 500 pixels gives 0.2, so a bar cannot show a
    // percentage more finely than that. The track is measured once, so the window must keep its
    // size during the run.
    const double pixel = 100.0 / track;
    // Takes the uploaded percentage on the label as the reference and compares the bar, the byte
    // count, the window title and the launcher entry with it. The encoded legend is compared with
    // its own bar. Disagreements are gathered and not asserted here, since QVERIFY would only
    // leave this lambda and the test would go on.
    const auto check = [&](const QString &when) {
        // Outside a run the labels need not describe any progress, so such notifications are
        // passed over and not counted.
        if (!session->isRunInProgress())
            return;
        ++checks;
        const auto fail = [&](const QString &what) { disagreements << when + u": "_s + what; };
        const std::optional<double> uploaded = percentOf(ui->uploadedTextField->text());
        // Without a percentage there is no reference for the other comparisons, so the check stops
        // after noting the text.
        if (!uploaded)
            return fail(u"uploaded text "_s + ui->uploadedTextField->text());
        const double bar = ui->uploadedProgressView->width() * 100.0 / track;
        // The label shows whole percents and the bar whole pixels, so the two may differ by 1 plus
        // one pixel's worth without being wrong.
        if (std::abs(*uploaded - bar) > 1 + pixel)
            fail(u"uploaded %1% beside a bar of %2%"_s.arg(*uploaded).arg(bar));
        if (const auto bytes = bytesOf(ui->uploadedBytesTextField->text())) {
            ++byteChecks;
            // For "1.2 MB / 23.6 MB" this is about 5.08%. Both figures have a slack of 50,000
            // bytes, which adds about 0.21 for the first and 0.01 for the second, so the
            // percentage beside it may be off by roughly 1.22.
            const double shown = bytes->written * 100 / bytes->total;
            // The figures are rounded: the percentage may lie that much further off.
            const double slack = 100 * bytes->writtenSlack / bytes->total
                                 + shown * bytes->totalSlack / bytes->total;
            if (std::abs(*uploaded - shown) > 1 + slack)
                fail(u"uploaded %1% beside %2 (%3%)"_s.arg(*uploaded)
                         .arg(ui->uploadedBytesTextField->text())
                         .arg(shown));
        } else if (!ui->uploadedBytesTextField->text().isEmpty()) {
            // An empty byte label is accepted, as there may be nothing to count yet. Any other
            // text that does not parse counts as a disagreement.
            fail(u"byte text "_s + ui->uploadedBytesTextField->text());
        }
        // The encoded figures are compared only while they are on screen. The flag remembers that
        // they were, which must be so for clips and must not be so for plain files.
        if (ui->convertedTextField->isVisible()) {
            encodedLegendShown = true;
            const std::optional<double> encoded = percentOf(ui->convertedTextField->text());
            const double encodedBar = ui->convertedProgressView->width() * 100.0 / track;
            if (!encoded || std::abs(*encoded - encodedBar) > 1 + pixel)
                fail(u"encoded %1 beside a bar of %2%"_s.arg(ui->convertedTextField->text())
                         .arg(encodedBar));
        }
        const QString title = stack.window->windowTitle();
        if (title != u"%1% · Pavlex"_s.arg(int(*uploaded)))
            fail(u"title "_s + title + u" beside "_s + ui->uploadedTextField->text());
        // The launcher value is a fraction, hence the factor of 100. The order of the tests
        // matters: last() needs a list that is not empty, and the value is read only if it is set.
        if (!launcher.isEmpty() && launcher.last()
            && std::abs(*launcher.last() * 100 - *uploaded) > 1)
            fail(u"launcher at %1"_s.arg(*launcher.last()));
        // Every row is read at every check, since a short-lived state may be on show only between
        // two notifications.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, RunModel::NameColumn).data().toString();
            statesSeen[name] << model->index(row, RunModel::StateColumn).data().toString();
        }
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    QObject observer;
    for (const QLatin1StringView name : {kNotificationDidChangeEncodedPercent,
                                         kNotificationDidChangeUploadedPercent,
                                         kNotificationDidChangeUploadedBytes})
        center.addObserver(&observer, QString(name), [&check, name](const QVariant &) {
            check(QString(name));
        });
    // Row changes are checked too, so a state that appears without a change of percentage is still
    // seen.
    connect(model, &QAbstractItemModel::dataChanged, &observer, [&check] {
        check(u"row change"_s);
    });
    // Takes the line from the label on the screen and not from the model. A line is added only
    // when it differs from the last, so repeated signals for one step leave a single entry.
    connect(model, &RunModel::stepChanged, &observer, [&] {
        const QString line = ui->stepTextField->text();
        if (!line.isEmpty() && (steps.isEmpty() || steps.last() != line))
            steps << line;
    });

    const QVariantMap parameters{{u"category"_s, 1}, {u"username"_s, u"demo"_s}};
    session->startUploadProcessForFiles(files, parameters, true);
    // Nothing to encode: no encoded legend beside the upload.
    QCOMPARE(ui->convertedLabel->isVisible(), encode);
    // A run the server stops tells why in an alert first; its results follow the OK.
    QTRY_VERIFY_WITH_TIMEOUT(stack.size() == 7
                                 || (progress->alert() && progress->alert()->isVisible()),
                             kLongWait);
    // Only the alert can have ended the wait if the seventh screen is not there, so its OK button
    // is pressed and the results are awaited once more.
    if (stack.size() != 7)
        progress->alert()->button(QMessageBox::Ok)->click();
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);
    observer.disconnect();
    // The notification center lives on after this function, while the observer and the `check`
    // captured by reference do not. Left registered, they would be called by the next row's run.
    center.removeObserver(&observer);

    // At most five are printed, as one fault tends to repeat at each notification.
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 5).join(u'\n')));
    // An empty list of disagreements proves nothing if no check took place. These two counts make
    // sure that both the percentages and the byte texts were really compared.
    QVERIFY(checks > 0);
    QVERIFY(byteChecks > 0);
    QCOMPARE(encodedLegendShown, encode);

    // The step line named each file as it went, the details rows took each state.
    for (int i = 1; i <= count; ++i) {
        // Clips are named without a suffix here because the upload line may name the encoded copy.
        // The encoding line further down adds the .mov of the source.
        const QString name = encode ? u"clip%1"_s.arg(i) : u"file%1.pdf"_s.arg(i);
        // A file the run never got to has no step.
        if (failed.contains(name + u"\tNot attempted: the run stopped"_s))
            continue;
        // For the second of three plain files this is "Uploading 2 of 3 · file2.pdf". Only the
        // beginning is compared, so the line may carry more after the name.
        const QString sent = u"Uploading %1 of %2 · %3"_s.arg(i).arg(count).arg(name);
        QVERIFY2(std::any_of(steps.cbegin(),
                             steps.cend(),
                             [&sent](const QString &line) { return line.startsWith(sent); }),
                 qPrintable(steps.join(u" | "_s)));
        if (encode)
            QVERIFY2(steps.contains(u"Encoding %1 of %2 · %3.mov"_s.arg(i).arg(count).arg(name)),
                     qPrintable(steps.join(u" | "_s)));
    }
    // A refused file must have been seen uploading as well, since it was tried. Only rows that
    // were never attempted are left out.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, RunModel::NameColumn).data().toString();
        const QSet<QString> seen = statesSeen.value(name);
        if (seen.contains(u"Not attempted"_s))
            continue;
        QVERIFY2(std::any_of(seen.cbegin(),
                             seen.cend(),
                             [](const QString &state) { return state.startsWith(u"Uploading"_s); }),
                 qPrintable(name));
        if (encode)
            QVERIFY2(seen.contains(u"Encoded"_s), qPrintable(name));
    }

    // The results: every failed file with its reason, in run order.
    auto *results = dynamic_cast<FilesUploadedViewController *>(stack.at(6));
    QVERIFY(results);
    QStringList listed;
    // Joined with a tab like the entries of the `failed` column, so both sides can be split the
    // same way below.
    for (const ResultsViewController::FailedRow &row : results->failedRows())
        listed << row.name + u'\t' + row.reason;
    // Compared before the loop, which uses one index for both lists and would otherwise run past
    // the shorter one.
    QCOMPARE(listed.size(), failed.size());
    for (int i = 0; i < failed.size(); ++i) {
        const QStringList expected = failed.at(i).split(u'\t');
        const QStringList got = listed.at(i).split(u'\t');
        QCOMPARE(got.first(), expected.first());
        // "*" stands for a reason whose wording is not fixed here. It still must not be empty, so
        // the user gets some explanation.
        if (expected.last() == u"*"_s)
            QVERIFY2(!got.last().isEmpty(), qPrintable(listed.at(i)));
        else
            QCOMPARE(got.last(), expected.last());
        QCOMPARE(results->reasonRows().at(i)->text(), got.last());
        // The details table said so as well.
        int row = 0;
        // Finds the table row by file name, because the table lists the files of the whole run and
        // the results only the failed ones, so their indexes differ.
        while (row < model->rowCount()
               && model->index(row, RunModel::NameColumn).data().toString() != got.first())
            ++row;
        QCOMPARE(model->index(row, RunModel::ReasonColumn).data().toString(), got.last());
    }

    // The title and the launcher entry are back as they were.
    QCOMPARE(stack.window->windowTitle(), titleBefore);
    QVERIFY(!launcher.isEmpty());
    // The last report must be empty, not merely 100%, or the launcher entry would keep showing a
    // bar after the run.
    QVERIFY(!launcher.last().has_value());
}

// The text is the summary expected in the notification. It stays empty for the window in front, as
// no notification may be sent there at all.
void TestRunProgress::runEndTellsTheDesktopWhenInactive_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QVariantMap>("switches");
    QTest::addColumn<QString>("text");
    QTest::newRow("behind another window, all stored")
        << false << QVariantMap() << u"2 files uploaded to News"_s;
    QTest::newRow("behind another window, one refused")
        << false << QVariantMap{{u"refuseUploadAt"_s, 2}} << u"1 of 2 files uploaded, 1 failed"_s;
    QTest::newRow("in front") << true << QVariantMap() << QString();
}

void TestRunProgress::runEndTellsTheDesktopWhenInactive()
{
    QFETCH(bool, active);
    QFETCH(QVariantMap, switches);
    QFETCH(QString, text);

    if (!m_bus.isRunning()) {
        // Only a bus that will not start leads to a skip. Once it runs, a failed connection is a
        // failure of the test.
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        QVERIFY(!m_bus.address().isEmpty());
    }
    // Two connections act as two programs on the bus, one as the desktop's server and one as the
    // application, so the messages really pass through the bus.
    QDBusConnection service = QDBusConnection::connectToBus(m_bus.address(), u"notifications"_s);
    QDBusConnection app = QDBusConnection::connectToBus(m_bus.address(), u"app"_s);
    QVERIFY(service.isConnected());
    QVERIFY(app.isConnected());
    FakeNotifications server;
    // The object is in place before the service name is taken, so whoever finds the name also
    // finds the object behind it.
    QVERIFY(service.registerObject(QString(DesktopNotifier::kPath),
                                   &server,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QString(DesktopNotifier::kService)));
    // Runs on every way out, including a failed QVERIFY. The connection outlives this function,
    // while `server` is a local, and the next row has to register the same path and name again.
    const auto unregister = qScopeGuard([&service] {
        service.unregisterObject(QString(DesktopNotifier::kPath));
        service.unregisterService(QString(DesktopNotifier::kService));
    });
    // The same id is expected back as the icon and as the "desktop-entry" hint, which tie the
    // notification to the application.
    DesktopNotifier notifier(app, u"com.orrindale.Pavlex"_s);

    QVERIFY(m_server.reset());
    NotificationRecorder notifications;
    const std::unique_ptr<DataManager> session = signedInSession(notifications);
    QVERIFY(session);
    // The form's choice, as the run's destination is read from it.
    session->setPreviousCategory(u"News"_s);
    const QList<FilePtr> files{plainFile(u"one.pdf"_s, 50'000), plainFile(u"two.pdf"_s, 50'000)};

    RunStack stack(session.get());
    // Has to be set before pushProgress(), since the screen is made from this context. The click
    // handler is handed on to the notifier, and the last part of the test relies on it.
    stack.context.notifyDesktop = [&notifier](const QString &summary,
                                              std::function<void()> onClicked) {
        notifier.notify(summary, QString(), std::move(onClicked));
    };
    stack.show();
    // A second window of the test's own takes the activation away, so the main window is open but
    // not in front.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    QWidget *front = active ? static_cast<QWidget *>(stack.window.get()) : &elsewhere;
    front->activateWindow();
    // Activation comes from the window system some time after the request. Without this wait the
    // run could end while the wrong window still counts as active.
    QVERIFY(QTest::qWaitForWindowActive(front));
    stack.pushProgress();
    QVERIFY(m_server.setSwitches(QJsonObject::fromVariantMap(switches)));
    session->startUploadProcessForFiles(files,
                                        {{u"category"_s, 1}, {u"username"_s, u"demo"_s}},
                                        true);
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);

    // Whatever the run sent has reached the server once a later call has come back.
    auto *ping = new QDBusPendingCallWatcher(
        app.asyncCall(QDBusMessage::createMethodCall(QString(DesktopNotifier::kService),
                                                     QString(DesktopNotifier::kPath),
                                                     QString(DesktopNotifier::kInterface),
                                                     u"GetCapabilities"_s)),
        this);
    QTRY_VERIFY(ping->isFinished());
    delete ping;
    // Thanks to the answered call, an empty list here means that nothing was sent, not that it is
    // still on its way.
    if (active) {
        QVERIFY(server.calls.isEmpty());
        return;
    }
    // Exactly one for the whole run, not one for each of its two files.
    QCOMPARE(server.calls.size(), 1);
    const FakeNotifications::Call call = server.calls.first();
    QCOMPARE(call.summary, text);
    QCOMPARE(call.icon, u"com.orrindale.Pavlex"_s);
    QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"com.orrindale.Pavlex"_s);
    QVERIFY(call.actions.contains(u"default"_s));

    // A click on it brings the window back, on the results.
    BaseViewController *results = stack.current();
    QVERIFY(dynamic_cast<FilesUploadedViewController *>(results));
    QDBusMessage clicked = QDBusMessage::createSignal(QString(DesktopNotifier::kPath),
                                                      QString(DesktopNotifier::kInterface),
                                                      u"ActionInvoked"_s);
    // 41 is the id that Notify returned for the first call, and "default" is the action key that
    // stands for a click on the notification itself. A signal with another id would not belong to
    // this notification.
    clicked << uint(41) << u"default"_s;
    QVERIFY(service.send(clicked));
    QTRY_VERIFY_WITH_TIMEOUT(stack.window->isActiveWindow(), 10000);
    // The click may only raise the window. The screen must be the very one from before, and the
    // count below shows that coming back sends no second notification.
    QCOMPARE(stack.current(), results);
    QCOMPARE(server.calls.size(), 1);
}

QTEST_MAIN(TestRunProgress)
#include "tst_runprogress.moc"

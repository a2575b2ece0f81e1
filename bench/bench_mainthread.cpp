// The longest stall of the window's event loop while a file form takes in many files, through
// the form's own intake: its open panel (a picker that "chooses" the files at once), a drop of
// the same files, and a drop of one large folder. Every file the form does not know by its
// extension goes to the real probe tool, as in the program. A 1 ms timer on the main thread
// notes the longest gap between two of its ticks; between the phases the window does nothing
// for a while, which gives the machine's own stall (an idle Qt window under the same load).
//
//   bench_mainthread FILES_FOLDER BIG_FOLDER WORK_FOLDER [ROUNDS]
// FILES_FOLDER's files are chosen and dropped one by one; BIG_FOLDER is dropped as a folder.
// Prints one line per phase and round, then min / median / max per phase.
#include "MainWindow.h"

#include "encoding/ProfileStore.h"
#include "navigation/M3NavigationView.h"
#include "navigation/ScreenContext.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"
#include "upload/UploadBaseViewController.h"
#include "views/FileListModel.h"
#include "views/FilesTableView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest gap since the last call, in milliseconds, less the timer's own interval.
    double takeLongest()
    {
        const double longest = std::max(0.0, double(m_longest) / 1e6 - 1.0);
        m_longest = 0;
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// With PAVLEX_BENCH_STALL_LOG=MS: every event the main thread handled for longer than MS
// milliseconds (the outermost delivery: receiver's class, event type, time), printed when
// it ends, to find what a stall was.
class StallLoggingApplication final : public QApplication
{
public:
    StallLoggingApplication(int &argc, char **argv)
        : QApplication(argc, argv)
        , m_thresholdNs(qEnvironmentVariableIntValue("PAVLEX_BENCH_STALL_LOG") * 1000000LL)
    {}

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_thresholdNs <= 0 || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = threadCpuNs();
        const int type = event->type();
        const char *className = receiver ? receiver->metaObject()->className() : "?";
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        --m_depth;
        if (ns > m_thresholdNs) {
            std::fprintf(stderr,
                         "stall %6.1f ms (%6.1f ms of the thread's CPU): event %d to %s\n",
                         double(ns) / 1e6,
                         double(threadCpuNs() - cpuBefore) / 1e6,
                         type,
                         className);
        }
        return result;
    }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

    qint64 m_thresholdNs = 0;
    int m_depth = 0;
};

// The base form's own rule: it takes every file.
class TakesAllForm : public UploadBaseViewController
{
public:
    using UploadBaseViewController::UploadBaseViewController;
};

// Runs the event loop until done() holds (checked every 20 ms) or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int countFiles(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    StallLoggingApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: bench_mainthread FILES_FOLDER BIG_FOLDER WORK_FOLDER [ROUNDS]\n", stderr);
        return 2;
    }
    // The log goes to its rolling file through the asynchronous logger, as in the program.
    Logging::start();
    struct LogShutdown
    {
        ~LogShutdown() { Logging::shutdown(); }
    } logShutdown;

    const QDir filesFolder(QString::fromLocal8Bit(argv[1]));
    const QString bigFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    QStringList files;
    for (const QString &name : filesFolder.entryList(QDir::Files, QDir::Name))
        files << filesFolder.absoluteFilePath(name);
    const int bigCount = countFiles(bigFolder);

    // The program's session parts, but with stores in memory: nothing of the account or the
    // preferences of whoever runs the benchmark is read.
    ProfileStore profiles;
    DataManager::Dependencies parts = DataManager::defaultDependencies();
    parts.keychainManager = std::make_shared<MemoryAccountStore>();
    parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
    parts.profileStore = &profiles;
    parts.workFolder = QString::fromLocal8Bit(argv[3]);
    DataManager session(std::move(parts));
    session.loadProfilesFromBundle();

    MainWindow window;
    window.resize(900, 638);
    window.show();
    ScreenContext context;
    context.dataManager = &session;
    context.shell = &window;
    context.userNameProvider = [] { return u"bench"_s; };
    auto form = BaseViewController::create<TakesAllForm>(context);
    window.navigationView()->setViewController(form);
    form->activateView();

    StallMeter meter;
    meter.start();
    pause(500); // the window is drawn and settles

    std::map<std::string, std::vector<double>> stalls;
    std::vector<std::string> order;
    const auto note = [&](const std::string &phase, double stall, double seconds) {
        if (!stalls.count(phase))
            order.push_back(phase);
        stalls[phase].push_back(stall);
        std::printf("%-34s longest stall %6.1f ms  (%.2f s)\n", phase.c_str(), stall, seconds);
        std::fflush(stdout);
    };
    FileListModel *model = form->filesTableView()->fileListModel();
    int status = 0;
    // One phase: the files go in, then the loop runs until all of them are rows and no batch
    // is open; the form is emptied afterwards (outside the measured time).
    const auto phase =
        [&](const std::string &name, int expectedRows, const std::function<void()> &give) {
            meter.takeLongest();
            QElapsedTimer clock;
            clock.start();
            QTimer::singleShot(0, form.get(), give);
            const bool done = waitFor(
                [&] {
                    return model->rowCount() >= expectedRows && form->openSelectionBatches() == 0
                           && form->dragAndDropEnabled();
                },
                600000);
            const double seconds = double(clock.elapsed()) / 1000.0;
            note(name, meter.takeLongest(), seconds);
            if (!done) {
                std::fprintf(stderr,
                             "%s: %d of %d rows\n",
                             name.c_str(),
                             model->rowCount(),
                             expectedRows);
                status = 1;
            }
            form->filesTableView()->setFiles({});
            pause(300);
            meter.takeLongest();
        };
    const auto idle = [&] {
        meter.takeLongest();
        pause(1000);
        note("idle window, 1 s", meter.takeLongest(), 1.0);
    };

    const std::string panel = "open panel, " + std::to_string(files.size()) + " files";
    const std::string drop = "drop, " + std::to_string(files.size()) + " files";
    const std::string folder = "drop, a folder of " + std::to_string(bigCount) + " files";
    for (int round = 0; round < rounds; ++round) {
        idle();
        phase(panel, int(files.size()), [&] {
            form->setFilePicker([&files](QWidget *, std::function<void(const QStringList &)> done) {
                done(files);
            });
            form->selectFilesButtonDidTouch();
        });
        // "Select files" is enabled again a moment after the panel closed.
        pause(UploadBaseViewController::kSelectFilesReenableMs + 50);
        phase(drop, int(files.size()), [&] { form->dragAndDropFiles(files); });
        // The folder's entry is a row too.
        phase(folder, bigCount + 1, [&] { form->dragAndDropFiles({bigFolder}); });
    }

    std::printf("\nmin / median / max of %d round(s), longest main-thread stall (goal < 50 ms):\n",
                rounds);
    for (const std::string &name : order) {
        std::vector<double> values = stalls[name];
        std::sort(values.begin(), values.end());
        std::printf("%-34s %6.1f / %6.1f / %6.1f ms\n",
                    name.c_str(),
                    values.front(),
                    values[values.size() / 2],
                    values.back());
    }
    window.navigationView()->setViewController(nullptr);
    form.reset();
    session.stopEncoding();
    return status;
}

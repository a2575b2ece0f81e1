#pragma once

#include "CommandLine.h"
#include "ProgressBars.h"
#include "intake/FileAcceptance.h"
#include "intake/FileIntake.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class DataManager;
class ErrorResponse;
class Credit;
class File;
class Folder;
class MediaLibraryCategory;
class Project;
class RunJournal;
class Terminal;
class WatchedServer;
class WatchFolder;
using ErrorResponsePtr = std::shared_ptr<ErrorResponse>;
using CreditPtr = std::shared_ptr<Credit>;
using FilePtr = std::shared_ptr<File>;
using FolderPtr = std::shared_ptr<Folder>;
using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;
using ProjectPtr = std::shared_ptr<Project>;

// One command of pavlex-cli, carried out over a session of its own. It takes the steps a
// user takes on the screens (sign in, pick the destination, add files, check the quota,
// start, follow the progress, try again) and ends the event loop with the exit status.
class CliApp final : public QObject
{
    Q_OBJECT

public:
    // The layout of pavlex-cli's --json documents, named in each of them as "schema"; it
    // grows with new keys, and changes number only when a key changes its meaning.
    static constexpr int kJsonSchema = 1;
    Q_DISABLE_COPY_MOVE(CliApp)

public:
    CliApp(Invocation invocation, Terminal &terminal, QObject *parent = nullptr);
    ~CliApp() override;

    // The program's arguments as the file system's bytes (argv without the program name), so
    // that a path whose name is not UTF-8 is found and reported by its real name.
    void setRawArguments(const QList<QByteArray> &arguments) { m_rawArguments = arguments; }

    // Call once the event loop runs.
    void start();
    // Ctrl-C: the user stops the run as the progress screen's Cancel does, then it ends.
    void cancel();
    // SIGTERM or SIGHUP: the system (a shutdown, a service manager, a closed terminal) stops
    // the program, not the user the run. The transfer ends cleanly as for a pause (a file
    // sent whole waits for its answer), and the run is left for `pavlex-cli resume`, its
    // journal and finished encodes kept, as a killed run's would be. A run without a
    // journal (a watch folder's) is cancelled.
    void stopForResume();

private:
    using Next = std::function<void()>;
    using OnObject = std::function<void(const QVariant &)>;
    using OnError = std::function<void(const ErrorResponsePtr &)>;

    // Waits for one of two notifications, once.
    void await(QLatin1StringView finished,
               QLatin1StringView failed,
               OnObject onFinished,
               OnError onFailed);
    // The same, where a failure ends the command with the "Cannot connect" message.
    void await(QLatin1StringView finished, QLatin1StringView failed, OnObject onFinished);
    void observe(QLatin1StringView name, OnObject handler);

    void createSession();
    void signIn(Next next);
    void fail(int status, const QString &message);
    // A wrong command line found late (a --ca-file that cannot be used): exit 2, the message
    // after the program's name as the parser's own.
    void failUsage(const QString &message);
    // Ends with `status` after the message was said: the result document, then the exit.
    void failQuietly(int status, const QString &message);
    void finish(int status);
    void printResult(const QJsonValue &json, const QString &text);
    // A listing: one JSON object and one line of text for each item.
    template<typename Item, typename ToJson, typename ToLine>
    void printRows(const QList<Item> &items, ToJson toJson, ToLine toLine);
    // The item called `name`; otherwise fails with `missing` (%1 the name, %2 the names
    // there are) and returns null.
    template<typename Ptr>
    Ptr findByName(const QList<Ptr> &items, const QString &name, const QString &missing);

    // Commands.
    void runLogin();
    void runLogout();
    void runPermissions();
    void runCategories();
    void runCreditsOrTags(bool credits);
    void runProjects();
    void runFolders();
    void runQuota();
    void runProbe();
    void runOptions();
    void runProfile();
    void runAudioFormat();
    void runTrust();
    void runUpload();
    void runEncode();
    void runWatch();
    void runStatus();
    void runResume();
    void runDiscard();
    // What resume and discard ask of the run named: that it exists and is not going on.
    // Fails the command and answers false otherwise.
    bool canTakeUp(const std::optional<RunJournal> &journal);
    // Says where journals that could not be read were put.
    void reportSetAside(const QStringList &paths);

    // Steps shared by the catalogue commands and the upload.
    void findCategory(const QString &name,
                      std::function<void(const MediaLibraryCategoryPtr &category)> next);
    void findProject(const QString &name, std::function<void(const ProjectPtr &project)> next);
    void refreshQuota(Next next);
    void checkManagedTags(const MediaLibraryCategoryPtr &category, Next next);

    // Adding files as a drop on the form would, then probing what needs it; `next` once the
    // intake has been reported. The intake may have been started ahead (takeInFilesAhead()).
    void addFiles(FileAcceptance::Destination destination, Next next);
    // An upload takes its files in, chooses their sizes and starts encoding them while the
    // sign-in and the destination's lookup go on: none of it depends on the server. What it
    // has to say waits for the point where addFiles() says it, so that a failure on the way
    // ends the command as before.
    void takeInFilesAhead();
    void startIntake(FileAcceptance::Destination destination);
    void acceptBatch(const IntakeBatch &batch);
    void reportIntake(const Next &next);
    QList<QByteArray> nativeArguments() const;
    // Chooses each file's size; returns what the user is told of the choice.
    QStringList configureFiles(bool hasDoNotEncode, bool applyPreservePreference);
    bool checkQuota();
    // Starts the run; `starter` in place of a new upload or encode of m_files (a resume).
    void startRun(const std::function<void()> &starter = {});
    void onRunEnded(const QString &error);
    void finishRun();
    // Notes which files a stop is about to cut off.
    void noteFilesUnderWay();
    // What the JSON result of an upload or encode lists, also when it fails early.
    QJsonObject runFiles() const;
    // The text form of the run's files: "uploaded|encoded|failed|refused<TAB>path[<TAB>why]",
    // after a stop also "stopped|notAttempted<TAB>path<TAB>why".
    QString runLines() const;
    void updateBars();
    void progressLine(const QString &line);
    // Why a file of the run failed: what the server or the encoder said, else the run's error.
    QString failureReason(const FilePtr &file) const;

    Invocation m_inv;
    Terminal &m_terminal;
    DataManager *m_session = nullptr;  // owned through the QObject tree
    WatchedServer *m_server = nullptr; // owned by the session
    // login --remember: whether the account store could keep the account (unset: not asked).
    std::shared_ptr<std::optional<bool>> m_remembered = std::make_shared<std::optional<bool>>();

    // The upload or encode.
    QVariantMap m_parameters;
    QList<QByteArray> m_rawArguments;
    FileIntake *m_intake = nullptr;
    IntakeBatch m_batch;
    bool m_intakeDone = false;
    // What the probe tool did wrong in the intake, if anything (an encode begun ahead may
    // add a failure of its own, which is the run's to report).
    QString m_intakeToolFailure;
    Next m_afterIntake;
    // Taken in ahead: the files were configured (with these notes) and their encodes started.
    bool m_takeInAhead = false;
    std::optional<QStringList> m_configuredAhead;
    QList<FilePtr> m_files;            // accepted, in the order they were added
    QStringList m_refused;             // paths
    QStringList m_uploaded;            // paths, over every run
    QStringList m_failed;              // paths, of the last run
    QStringList m_notAttempted;        // files the last run never tried (after a failure,
                                       // among m_failed too; after a stop only here)
    QStringList m_stopped;             // paths cut off under way by a stop or cancel
    QSet<QString> m_underWay;          // paths being encoded or sent when the stop came
    QHash<QString, QString> m_states;  // path -> the file's last state in a run
    QHash<QString, QString> m_reasons; // path -> why it was refused or failed
    QHash<const File *, QString> m_encodeProblems;
    QString m_runError;
    bool m_runActive = false;
    bool m_diskFull = false;
    bool m_cancelled = false;
    // Stopped by stopForResume(): the run is left for a resume.
    bool m_leftForResume = false;
    int m_attempt = 0;
    ProgressBars m_bars;
    QElapsedTimer m_clock;
    QString m_lastProgressLine;
    WatchFolder *m_watch = nullptr;
};

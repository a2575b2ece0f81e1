#pragma once

#include "UploadSpeedEstimator.h"
#include "navigation/BaseViewController.h"

#include "server/UploadRetry.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class CentredLayout;
class QTimer;
class RoundedView;

namespace Ui {
class UploadProgressViewController;
}

// Follows a run (upload, or local encode) through the session's notifications, with its two
// bars, a line naming the file under way and, behind "Details", a table of every file of the
// run; it leads to the results screen at the run's end. A form pushes it just before the run
// starts; "Try Again" on the results screen shows it again for the retry run.
//
// The percentages, the bars and the byte count never contradict each other: the bars move at
// once (no animation lags behind the text), and while bytes are being counted the uploaded
// percentage is worked out from the very numbers the byte count shows. The window's title
// and the launcher entry carry the run's percentage while it lasts.
class UploadProgressViewController : public BaseViewController
{
    Q_OBJECT

public:
    static constexpr int kResultsDelayMs = 500;
    // How far the headline, bars and legend move up while the details table shows.
    static constexpr int kDetailsShift = 230;

    explicit UploadProgressViewController(ScreenContext context, QObject *parent = nullptr);
    // The factory of ScreenContext::progressScreenFactory.
    static ViewControllerPtr make(const ScreenContext &context);
    ~UploadProgressViewController() override;

    Ui::UploadProgressViewController *ui() const { return m_ui.get(); }

    double currentConvertPercent() const { return m_currentConvertPercent; }
    double currentUploadPercent() const { return m_currentUploadPercent; }
    bool isCanceling() const { return m_isCanceling; }

    void setCurrentConvertPercent(double percent);
    void setCurrentUploadPercent(double percent);

    // The width a bar is at, in the track's units (pixels).
    int targetWidthOfBar(const RoundedView *bar) const;

    bool isDetailsOpen() const { return m_detailsOpen; }
    // Opens or closes the table of the run's files and remembers the choice.
    void setDetailsOpen(bool open);
    // "Encoding 3 of 9 · interview.mov", "Uploading 2 of 9 · interview.mp4", or empty.
    QString stepText() const;
    // What a run's end tells the desktop: "9 files uploaded to Spring Campaign / Shoot",
    // "7 of 9 files uploaded, 2 failed".
    QString runEndText() const;

    void setUiForMediaLibrary();
    void setUiForLocal();

    void activateView() override;

public slots:
    void cancelButtonClicked();
    void showFilesUploadedScreen();

protected:
    // create() runs the set-up of the most derived screen.
    friend class BaseViewController;
    void awakeFromNib() override;
    void signUpForNotifications() override;

private:
    void changeConvertedPercent(const QVariant &object);
    void changeUploadedPercent(const QVariant &object);
    void changeUploadedBytes(const QVariant &object);
    void didOccureProblemWhileEncodingFile(const QVariant &object);
    void didRanOutOfSpaceOnDisk();
    void didFailUploading(const QVariant &object);
    void didFinishUploading();
    void didStartProcessing();

    void postDidFinishProcessing();
    void showPercent(RoundedView *bar, double percent);
    // While the run counts bytes: the byte text and the uploaded percentage from the
    // session's count, so that the two always agree.
    bool showUploadFromSession();
    void updateStepLine();
    void updateEncodeLegend();
    // The run's percentage in the window's title and on the launcher entry; back to how
    // they were once the run is over.
    void showRunProgress();
    void endRunProgress();
    // A run that ends while the user looks elsewhere: one desktop notification (a click
    // brings the window back) and the window asks for attention. Nothing when it is active.
    void tellDesktopRunEnded();
    void applyDetailsLayout();
    // Sets a control's place in the closed layout; the open layout moves it up.
    void placeHome(QWidget *widget, const QRect &home);
    void connectRunModel();
    void sampleUploadSpeed();
    // A file is sent again after a failure on the way: the line under the bytes says so,
    // counting down, until the wait is over.
    void willRetryUploading(const UploadRetryNotice &notice);
    // The system reports no network: the line says so until it is back.
    void networkWaitChanged(bool waiting);
    // Pause / Resume: the button's title and the line below the bytes follow the run.
    void showPaused(bool paused);
    // The line under the bytes while paused: a stop still waiting for the answer to a file
    // sent whole, then whether a file cut off goes again.
    void showPausedLine();
    void pauseButtonClicked();
    bool followsRun() const;

    std::unique_ptr<Ui::UploadProgressViewController> m_ui;
    double m_currentConvertPercent = 0;
    double m_currentUploadPercent = 0;
    bool m_isCanceling = false;
    // The results of the current run were asked for (by its end or a dismissed alert), so a
    // second ending of the same run does not push a second results screen.
    bool m_runEnded = false;
    bool m_resultsShown = false;
    // kNotificationDidFinishProcessing went out for the current run.
    bool m_processingEndPosted = false;
    // Every alert this screen opened: one failed encode does not end the alert of another,
    // so several can be open when the results take their place.
    QList<QPointer<QMessageBox>> m_alerts;
    // The run's notifications are followed (from its start to its end).
    bool m_runActive = false;
    bool m_detailsOpen = false;
    // Where the moving controls stand with the details closed.
    QHash<QWidget *, QRect> m_home;
    QString m_titleBeforeRun;
    QPointer<QWidget> m_titleWindow;
    bool m_titleShown = false;
    bool m_runEndTold = false;
    QList<QMetaObject::Connection> m_modelConnections;
    QTimer *m_speedTimer = nullptr;
    QElapsedTimer m_clock;
    UploadSpeedEstimator m_speed;
    std::optional<UploadRetryNotice> m_retry;
    QDeadlineTimer m_retryDeadline;
    QMetaObject::Connection m_retryConnection;
    QMetaObject::Connection m_networkConnection;
    QMetaObject::Connection m_pauseConnection;
    QMetaObject::Connection m_settleConnection;
    CentredLayout *m_centred = nullptr;
    bool m_waitingForNetwork = false;
    bool m_paused = false;
    // The headline as it read before the run was paused, while it is.
    std::optional<QString> m_headlineBeforePause;
};

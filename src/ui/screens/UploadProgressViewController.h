#pragma once

#include "UploadSpeedEstimator.h"
#include "navigation/BaseViewController.h"

#include "server/UploadRetry.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class QPropertyAnimation;
class QTimer;
class RoundedView;

namespace Ui {
class UploadProgressViewController;
}

// Follows a run (upload, or local encode) through the session's notifications, with its two
// bars, and leads to the results screen at its end. A form pushes it just before the run
// starts; "Try Again" on the results screen shows it again for the retry run.
class UploadProgressViewController : public BaseViewController
{
    Q_OBJECT

public:
    static constexpr int kBarAnimationMs = 500;
    static constexpr int kResultsDelayMs = 500;
    // Small but non-zero values show this much of the bar, so the user sees that it started.
    static constexpr double kStubPercent = 7;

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

    // The width a bar is at or moving to, in the track's units (pixels).
    int targetWidthOfBar(const RoundedView *bar) const;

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
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void showPercent(RoundedView *bar, double percent, bool animated);
    void sampleUploadSpeed();
    // A file is sent again after a failure on the way: the line under the bytes says so,
    // counting down, until the wait is over.
    void willRetryUploading(const UploadRetryNotice &notice);
    // The system reports no network: the line says so until it is back.
    void networkWaitChanged(bool waiting);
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
    QPointer<QPropertyAnimation> m_convertedAnimation;
    QPointer<QPropertyAnimation> m_uploadedAnimation;
    QTimer *m_speedTimer = nullptr;
    QElapsedTimer m_clock;
    UploadSpeedEstimator m_speed;
    std::optional<UploadRetryNotice> m_retry;
    QDeadlineTimer m_retryDeadline;
    QMetaObject::Connection m_retryConnection;
    QMetaObject::Connection m_networkConnection;
    bool m_waitingForNetwork = false;
};

#include "UploadProgressViewController.h"
#include "ui_UploadProgressViewController.h"

#include "FilesLocalEncodedViewController.h"
#include "FilesUploadedViewController.h"
#include "RunDestinations.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

constexpr int kSpeedSampleMs = 500;

// Local layout: the encoded legend moves to the middle, where the uploaded one no longer
// stands beside it. Frames of the 900 x 600 screen, top-left origin (the same places as
// (410, 175), (448, 179) and (407, 148) measured from the bottom edge).
constexpr int kScreenHeight = 600;
QRect fromBottomLeft(int x, int y, int width, int height)
{
    return QRect(x, kScreenHeight - y - height, width, height);
}

bool isNumber(const QVariant &object)
{
    switch (object.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString percentText(double percent)
{
    const double shown = std::clamp(percent, 0.0, 100.0);
    return QStringLiteral("%1%").arg(int(std::floor(shown)));
}

void styleLabel(QLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    TextFieldGeometry::setTextColor(label, color);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace

UploadProgressViewController::UploadProgressViewController(ScreenContext context, QObject *parent)
    : BaseViewController(std::move(context), parent)
    , m_ui(std::make_unique<Ui::UploadProgressViewController>())
{
    m_ui->setupUi(view());
}

ViewControllerPtr UploadProgressViewController::make(const ScreenContext &context)
{
    return BaseViewController::create<UploadProgressViewController>(context);
}

UploadProgressViewController::~UploadProgressViewController() = default;

void UploadProgressViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    m_ui->coloredView->setBackgroundColor(Qt::white);
    m_ui->totalView->setType(Theme::ViewType::ProgressTrack);
    m_ui->convertedProgressView->setType(Theme::ViewType::ProgressConverted);
    m_ui->uploadedProgressView->setType(Theme::ViewType::ProgressUploaded);
    // Uploaded bytes never pass the encoded ones, so the uploaded bar goes on top.
    m_ui->convertedProgressView->raise();
    m_ui->uploadedProgressView->raise();
    m_ui->cancelButton->setType(Theme::ButtonType::BigGrey);
    m_ui->cancelButton->setTitleString(
        QCoreApplication::translate("UploadProgressViewController", "Cancel"));
    m_ui->cancelButton->setTitleColor(Theme::text());
    m_ui->cancelButton->setAccessibleName(
        QCoreApplication::translate("UploadProgressViewController", "Cancel"));
    connect(m_ui->cancelButton, &RoundedButton::clicked, this, [this] { cancelButtonClicked(); });

    styleLabel(m_ui->uploadingText, Fonts::helveticaNeueBold(22), Theme::heading());
    styleLabel(m_ui->convertedTextField, Fonts::helveticaNeueBold(16), Theme::heading());
    styleLabel(m_ui->uploadedTextField, Fonts::helveticaNeueBold(16), Theme::heading());
    styleLabel(m_ui->convertedLabel, Fonts::helveticaNeue(12), Theme::muted());
    styleLabel(m_ui->uploadedLabel, Fonts::helveticaNeue(12), Theme::muted());
    // The legend's words start where its colour square is drawn, not at the square's frame.
    m_ui->convertedLabel->setIndent(11);
    m_ui->uploadedLabel->setIndent(11);
    styleLabel(m_ui->uploadedBytesTextField, Fonts::helveticaNeue(13), Theme::text());
    styleLabel(m_ui->uploadSpeedTextField, Fonts::helveticaNeue(12), Theme::muted());

    // Escape is the keyboard's Cancel while this screen shows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view());
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cancelButtonClicked(); });

    // The controls keep their places on a 900 x 600 canvas, centred in whatever room the
    // window gives (a little less than 600 high at the window's smallest).
    m_ui->coloredView->installEventFilter(this);

    m_speedTimer = new QTimer(this);
    m_speedTimer->setInterval(kSpeedSampleMs);
    connect(m_speedTimer, &QTimer::timeout, this, [this] { sampleUploadSpeed(); });
}

void UploadProgressViewController::signUpForNotifications()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Every handler runs only while this screen follows a run: not after the user cancelled
    // it, and not once it has left the stack.
    const auto observe = [this, &center](QLatin1StringView name,
                                         std::function<void(const QVariant &)> handler) {
        center.addObserver(this, QString(name), [this, handler](const QVariant &object) {
            if (followsRun())
                handler(object);
        });
    };
    observe(kNotificationDidStartProcessing, [this](const QVariant &) { didStartProcessing(); });
    observe(kNotificationIsMediaLibraryUpload, [this](const QVariant &) { setUiForMediaLibrary(); });
    observe(kNotificationIsLocalEncode, [this](const QVariant &) { setUiForLocal(); });
    observe(kNotificationDidChangeEncodedPercent,
            [this](const QVariant &object) { changeConvertedPercent(object); });
    observe(kNotificationDidChangeUploadedPercent,
            [this](const QVariant &object) { changeUploadedPercent(object); });
    observe(kNotificationDidChangeUploadedBytes,
            [this](const QVariant &object) { changeUploadedBytes(object); });
    observe(kNotificationDidOccureProblemWhileEncoding,
            [this](const QVariant &object) { didOccureProblemWhileEncodingFile(object); });
    observe(kNotificationDidRanOutOfSpaceOnDisk,
            [this](const QVariant &) { didRanOutOfSpaceOnDisk(); });
    observe(kNotificationDidFailUploading,
            [this](const QVariant &object) { didFailUploading(object); });
    observe(kNotificationDidFinishUploading, [this](const QVariant &) { didFinishUploading(); });
    disconnect(m_retryConnection);
    disconnect(m_networkConnection);
    if (DataManager *session = dataManager()) {
        m_networkConnection = connect(session,
                                      &DataManager::networkWaitChanged,
                                      this,
                                      [this](bool waiting) {
                                          if (followsRun())
                                              networkWaitChanged(waiting);
                                      });
        m_retryConnection = connect(session,
                                    &DataManager::uploadRetryScheduled,
                                    this,
                                    [this](const FilePtr &, const UploadRetryNotice &notice) {
                                        if (followsRun())
                                            willRetryUploading(notice);
                                    });
    }
}

bool UploadProgressViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->coloredView && event->type() == QEvent::Resize) {
        const QSize room = m_ui->coloredView->size();
        const QSize canvas = m_ui->canvasView->size();
        m_ui->canvasView->move((room.width() - canvas.width()) / 2,
                               (room.height() - canvas.height()) / 2);
    }
    return BaseViewController::eventFilter(watched, event);
}

bool UploadProgressViewController::followsRun() const
{
    if (m_isCanceling)
        return false;
    // Without a shell (a screen on its own) there is no stack to have left.
    return !appDelegate() || indexOfViewController(this) >= 0;
}

void UploadProgressViewController::activateView()
{
    BaseViewController::activateView();
    removeViewsFromTitleBar();
    setHasUserButton(false);
    setCurrentConvertPercent(0);
    setCurrentUploadPercent(0);
    m_ui->cancelButton->setEnabled(true);
    m_ui->cancelButton->setFocus(Qt::ActiveWindowFocusReason);
}

// --- layouts ------------------------------------------------------------------------------

void UploadProgressViewController::setUiForMediaLibrary()
{
    m_ui->uploadingImage->setImageName(QStringLiteral("illustration_media_library2_big.png"));
}

void UploadProgressViewController::setUiForLocal()
{
    m_ui->uploadingImage->setImageName(QStringLiteral("illustration_desktop_big.png"));
    m_ui->uploadingText->setText(
        QCoreApplication::translate("UploadProgressViewController", "Encoding your files"));
    m_ui->uploadingText->setAlignment(Qt::AlignCenter);
    m_ui->uploadedSquare->hide();
    m_ui->uploadedTextField->hide();
    m_ui->uploadedLabel->hide();
    m_ui->uploadedBytesTextField->hide();
    m_ui->uploadSpeedTextField->hide();
    m_ui->convertedSquare->setGeometry(fromBottomLeft(410, 175, 30, 30));
    m_ui->convertedTextField->setGeometry(fromBottomLeft(448, 179, 60, 22));
    m_ui->convertedLabel->setGeometry(fromBottomLeft(407, 148, 78, 20));
}

// --- bars ---------------------------------------------------------------------------------

void UploadProgressViewController::showPercent(RoundedView *bar, double percent, bool animated)
{
    // Whatever the count says, a bar never runs past its track.
    const double shown = std::clamp(percent, 0.0, 100.0);
    const int width = int(std::lround(m_ui->totalView->width() * shown / 100.0));
    const QRect target(bar->pos(), QSize(width, bar->height()));
    QPointer<QPropertyAnimation> &running = bar == m_ui->convertedProgressView
                                                ? m_convertedAnimation
                                                : m_uploadedAnimation;
    if (running) {
        running->stop();
        running = nullptr;
    }
    if (!animated) {
        bar->setGeometry(target);
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "geometry", this);
    animation->setDuration(kBarAnimationMs);
    animation->setStartValue(bar->geometry());
    animation->setEndValue(target);
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

int UploadProgressViewController::targetWidthOfBar(const RoundedView *bar) const
{
    const QPointer<QPropertyAnimation> &running = bar == m_ui->convertedProgressView
                                                      ? m_convertedAnimation
                                                      : m_uploadedAnimation;
    if (running && running->state() == QAbstractAnimation::Running)
        return running->endValue().toRect().width();
    return bar->width();
}

void UploadProgressViewController::setCurrentConvertPercent(double percent)
{
    if (!std::isfinite(percent))
        return;
    if (percent < kStubPercent)
        showPercent(m_ui->convertedProgressView, percent > 1 ? kStubPercent : 0, false);
    else
        showPercent(m_ui->convertedProgressView, percent, m_currentConvertPercent >= kStubPercent);
    m_ui->convertedTextField->setText(percentText(percent));
    m_currentConvertPercent = percent;
}

void UploadProgressViewController::setCurrentUploadPercent(double percent)
{
    if (!std::isfinite(percent))
        return;
    if (percent < kStubPercent) {
        showPercent(m_ui->uploadedProgressView, percent > 1 ? kStubPercent : 0, false);
        m_ui->uploadedTextField->setText(percentText(percent));
    } else if (percent <= 98) {
        showPercent(m_ui->uploadedProgressView, percent, m_currentUploadPercent >= kStubPercent);
        m_ui->uploadedTextField->setText(percentText(percent));
    } else {
        // Only the end of the run fills the bar: until then the last files are still going.
        showPercent(m_ui->uploadedProgressView, 99, true);
    }
    m_currentUploadPercent = percent;
}

// --- notifications ------------------------------------------------------------------------

void UploadProgressViewController::postDidFinishProcessing()
{
    if (m_processingEndPosted)
        return;
    m_processingEndPosted = true;
    NotificationCenter::defaultCenter().post(QString(kNotificationDidFinishProcessing));
}

void UploadProgressViewController::didStartProcessing()
{
    m_processingEndPosted = false;
    m_runEnded = false;
    m_resultsShown = false;
    m_speed.reset();
    m_clock.start();
    m_ui->uploadedBytesTextField->clear();
    m_ui->uploadSpeedTextField->clear();
    m_retry.reset();
    m_waitingForNetwork = false;
    m_speedTimer->start();
}

void UploadProgressViewController::changeConvertedPercent(const QVariant &object)
{
    if (isNumber(object))
        setCurrentConvertPercent(object.toDouble());
}

void UploadProgressViewController::changeUploadedPercent(const QVariant &object)
{
    if (isNumber(object))
        setCurrentUploadPercent(object.toDouble());
}

void UploadProgressViewController::changeUploadedBytes(const QVariant &object)
{
    if (object.typeId() == QMetaType::QString)
        m_ui->uploadedBytesTextField->setText(object.toString());
}

void UploadProgressViewController::sampleUploadSpeed()
{
    DataManager *session = dataManager();
    if (!session || session->isLocalEncode() || m_runEnded) {
        m_speedTimer->stop();
        m_ui->uploadSpeedTextField->clear();
        return;
    }
    if (!m_clock.isValid())
        m_clock.start();
    const quint64 total = session->totalBytesToWrite();
    const quint64 written = std::min(session->bytesWritten(), total);
    m_speed.addSample(m_clock.elapsed(), written, total);
    if (m_waitingForNetwork) {
        m_ui->uploadSpeedTextField->setText(tr("Waiting for the network…"));
        return;
    }
    if (m_retry && !m_retryDeadline.hasExpired()) {
        UploadRetryNotice left = *m_retry;
        left.delay = std::chrono::milliseconds(m_retryDeadline.remainingTime());
        m_ui->uploadSpeedTextField->setText(left.stepLine());
        return;
    }
    m_retry.reset();
    m_ui->uploadSpeedTextField->setText(m_speed.text());
}

void UploadProgressViewController::networkWaitChanged(bool waiting)
{
    m_waitingForNetwork = waiting;
    if (waiting) {
        m_retry.reset();
        m_ui->uploadSpeedTextField->setText(tr("Waiting for the network…"));
    } else {
        m_ui->uploadSpeedTextField->clear();
    }
}

void UploadProgressViewController::willRetryUploading(const UploadRetryNotice &notice)
{
    m_retry = notice;
    m_retryDeadline.setRemainingTime(notice.delay);
    m_ui->uploadSpeedTextField->setText(notice.stepLine());
}

void UploadProgressViewController::didOccureProblemWhileEncodingFile(const QVariant &object)
{
    const FilePtr file = object.value<FilePtr>();
    const QString name = file ? file->url().fileName() : QString();
    showAlertWithMessage(QCoreApplication::translate(
                             "UploadProgressViewController",
                             "Ooops! Something went wrong while encoding video: %1. Video will be "
                             "skipped.")
                             .arg(name));
    m_alerts << alert();
}

void UploadProgressViewController::didRanOutOfSpaceOnDisk()
{
    m_runEnded = true;
    // Over at once unless a batch is still out; then its end follows.
    if (DataManager *session = dataManager(); !session || !session->isRunInProgress())
        postDidFinishProcessing();
    showAlertWithMessage(
        QCoreApplication::translate("UploadProgressViewController",
                                    "No space left on device. Upload will be aborted."),
        this,
        [this](QMessageBox *, int) { showFilesUploadedScreen(); });
    m_alerts << alert();
}

void UploadProgressViewController::didFailUploading(const QVariant &object)
{
    // A local run uploads nothing, so it has no upload failure to tell.
    if (DataManager *session = dataManager(); session && session->isLocalEncode())
        return;
    m_runEnded = true;
    m_speedTimer->stop();
    m_ui->uploadSpeedTextField->clear();
    // A failed run is over too: the application must not go on taking it for one in
    // progress (it would ask to confirm quitting).
    postDidFinishProcessing();
    const ErrorResponsePtr error = object.value<ErrorResponsePtr>();
    showAlertWithMessage(error ? error->message() : QString(), this, [this](QMessageBox *, int) {
        showFilesUploadedScreen();
    });
    m_alerts << alert();
}

void UploadProgressViewController::didFinishUploading()
{
    m_runEnded = true;
    m_speedTimer->stop();
    m_ui->uploadSpeedTextField->clear();
    m_ui->uploadedTextField->setText(percentText(m_currentUploadPercent));
    showPercent(m_ui->uploadedProgressView, m_currentUploadPercent, true);
    postDidFinishProcessing();
    QTimer::singleShot(kResultsDelayMs, this, [this] {
        if (followsRun())
            showFilesUploadedScreen();
    });
}

// --- leaving ------------------------------------------------------------------------------

void UploadProgressViewController::showFilesUploadedScreen()
{
    if (m_resultsShown)
        return;
    m_resultsShown = true;
    for (const QPointer<QMessageBox> &sheet : std::exchange(m_alerts, {})) {
        if (!sheet || !sheet->isVisible())
            continue;
        // Ended without telling this screen again: the results are on their way already.
        disconnect(sheet, &QDialog::finished, this, nullptr);
        sheet->close();
    }
    DataManager *session = dataManager();
    ViewControllerPtr results;
    if (session && session->isLocalEncode())
        results = BaseViewController::create<FilesLocalEncodedViewController>(context());
    else
        results = BaseViewController::create<FilesUploadedViewController>(context());
    pushViewController(results, true);
    setIsVisible(false);
}

void UploadProgressViewController::cancelButtonClicked()
{
    if (m_isCanceling)
        return;
    PAVLEX_LOG("CancelUpload");
    // First, so that the upload failure that stopping causes shows no alert.
    m_isCanceling = true;
    m_ui->cancelButton->setEnabled(false);
    m_speedTimer->stop();
    DataManager *session = dataManager();
    if (session) {
        session->markRunCancelled();
        session->stopEncoding();
        session->stopUploading();
        session->clearQueues();
    }
    postDidFinishProcessing();
    if (session && session->isLocalEncode()) {
        popToViewControllerWithIndex(RunDestinations::indexOfForm(this,
                                                                  RunDestinations::Form::LocalEncode),
                                     true);
        return;
    }
    showViewControllerAtIndex(
        RunDestinations::indexOfForm(this, RunDestinations::uploadForm(session)));
    removeLastViewController();
}

/*
 * Draws the progress of one encode or upload run and leads on to the results screen, or back to
 * the form when the user cancels. Posts from the notification center and signals from the session
 * pass a followsRun() check and end in a few setters, which move the bars, the texts, the window
 * title and the launcher. The upload figures come from the session's byte count where it has one,
 * and from the posted value otherwise. didStartProcessing() resets the flags that describe a run;
 * the end handlers and cancelling set them again, so that each end is told and each results screen
 * pushed once. Widget places are kept apart from their live geometry, so opening and closing the
 * details can be repeated without drift.
 */
#include "UploadProgressViewController.h"
#include "ui_UploadProgressViewController.h"

#include "FilesLocalEncodedViewController.h"
#include "FilesUploadedViewController.h"
#include "RunDestinations.h"
#include "RunDetailsDelegate.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "session/ByteCountFormatter.h"
#include "session/DataManager.h"
#include "session/RunModel.h"
#include "views/ButtonWithIcon.h"
#include "views/CentredLayout.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/ScrollBarStyle.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The timer with this interval also refreshes the retry countdown and the byte count, so two
// updates a second is the pace of the whole lower text, not of the speed alone.
constexpr int kSpeedSampleMs = 500;

// Local layout: the encoded legend moves to the middle, where the uploaded one no longer
// stands beside it. Frames of the 900 x 600 screen, top-left origin (the same places as
// (410, 175), (448, 179) and (407, 148) measured from the bottom edge).
constexpr int kScreenHeight = 600;
QRect fromBottomLeft(int x, int y, int width, int height)
{
    // QRect wants the top edge, while y is the distance from the canvas's bottom to the frame's
    // lower edge, so both y and the height come off 600. For (410, 175, 30, 30) the top is 600 -
    // 175 - 30 = 395.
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
    // Callers pass finite values: the clamp does not catch a NaN, and turning one into an int is
    // undefined.
    const double shown = std::clamp(percent, 0.0, 100.0);
    // Rounded down, so the text never gets ahead of the work: 99.9 reads "99%" and "100%" needs a
    // full 100. Values out of range are held at the ends, so 103.2 reads "100%" and -2 reads "0%".
    return u"%1%"_s.arg(int(std::floor(shown)));
}

void styleLabel(QLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    TextFieldGeometry::setTextColor(label, color);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}

// The disclosure triangle of "Details": pointing right when closed, down when open.
QIcon disclosureIcon(bool open)
{
    QIcon icon;
    // One pixmap for ordinary screens and one for doubled ones; QIcon picks the fitting one when
    // it paints. Both are drawn from the same path.
    for (int scale : {1, 2}) {
        QPixmap pixmap(QSize(ButtonWithIcon::kIconSize, ButtonWithIcon::kIconSize) * scale);
        // Set before the painter opens, so that it works in logical units: the coordinates below
        // then fit the larger pixmap without being scaled by hand.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The points are offsets from the icon's middle. The closed triangle is the open one with
        // x and y exchanged: the tip at (c, c + 3.5) becomes (c + 3.5, c).
        const double c = ButtonWithIcon::kIconSize / 2.0;
        if (open) {
            path.moveTo(c - 5, c - 3);
            path.lineTo(c + 5, c - 3);
            path.lineTo(c, c + 3.5);
        } else {
            path.moveTo(c - 3, c - 5);
            path.lineTo(c + 3.5, c);
            path.lineTo(c - 3, c + 5);
        }
        path.closeSubpath();
        painter.fillPath(path, Theme::text());
        // The painter has to let go of the pixmap before the icon takes its copy.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The name a row goes by in the step line: the encoded copy's while it is sent.
QString stepName(const RunModel::Row &row, bool uploading)
{
    if (!row.file)
        return {};
    // All the conditions must hold: the file is being sent, it was marked for encoding, and its
    // detail already has a valid address for the encoded copy. Otherwise the source file's name is
    // used, so the step line still has a name to show.
    if (uploading && row.toEncode)
        if (const auto detail = row.file->videoDetail();
            detail && detail->encodedVideoUrl().isValid())
            return detail->encodedVideoUrl().fileName();
    return row.file->url().fileName();
}

} // namespace

UploadProgressViewController::UploadProgressViewController(ScreenContext context, QObject *parent)
    : BaseViewController(std::move(context), parent)
    , m_ui(std::make_unique<Ui::UploadProgressViewController>())
{
    // Only the widgets are made here. Styling, connections and the first layout wait for
    // awakeFromNib(), which create() runs, so a screen should be made through make() and not by
    // calling the constructor.
    m_ui->setupUi(view());
}

ViewControllerPtr UploadProgressViewController::make(const ScreenContext &context)
{
    return BaseViewController::create<UploadProgressViewController>(context);
}

// Both flags are tested because the launcher may show progress although no title was changed, as
// happens when the view has no window around it.
UploadProgressViewController::~UploadProgressViewController()
{
    // A screen that goes while its run shows leaves no percentage in the title behind.
    if (m_titleShown || m_runActive)
        endRunProgress();
}

// Runs once, and its order matters: the home places are recorded before anything moves a widget,
// the model is set before its columns are sized, and the details layout is applied after the
// stored preference has been read.
void UploadProgressViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    m_ui->coloredView->setBackgroundColor(Theme::background());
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
    m_ui->pauseButton->setType(Theme::ButtonType::BigGrey);
    m_ui->pauseButton->setTitleColor(Theme::text());
    // Gives the button its first title. No headline has been saved at this point, so the headline
    // stays as the form file set it.
    showPaused(false);
    connect(m_ui->pauseButton, &RoundedButton::clicked, this, [this] { pauseButtonClicked(); });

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
    styleLabel(m_ui->stepTextField, Fonts::helveticaNeue(13), Theme::text());
    // The line contains file names, and a label left to detect its format could take a name with
    // tags in it for rich text.
    m_ui->stepTextField->setTextFormat(Qt::PlainText);

    const QString details = QCoreApplication::translate("UploadProgressViewController", "Details");
    m_ui->detailsButton->setTitleColor(Theme::text());
    m_ui->detailsButton->setTitleFont(Fonts::helveticaNeue(13));
    m_ui->detailsButton->setTitleString(details);
    m_ui->detailsButton->setAccessibleName(details);
    connect(m_ui->detailsButton, &ButtonWithIcon::clicked, this, [this] {
        setDetailsOpen(!m_detailsOpen);
    });

    QTableView *table = m_ui->detailsTable;
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    table->setItemDelegate(new RunDetailsDelegate(table));
    table->setFont(Fonts::helveticaNeue(12));
    table->horizontalHeader()->setFont(Fonts::helveticaNeueBold(11));
    table->setShowGrid(false);
    table->setWordWrap(false);
    // Cutting the middle keeps both the start of a long file name and its extension readable.
    table->setTextElideMode(Qt::ElideMiddle);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setFrameShape(QFrame::NoFrame);
    table->setStyleSheet(
        u"QTableView { border-top: 1px solid %1; "
        "border-bottom: 1px solid %1; color: %2; }"_s.arg(Theme::css(Theme::border()),
                                                          Theme::css(Theme::heading())));
    ScrollBarStyle::apply(table);
    table->setAccessibleName(
        QCoreApplication::translate("UploadProgressViewController", "Files of the run"));
    // The bar column wants no keyboard stop of its own: the table scrolls as a whole.
    table->setFocusPolicy(Qt::StrongFocus);

    // Where the moving controls stand with the details closed.
    for (QWidget *widget : {static_cast<QWidget *>(m_ui->uploadingImage),
                            static_cast<QWidget *>(m_ui->uploadingText),
                            static_cast<QWidget *>(m_ui->stepTextField),
                            static_cast<QWidget *>(m_ui->totalView),
                            static_cast<QWidget *>(m_ui->convertedProgressView),
                            static_cast<QWidget *>(m_ui->uploadedProgressView),
                            static_cast<QWidget *>(m_ui->convertedSquare),
                            static_cast<QWidget *>(m_ui->convertedTextField),
                            static_cast<QWidget *>(m_ui->convertedLabel),
                            static_cast<QWidget *>(m_ui->uploadedSquare),
                            static_cast<QWidget *>(m_ui->uploadedTextField),
                            static_cast<QWidget *>(m_ui->uploadedLabel),
                            static_cast<QWidget *>(m_ui->uploadedBytesTextField),
                            static_cast<QWidget *>(m_ui->uploadSpeedTextField)})
        m_home.insert(widget, widget->geometry());
    // Each call places its second widget right after its first, so the calls follow the order of
    // the chain: Cancel, Pause, Details, table.
    QWidget::setTabOrder(m_ui->cancelButton, m_ui->pauseButton);
    QWidget::setTabOrder(m_ui->pauseButton, m_ui->detailsButton);
    QWidget::setTabOrder(m_ui->detailsButton, m_ui->detailsTable);
    if (DataManager *session = dataManager()) {
        // The table does not own the model; it stays the session's. It has to be set before the
        // header calls below, because a section can't be given a mode or a size until the model
        // has supplied the columns.
        table->setModel(session->runModel());
        QHeaderView *header = table->horizontalHeader();
        // Name and Reason share the width that the two fixed columns leave. In a viewport 700
        // wide, 120 + 80 are taken and each of the two gets about 250.
        header->setSectionResizeMode(RunModel::NameColumn, QHeaderView::Stretch);
        header->setSectionResizeMode(RunModel::StateColumn, QHeaderView::Fixed);
        header->setSectionResizeMode(RunModel::ProgressColumn, QHeaderView::Fixed);
        header->setSectionResizeMode(RunModel::ReasonColumn, QHeaderView::Stretch);
        header->resizeSection(RunModel::StateColumn, 120);
        header->resizeSection(RunModel::ProgressColumn, 80);
        // Assigned directly and not through setDetailsOpen(), which would write the value just
        // read back to the preferences.
        if (session->userDefaultsManager())
            m_detailsOpen = session->userDefaultsManager()->showsRunDetails();
    }
    // Needed whatever the stored choice, and without a session too: this call is what hides or
    // shows the table for the first time and gives the button its triangle.
    applyDetailsLayout();

    // Escape is the keyboard's Cancel while this screen shows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view());
    // The key works whichever widget of the window has the focus. Pressing it again is harmless,
    // since cancelButtonClicked() returns once a cancel is under way.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cancelButtonClicked(); });

    // The controls keep their places on a 900 x 600 canvas, centred in whatever room the
    // window gives (a little less than 600 high at the window's smallest). The layout places
    // it whenever the room is laid out, from the first showing on, so no size the window
    // went through on its way can leave it off-centre. What shows is centred: with the
    // details closed, the top of the canvas is the empty room the headline moves up into.
    m_centred = new CentredLayout(m_ui->coloredView);
    m_centred->setCentresShownChildren(true);
    m_centred->addWidget(m_ui->canvasView);

    // Created stopped. didStartProcessing() starts it for each run, and sampleUploadSpeed() stops
    // it by itself when there is nothing left to measure.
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
        // The handler is captured by value because the parameter of observe is gone by the time a
        // post arrives. followsRun() is asked at each delivery, not at registration, since the
        // answer changes while the screen lives.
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
    // Drops the connections of an earlier call, so that signing up again does not run these
    // handlers twice per signal. On the first call the handles are empty and disconnecting them
    // does nothing.
    disconnect(m_retryConnection);
    disconnect(m_networkConnection);
    disconnect(m_pauseConnection);
    disconnect(m_settleConnection);
    connectRunModel();
    if (DataManager *session = dataManager()) {
        m_networkConnection = connect(session,
                                      &DataManager::networkWaitChanged,
                                      this,
                                      [this](bool waiting) {
                                          if (followsRun())
                                              networkWaitChanged(waiting);
                                      });
        m_pauseConnection = connect(session,
                                    &DataManager::runPausedChanged,
                                    this,
                                    [this](bool paused) {
                                        if (followsRun())
                                            showPaused(paused);
                                    });
        // A pause can come while a request is still out, and the line then says it waits for the
        // server. Once the upload has settled the line is worked out again; without this it would
        // keep the old text, because the sampling timer leaves the line alone during a pause.
        m_settleConnection = connect(session, &DataManager::uploadSettled, this, [this] {
            if (m_paused && followsRun())
                showPausedLine();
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

bool UploadProgressViewController::followsRun() const
{
    // cancelButtonClicked() sets the flag and nothing here clears it, so a cancelled screen
    // ignores whatever the stopped pipeline still reports, including the failure that stopping
    // causes.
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
    // No run is active on this screen before didStartProcessing(), and then the two resets touch
    // the bars and texts but leave the window title and the launcher as they are.
    setCurrentConvertPercent(0);
    setCurrentUploadPercent(0);
    m_ui->cancelButton->setEnabled(true);
    m_ui->cancelButton->setFocus(Qt::ActiveWindowFocusReason);
    m_ui->pauseButton->setEnabled(true);
    // Shown here as the default; setUiForLocal() is what hides it.
    m_ui->pauseButton->show();
    showPaused(false);
}

void UploadProgressViewController::showPaused(bool paused)
{
    m_paused = paused;
    const QString title = paused ? QCoreApplication::translate("UploadProgressViewController",
                                                               "Resume")
                                 : QCoreApplication::translate("UploadProgressViewController",
                                                               "Pause");
    m_ui->pauseButton->setTitleString(title);
    m_ui->pauseButton->setAccessibleName(title);
    // A paused run sends nothing, so the headline must not say it does; Resume gives back
    // whatever the destination had made of it.
    QLabel *headline = m_ui->uploadingText;
    // The headline is saved only if none is saved yet. A second call with true would otherwise
    // store "Upload paused" as the text to go back to, and Resume could never bring the real
    // headline back.
    if (paused && !m_headlineBeforePause) {
        m_headlineBeforePause = headline->text();
        headline->setText(
            QCoreApplication::translate("UploadProgressViewController", "Upload paused"));
    } else if (!paused && m_headlineBeforePause) {
        // Taking the text out also empties the store, which lets the next pause save whatever
        // headline stands then.
        headline->setText(*std::exchange(m_headlineBeforePause, std::nullopt));
    }
    if (paused) {
        // A retry countdown from before the pause would be out of date on Resume, so it is dropped
        // here.
        m_retry.reset();
        showPausedLine();
    } else {
        // Left empty until the next sample, at most one timer interval away, writes the speed or
        // the reason for waiting.
        m_ui->uploadSpeedTextField->clear();
    }
}

void UploadProgressViewController::showPausedLine()
{
    const DataManager *session = dataManager();
    QString line;
    // The order of the tests decides the text. While a request is still out, its answer matters
    // more than what Resume will do, so that case goes first; whether the file is sent again is
    // told after the upload has settled.
    if (session && session->isUploading())
        line = tr("Waiting for the server's answer…");
    else if (session && session->runSendsPartAgain())
        line = tr("Paused. The file under way is sent again on Resume.");
    else
        line = tr("Paused.");
    m_ui->uploadSpeedTextField->setText(line);
}

void UploadProgressViewController::pauseButtonClicked()
{
    DataManager *session = dataManager();
    // The button can still be seen after the run has ended, during the delay before the results
    // appear or behind an alert. m_runEnded keeps a click in that time from pausing or resuming a
    // finished run.
    if (!session || m_isCanceling || m_runEnded)
        return;
    // The screen follows the session's word (runPausedChanged), not the click.
    if (m_paused)
        session->resumeRun();
    else
        session->pauseRun();
}

// --- layouts ------------------------------------------------------------------------------

void UploadProgressViewController::setUiForMediaLibrary()
{
    m_ui->uploadingImage->setImageName(u"illustration_media_library2_big.png"_s);
}

void UploadProgressViewController::setUiForLocal()
{
    // Turns the two-part screen into one for encoding alone: the upload legend, bytes and speed
    // are hidden and the encoded legend takes the middle.
    m_ui->uploadingImage->setImageName(u"illustration_desktop_big.png"_s);
    m_ui->uploadingText->setText(
        QCoreApplication::translate("UploadProgressViewController", "Encoding your files"));
    m_ui->uploadingText->setAlignment(Qt::AlignCenter);
    m_ui->uploadedSquare->hide();
    m_ui->uploadedTextField->hide();
    m_ui->uploadedLabel->hide();
    m_ui->uploadedBytesTextField->hide();
    m_ui->uploadSpeedTextField->hide();
    // A local run has nothing to send and so nothing to pause.
    m_ui->pauseButton->hide();
    // placeHome() and not setGeometry(), because applyDetailsLayout() puts every widget back to
    // its recorded home and would undo a plain move the next time the details are toggled. The
    // text field, for one, lands at (448, 600 - 179 - 22) = (448, 399).
    placeHome(m_ui->convertedSquare, fromBottomLeft(410, 175, 30, 30));
    placeHome(m_ui->convertedTextField, fromBottomLeft(448, 179, 60, 22));
    placeHome(m_ui->convertedLabel, fromBottomLeft(407, 148, 78, 20));
    // Runs after the legend has its new place, and may hide it again when none of the files needs
    // encoding.
    updateEncodeLegend();
    if (m_centred)
        m_centred->invalidate();
}

void UploadProgressViewController::placeHome(QWidget *widget, const QRect &home)
{
    // Replaces the recorded place without the shift, then moves the widget to where it belongs
    // now. The recorded value must stay unshifted, or an open table would have the shift applied
    // twice at the next layout.
    m_home.insert(widget, home);
    const int shift = m_detailsOpen ? -kDetailsShift : 0;
    widget->setGeometry(home.translated(0, shift));
}

// --- details ------------------------------------------------------------------------------

void UploadProgressViewController::setDetailsOpen(bool open)
{
    // An unchanged state writes no preference and triggers no new layout.
    if (open == m_detailsOpen)
        return;
    m_detailsOpen = open;
    // Stored at once, so the next screen that reads the preference in awakeFromNib() starts the
    // same way. Without a session the choice holds for this screen only.
    if (DataManager *session = dataManager(); session && session->userDefaultsManager())
        session->userDefaultsManager()->setShowsRunDetails(open);
    applyDetailsLayout();
}

void UploadProgressViewController::applyDetailsLayout()
{
    // Open, the table takes the lower half: the picture gives way and the headline, bars
    // and legend move up above the table; closed, everything is where the layout put it.
    const int shift = m_detailsOpen ? -kDetailsShift : 0;
    // Places are worked out from the recorded homes and not from where the widgets stand, so any
    // number of toggles brings them back to exactly the same spot.
    for (auto it = m_home.cbegin(); it != m_home.cend(); ++it) {
        QWidget *widget = it.key();
        const QRect home = it.value();
        // The width recorded for a bar is the one from the form, not its progress. Giving a bar
        // its whole home rectangle would make it show a false percentage until the next update.
        const bool bar = widget == m_ui->convertedProgressView
                         || widget == m_ui->uploadedProgressView;
        // A bar keeps its width (its percentage); only its place moves.
        if (bar)
            widget->move(home.x(), home.y() + shift);
        else
            widget->setGeometry(home.translated(0, shift));
    }
    m_ui->uploadingImage->setVisible(!m_detailsOpen);
    m_ui->detailsTable->setVisible(m_detailsOpen);
    // The highlighted icon is set along with the normal one; otherwise the triangle would point
    // the wrong way while the button is highlighted.
    m_ui->detailsButton->setIcon(disclosureIcon(m_detailsOpen));
    m_ui->detailsButton->setHighlightedIcon(disclosureIcon(m_detailsOpen));
    m_ui->detailsButton->setAccessibleDescription(
        m_detailsOpen ? QCoreApplication::translate("UploadProgressViewController", "Shown")
                      : QCoreApplication::translate("UploadProgressViewController", "Hidden"));
    // What shows of the canvas changed: it is centred again.
    if (m_centred)
        m_centred->invalidate();
}

void UploadProgressViewController::connectRunModel()
{
    // The list is emptied as it is read, so calling this again replaces the model connections and
    // does not add to them.
    for (const QMetaObject::Connection &connection : std::exchange(m_modelConnections, {}))
        disconnect(connection);
    DataManager *session = dataManager();
    RunModel *model = session ? session->runModel() : nullptr;
    if (!model)
        return;
    // Shared by a change of step and a model reset. A reset can change the number of rows and of
    // files to encode, on which both the step line and the encoded legend depend.
    const auto onStep = [this] {
        if (!followsRun())
            return;
        updateStepLine();
        updateEncodeLegend();
    };
    m_modelConnections << connect(model, &RunModel::stepChanged, this, onStep);
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, onStep);
    // A file that ends moves the count on at once, between the throttled posts.
    m_modelConnections << connect(model,
                                  &QAbstractItemModel::dataChanged,
                                  this,
                                  [this](const QModelIndex &topLeft) {
                                      // Changes to rows outside a run are of no interest: the byte
                                      // count is shown only while one is active.
                                      if (!followsRun() || !m_runActive)
                                          return;
                                      const DataManager *session = dataManager();
                                      const RunModel *rows = session ? session->runModel()
                                                                     : nullptr;
                                      if (!rows || topLeft.row() >= rows->rowCount())
                                          return;
                                      // Only a row that has reached a final state refreshes the
                                      // count from here. Changes on the way there are left to the
                                      // posts and the sampling timer.
                                      if (RunModel::isFinal(rows->row(topLeft.row()).state))
                                          showUploadFromSession();
                                  });
}

QString UploadProgressViewController::stepText() const
{
    // Looks for a row being sent, then for one being encoded, and returns an empty text when there
    // is neither. The two counts differ: with five files of which three need encoding, the line
    // may read "Encoding 1 of 3" and later "Uploading 1 of 5".
    const DataManager *session = dataManager();
    const RunModel *model = session ? session->runModel() : nullptr;
    if (!model || model->rowCount() == 0)
        return {};
    // Sending is what the percentages and the bytes follow, so it goes first.
    if (const int row = model->uploadingRow(); row >= 0) {
        const RunModel::Row &r = model->row(row);
        // The file name is put in last. A name containing something like "%2" would otherwise be
        // altered by the arg() calls after it.
        return QCoreApplication::translate("UploadProgressViewController", "Uploading %1 of %2 · %3")
            .arg(r.uploadOrdinal)
            .arg(model->rowCount())
            .arg(stepName(r, true));
    }
    if (const int row = model->encodingRow(); row >= 0) {
        const RunModel::Row &r = model->row(row);
        return QCoreApplication::translate("UploadProgressViewController", "Encoding %1 of %2 · %3")
            .arg(r.encodeOrdinal)
            .arg(model->encodeCount())
            .arg(stepName(r, false));
    }
    return {};
}

void UploadProgressViewController::updateStepLine()
{
    const QString text = stepText();
    QLabel *line = m_ui->stepTextField;
    // The tooltip gets the whole text, since the line below may cut the middle out to fit the
    // label's width.
    line->setToolTip(text);
    line->setText(line->fontMetrics().elidedText(text, Qt::ElideMiddle, line->width()));
}

void UploadProgressViewController::updateEncodeLegend()
{
    const DataManager *session = dataManager();
    const RunModel *model = session ? session->runModel() : nullptr;
    // A run of files that are all taken as they are encodes nothing: no encoded bar or legend
    // that would sit at 0 % beside a growing upload, or alone in a local run.
    const bool nothing = model && model->rowCount() > 0 && model->encodeCount() == 0;
    m_ui->convertedSquare->setVisible(!nothing);
    m_ui->convertedTextField->setVisible(!nothing);
    m_ui->convertedLabel->setVisible(!nothing);
    m_ui->convertedProgressView->setVisible(!nothing);
}

// --- bars ---------------------------------------------------------------------------------

void UploadProgressViewController::showPercent(RoundedView *bar, double percent)
{
    // Whatever the count says, a bar never runs past its track. It moves at once: a bar
    // sliding behind its text would contradict it for as long as it slides.
    // Up to one percent shows nothing yet, which the text's "0%" or "1%" agrees with.
    const double shown = percent <= 1 ? 0.0 : std::min(percent, 100.0);
    // On a track 400 wide, 37.5 percent gives a bar of 150.
    const int width = int(std::lround(m_ui->totalView->width() * shown / 100.0));
    // Only the width changes here; the position belongs to applyDetailsLayout().
    bar->resize(width, bar->height());
}

int UploadProgressViewController::targetWidthOfBar(const RoundedView *bar) const
{
    // Bars are resized at once and not animated, so the present width is already the final one.
    return bar->width();
}

void UploadProgressViewController::setCurrentConvertPercent(double percent)
{
    // A NaN or infinite value leaves the last good figure standing; further on it would reach
    // conversions to int that have no defined result for it.
    if (!std::isfinite(percent))
        return;
    showPercent(m_ui->convertedProgressView, percent);
    m_ui->convertedTextField->setText(percentText(percent));
    // Stored before showRunProgress(), which reads this member for the title and the launcher of a
    // local run.
    m_currentConvertPercent = percent;
    showRunProgress();
}

void UploadProgressViewController::setCurrentUploadPercent(double percent)
{
    if (!std::isfinite(percent))
        return;
    // Only the end of the run fills the bar: until then the last files are still going. The
    // text stays within the point the bar is held back by.
    showPercent(m_ui->uploadedProgressView, std::min(percent, 99.0));
    // The text gets the uncapped value: at 99.6 the bar stands at 99 percent and the text reads
    // "99%", but at 100 the text reads "100%" while the bar still waits for didFinishUploading().
    m_ui->uploadedTextField->setText(percentText(percent));
    // Kept without the cap, so that didFinishUploading() can draw the bar again at its true
    // length.
    m_currentUploadPercent = percent;
    showRunProgress();
}

bool UploadProgressViewController::showUploadFromSession()
{
    DataManager *session = dataManager();
    // False tells the caller that nothing was drawn and that it may fall back on the posted value.
    // m_runActive is part of the test, so a call made after endRunProgress() has no effect.
    if (!m_runActive || !session || session->isLocalEncode())
        return false;
    const quint64 total = session->totalBytesToWrite();
    // A total of zero means there is nothing to measure against yet, and would be a division by
    // zero below.
    if (total == 0)
        return false;
    // Held to the total, so the text can't read more sent than there is to send.
    const quint64 written = std::min(session->bytesWritten(), total);
    const ByteCountFormatter formatter;
    m_ui->uploadedBytesTextField->setText(u"%1 / %2"_s.arg(formatter.stringFromByteCount(written),
                                                           formatter.stringFromByteCount(total)));
    // Both factors are doubles before the division, so no fraction is lost: 2,000,000 of 8,000,000
    // bytes gives 25.0.
    setCurrentUploadPercent(double(written) * 100.0 / double(total));
    return true;
}

void UploadProgressViewController::showRunProgress()
{
    // The setters call this whenever they change a percentage, including when activateView()
    // zeroes them before a run; the title and launcher must not change then.
    if (!m_runActive)
        return;
    const DataManager *session = dataManager();
    // The run is done when its last upload is; a local run when its last encode is.
    const double percent = session && session->isLocalEncode() ? m_currentConvertPercent
                                                               : m_currentUploadPercent;
    const double shown = std::clamp(percent, 0.0, 100.0);
    // A view that is its own window is a screen shown without the shell, and its title is left
    // alone.
    if (QWidget *window = view()->window(); window && window != view()) {
        // The old title is saved once per run. Saving it at every update would store a percentage
        // as the title to restore.
        if (!m_titleShown) {
            m_titleBeforeRun = window->windowTitle();
            m_titleWindow = window;
            m_titleShown = true;
        }
        window->setWindowTitle(
            QCoreApplication::translate("UploadProgressViewController", "%1% · Pavlex")
                .arg(int(std::floor(shown))));
    }
    // The callback takes a fraction from 0 to 1, so 37.5 percent is passed as 0.375. It may be
    // unset, hence the test.
    if (context().launcherProgress)
        context().launcherProgress(shown / 100.0);
}

void UploadProgressViewController::endRunProgress()
{
    // Cleared first, so later percentage changes no longer reach the title or the launcher. The
    // method can be called repeatedly: once m_titleShown is false the title is not written again,
    // which matters because cancelling, each kind of end and the destructor can all get here.
    m_runActive = false;
    if (m_titleShown) {
        if (m_titleWindow)
            m_titleWindow->setWindowTitle(m_titleBeforeRun);
        m_titleShown = false;
    }
    // An empty value, unlike 0, says there is no progress to show at all.
    if (context().launcherProgress)
        context().launcherProgress(std::nullopt);
}

QString UploadProgressViewController::runEndText() const
{
    const DataManager *session = dataManager();
    if (!session)
        return {};
    const int done = int(session->uploadedFilesCount());
    const int failed = int(session->failedFiles().size());
    const RunModel *model = session->runModel();
    // The rows give the full count, including files the run never got to. With five rows, three
    // done and one failed, the text reads "3 of 5 ... 1 failed"; without rows the total can only
    // be done plus failed, here 4.
    const int total = model && model->rowCount() > 0 ? model->rowCount() : done + failed;
    const bool local = session->isLocalEncode();
    if (failed == 0) {
        const QString destination = session->runDestinationName();
        if (destination.isEmpty())
            return local ? QCoreApplication::translate("UploadProgressViewController",
                                                       "%n file(s) encoded",
                                                       nullptr,
                                                       done)
                         : QCoreApplication::translate("UploadProgressViewController",
                                                       "%n file(s) uploaded",
                                                       nullptr,
                                                       done);
        return (local ? QCoreApplication::translate("UploadProgressViewController",
                                                    "%n file(s) encoded to %1",
                                                    nullptr,
                                                    done)
                      : QCoreApplication::translate("UploadProgressViewController",
                                                    "%n file(s) uploaded to %1",
                                                    nullptr,
                                                    done))
            .arg(destination);
    }
    // The total goes in as %n, which also selects the plural form, while the done and failed
    // counts fill the numbered places afterwards.
    return (local ? QCoreApplication::translate("UploadProgressViewController",
                                                "%1 of %n file(s) encoded, %2 failed",
                                                nullptr,
                                                total)
                  : QCoreApplication::translate("UploadProgressViewController",
                                                "%1 of %n file(s) uploaded, %2 failed",
                                                nullptr,
                                                total))
        .arg(done)
        .arg(failed);
}

void UploadProgressViewController::tellDesktopRunEnded()
{
    // One run can report more than one end, for example a full disk and then the end of the batch
    // still out. The first one counts, and didStartProcessing() clears the flag for the next run.
    if (m_runEndTold)
        return;
    m_runEndTold = true;
    QWidget *window = view()->window();
    // A window in use already shows the end. The flag has been set by now, so a later report of
    // the same run stays silent even if the user has switched away in the meantime.
    if (!window || window == view() || window->isActiveWindow())
        return;
    if (context().notifyDesktop) {
        // The message may be clicked long after this call, when the window could be gone. The
        // guarded pointer turns null then, and the click does nothing.
        const QPointer<QWidget> target(window);
        context().notifyDesktop(runEndText(), [target] {
            if (!target)
                return;
            // Back from wherever it went: shown, not minimised, in front, with the keyboard.
            target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
            target->show();
            target->raise();
            target->activateWindow();
        });
    }
    // Reached with or without a desktop message: it marks the window in the task bar, where the
    // platform supports that, until the window becomes active.
    QApplication::alert(window);
}

// --- notifications ------------------------------------------------------------------------

void UploadProgressViewController::postDidFinishProcessing()
{
    // At most one post per run, whichever of the end handlers or the cancel comes first. The flag
    // is set before posting, so an observer that leads back here does not post a second time.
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
    // The clock is the time base of the speed samples and restarts together with m_speed; samples
    // from two runs must not share one time line.
    m_clock.start();
    m_ui->uploadedBytesTextField->clear();
    m_ui->uploadSpeedTextField->clear();
    m_retry.reset();
    m_waitingForNetwork = false;
    m_speedTimer->start();
    // Has to be true before the two percentages are set below, because showRunProgress() ignores
    // them while no run is active.
    m_runActive = true;
    m_runEndTold = false;
    // A new run starts from nothing, in the title too.
    setCurrentConvertPercent(0);
    setCurrentUploadPercent(0);
    updateStepLine();
    updateEncodeLegend();
}

void UploadProgressViewController::changeConvertedPercent(const QVariant &object)
{
    if (isNumber(object))
        setCurrentConvertPercent(object.toDouble());
}

void UploadProgressViewController::changeUploadedPercent(const QVariant &object)
{
    if (!isNumber(object))
        return;
    // The pipeline's percentage runs ahead of its byte count (it counts the request's
    // framing too); what is shown follows the bytes shown beside it.
    if (showUploadFromSession())
        return;
    // Reached when the session has no usable count, as before its total is known or in a local
    // run. The posted percentage is the best figure there is then.
    setCurrentUploadPercent(object.toDouble());
}

void UploadProgressViewController::changeUploadedBytes(const QVariant &object)
{
    // toString() would also turn a number into text, so anything but a string is dropped here.
    if (object.typeId() != QMetaType::QString)
        return;
    if (showUploadFromSession())
        return;
    m_ui->uploadedBytesTextField->setText(object.toString());
}

void UploadProgressViewController::sampleUploadSpeed()
{
    DataManager *session = dataManager();
    // This is where the timer ends for runs that don't stop it themselves: a local run stops it at
    // the first tick, and a full disk leaves it to m_runEnded.
    if (!session || session->isLocalEncode() || m_runEnded) {
        m_speedTimer->stop();
        m_ui->uploadSpeedTextField->clear();
        return;
    }
    if (!m_clock.isValid())
        m_clock.start();
    const quint64 total = session->totalBytesToWrite();
    const quint64 written = std::min(session->bytesWritten(), total);
    // Sampled before the returns below, so the measurement goes on through pauses and waits even
    // though the speed is not shown then.
    m_speed.addSample(m_clock.elapsed(), written, total);
    // Between the pipeline's posts (one per 2.5 MB) the count still moves: a small run
    // would otherwise sit at 0 % while the speed line reads a speed.
    showUploadFromSession();
    // From here on the line shows the first that applies: the pause text, the wait for the
    // network, the retry countdown, the speed. A pause returns without writing, since
    // showPausedLine() owns the text then.
    if (m_paused)
        return;
    if (m_waitingForNetwork) {
        m_ui->uploadSpeedTextField->setText(tr("Waiting for the network…"));
        return;
    }
    if (m_retry && !m_retryDeadline.hasExpired()) {
        // A copy is changed, so the stored notice keeps its original delay. With a delay of 8
        // seconds, a tick 3 seconds later puts the 5000 ms left into the copy and the text counts
        // down.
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
        // The pending countdown is dropped, as it must not reappear when the network comes back.
        // The text is set here as well, to avoid waiting for the next tick.
        m_retry.reset();
        m_ui->uploadSpeedTextField->setText(tr("Waiting for the network…"));
    } else {
        m_ui->uploadSpeedTextField->clear();
    }
}

void UploadProgressViewController::willRetryUploading(const UploadRetryNotice &notice)
{
    m_retry = notice;
    // The delay in the notice is a fixed length of time. Turning it into a deadline now is what
    // lets sampleUploadSpeed() work out how much is left at any later tick.
    m_retryDeadline.setRemainingTime(notice.delay);
    m_ui->uploadSpeedTextField->setText(notice.stepLine());
}

void UploadProgressViewController::didOccureProblemWhileEncodingFile(const QVariant &object)
{
    // A variant holding something else yields a null pointer, and the message then goes out with
    // an empty name.
    const FilePtr file = object.value<FilePtr>();
    const QString name = file ? file->url().fileName() : QString();
    showAlertWithMessage(QCoreApplication::translate(
                             "UploadProgressViewController",
                             "Ooops! Something went wrong while encoding video: %1. Video will be "
                             "skipped.")
                             .arg(name));
    // Remembered so that showFilesUploadedScreen() can close it if it is still open by then. No
    // callback was given with this alert: the run goes on without the file, so closing it leads
    // nowhere.
    m_alerts << alert();
}

void UploadProgressViewController::didRanOutOfSpaceOnDisk()
{
    // Ends the run for this screen at once: Pause stops responding and the next timer tick stops
    // the sampling, even while a batch is still out.
    m_runEnded = true;
    endRunProgress();
    tellDesktopRunEnded();
    // Over at once unless a batch is still out; then its end follows.
    if (DataManager *session = dataManager(); !session || !session->isRunInProgress())
        postDidFinishProcessing();
    // Closing the alert opens the results. If the end of the remaining batch gets there first,
    // m_resultsShown makes the second attempt do nothing.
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
    // Set before the alert appears, because the screen stays in view behind it and its Pause
    // button must not act on a run that is over.
    m_runEnded = true;
    m_speedTimer->stop();
    m_ui->uploadSpeedTextField->clear();
    endRunProgress();
    tellDesktopRunEnded();
    // A failed run is over too: the application must not go on taking it for one in
    // progress (it would ask to confirm quitting).
    postDidFinishProcessing();
    const ErrorResponsePtr error = object.value<ErrorResponsePtr>();
    // A post without an error object still gets an alert, with an empty text, because its closing
    // is what leads to the results.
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
    // The last count, before the run lets go of it.
    showUploadFromSession();
    endRunProgress();
    tellDesktopRunEnded();
    // Drawn again from the stored percentage, this time without the 99 percent cap of
    // setCurrentUploadPercent(), so a complete run now fills its bar.
    m_ui->uploadedTextField->setText(percentText(m_currentUploadPercent));
    showPercent(m_ui->uploadedProgressView, m_currentUploadPercent);
    updateStepLine();
    postDidFinishProcessing();
    // The finished bar stays in view for the length of the delay. The user may cancel or leave in
    // that time, so followsRun() is asked again when the timer fires.
    QTimer::singleShot(kResultsDelayMs, this, [this] {
        if (followsRun())
            showFilesUploadedScreen();
    });
}

// --- leaving ------------------------------------------------------------------------------

void UploadProgressViewController::showFilesUploadedScreen()
{
    // Closing an alert and the delayed call after a finished upload can both lead here; the first
    // one pushes the results and the others return.
    if (m_resultsShown)
        return;
    m_resultsShown = true;
    for (const QPointer<QMessageBox> &sheet : std::exchange(m_alerts, {})) {
        // A box that has been deleted leaves a null pointer in the list, and one already closed by
        // the user needs nothing more.
        if (!sheet || !sheet->isVisible())
            continue;
        // Ended without telling this screen again: the results are on their way already.
        disconnect(sheet, &QDialog::finished, this, nullptr);
        sheet->close();
    }
    DataManager *session = dataManager();
    ViewControllerPtr results;
    // The kind of run decides the screen: a local encode has results of its own, while either
    // upload destination, or a missing session, gets the uploaded list.
    if (session && session->isLocalEncode())
        results = BaseViewController::create<FilesLocalEncodedViewController>(context());
    else
        results = BaseViewController::create<FilesUploadedViewController>(context());
    pushViewController(results, true);
    setIsVisible(false);
}

void UploadProgressViewController::cancelButtonClicked()
{
    // Both the button and Escape lead here, and Escape still works after the button has been
    // disabled.
    if (m_isCanceling)
        return;
    PAVLEX_LOG("CancelUpload");
    // First, so that the upload failure that stopping causes shows no alert.
    m_isCanceling = true;
    m_ui->cancelButton->setEnabled(false);
    m_ui->pauseButton->setEnabled(false);
    m_speedTimer->stop();
    // Puts the title and the launcher back right away, without waiting for the pipeline to stop.
    endRunProgress();
    DataManager *session = dataManager();
    if (session) {
        session->markRunCancelled();
        // Both stages are stopped and the queues are then emptied, so no waiting file is left over
        // from the cancelled run.
        session->stopEncoding();
        session->stopUploading();
        session->clearQueues();
    }
    // Posted from here because the end handlers no longer run once m_isCanceling is set; observers
    // would otherwise never hear that processing is over.
    postDidFinishProcessing();
    // A local run goes back by popping to its form, and returns at once because the steps below
    // are for uploads.
    if (session && session->isLocalEncode()) {
        popToViewControllerWithIndex(RunDestinations::indexOfForm(this,
                                                                  RunDestinations::Form::LocalEncode),
                                     true);
        return;
    }
    showViewControllerAtIndex(
        RunDestinations::indexOfForm(this, RunDestinations::uploadForm(session)));
    // Takes this screen off the stack after the form has been brought up. It is the last step, so
    // nothing here runs on a screen that has already left the stack.
    removeLastViewController();
}

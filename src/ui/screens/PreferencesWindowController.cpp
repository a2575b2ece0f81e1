#include "PreferencesWindowController.h"
#include "ui_PreferencesWindowController.h"

#include "CaCertificateChooser.h"

#include "encoding/EncodingSettings.h"
#include "platform/Logging.h"
#include "server/ServerSettings.h"
#include "session/DataManager.h"
#include "views/Checkbox.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/ScrollBarStyle.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kVideoPane = u"prefsVideoTab"_s;
const QString kAudioPane = u"prefsAudioTab"_s;
const QString kNetworkPane = u"prefsNetworkTab"_s;
// The Network page's width; its height follows its contents.
constexpr int kNetworkTabWidth = 600;
// The longest wait for the network the page offers: a day.
constexpr int kMaximumNetworkWaitSeconds = 24 * 60 * 60;

// The toolbar and menus in the screens' visual language: light grey strip, the selected tab
// in the product blue, menus with a thin rounded border.
const char kStyleSheet[] = R"(
QMainWindow, QWidget#centralWidget, QWidget#videoContents, QWidget#prefsVideoTab,
QWidget#prefsAudioTab, QWidget#prefsNetworkTab { background: @background; }
QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @background, stop:1 @chromeTop);
           border: none; border-bottom: 1px solid @chromeBottom; spacing: 6px; padding: 6px 12px; }
QToolBar QToolButton { font-family: "HelveticaNeue"; font-weight: bold; font-size: 13px;
           color: @text; background: transparent; border: 1px solid transparent;
           border-radius: 6px; padding: 6px 18px; }
QToolBar QToolButton:hover { background: @hover; }
QToolBar QToolButton:checked { color: @background; background: @accent; border-color: @accentEdge; }
QToolBar QToolButton:focus { border: 2px solid @focusRing; }
QComboBox { font-family: "HelveticaNeue"; font-size: 13px; color: @heading; background: transparent;
           border: none; padding: 0 10px; }
QComboBox:focus { color: @accent; }
QComboBox::drop-down { border: none; width: 24px; }
QSpinBox, QDoubleSpinBox { font-family: "HelveticaNeue"; font-size: 13px; color: @heading;
           background: @background; border: 1px solid @border; border-radius: 5px;
           padding: 2px 6px; selection-background-color: @accent; selection-color: @background; }
QSpinBox:focus, QDoubleSpinBox:focus { border: 2px solid @focusRing; padding: 1px 5px; }
QSpinBox:disabled, QDoubleSpinBox:disabled { color: @muted; }
QComboBox::down-arrow { image: none; border: none; }
QComboBox QAbstractItemView { border: 1px solid @popupBorder; background: @background;
           selection-background-color: @accent; selection-color: @background; outline: 0; }
)";

// The style sheet with the theme's colours in place of the @role names, and the one
// scroll-bar style of the controls.
QString themedStyleSheet()
{
    QString sheet = QString::fromLatin1(kStyleSheet);
    // Longer names first, so that "@accentEdge" is not taken for "@accent".
    const std::pair<QLatin1StringView, QColor> roles[] = {
        {"@accentEdge"_L1, Theme::accentEdge()},
        {"@accent"_L1, Theme::accent()},
        {"@background"_L1, Theme::background()},
        {"@border"_L1, Theme::border()},
        {"@chromeBottom"_L1, Theme::chromeBottom()},
        {"@chromeTop"_L1, Theme::chromeTop()},
        {"@focusRing"_L1, Theme::focusRing()},
        {"@heading"_L1, Theme::heading()},
        {"@hover"_L1, Theme::hover()},
        {"@muted"_L1, Theme::muted()},
        {"@popupBorder"_L1, Theme::popupBorder()},
        {"@text"_L1, Theme::text()},
    };
    for (const auto &[name, color] : roles)
        sheet.replace(name, Theme::css(color));
    return sheet + ScrollBarStyle::styleSheet();
}

} // namespace

PreferencesWindowController::PreferencesWindowController(DataManager *dataManager, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::PreferencesWindowController>())
    , m_dataManager(dataManager)
{
    // A window of its own even with a parent.
    setWindowFlag(Qt::Window, true);
    m_ui->setupUi(this);
    windowDidLoad();
}

PreferencesWindowController::~PreferencesWindowController() = default;

void PreferencesWindowController::setAvailableAreaProvider(std::function<QRect()> provider)
{
    m_availableArea = std::move(provider);
}

QRect PreferencesWindowController::availableArea() const
{
    if (m_availableArea)
        return m_availableArea();
    QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    return where ? where->availableGeometry() : QRect();
}

QStringList PreferencesWindowController::toolbarSelectableItemIdentifiers()
{
    return {u"VideoTabIdentifier"_s, u"AudioTabIdentifier"_s, u"NetworkTabIdentifier"_s};
}

void PreferencesWindowController::windowDidLoad()
{
    PAVLEX_LOG("Prefs window init");
    m_videoTabSize = kVideoTabSize;
    m_audioTabSize = kAudioTabSize;
    setStyleSheet(themedStyleSheet());
    setMinimumSize(kAudioTabSize.width(), kAudioTabSize.height());

    // The two tabs stay selected when chosen, one at a time.
    auto *tabs = new QActionGroup(this);
    tabs->setExclusive(true);
    tabs->addAction(m_ui->VideoTabIdentifier);
    tabs->addAction(m_ui->AudioTabIdentifier);
    tabs->addAction(m_ui->NetworkTabIdentifier);
    connect(m_ui->VideoTabIdentifier, &QAction::triggered, this, [this] { videoTabSelected(); });
    connect(m_ui->AudioTabIdentifier, &QAction::triggered, this, [this] { audioTabSelected(); });
    connect(m_ui->NetworkTabIdentifier, &QAction::triggered, this, [this] { networkTabSelected(); });
    m_ui->toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_ui->toolbar->toggleViewAction()->setVisible(false);
    for (QAction *action :
         {m_ui->VideoTabIdentifier, m_ui->AudioTabIdentifier, m_ui->NetworkTabIdentifier}) {
        if (auto *button = qobject_cast<QToolButton *>(m_ui->toolbar->widgetForAction(action))) {
            button->setObjectName(action->objectName() + u"Button"_s);
            button->setCursor(Qt::PointingHandCursor);
            button->setAccessibleName(action->text());
            // A tab is a keyboard stop (Space chooses it), as every other control is.
            button->setFocusPolicy(Qt::TabFocus);
        }
    }

    for (QLabel *label : {m_ui->encodingProfileLabel, m_ui->audioFormatLabel}) {
        label->setFont(Fonts::helveticaNeueBold(13));
        TextFieldGeometry::setTextColor(label, Theme::heading());
    }
    for (QLabel *hint : {m_ui->encodingProfileHint, m_ui->preserveOriginalHint}) {
        hint->setFont(Fonts::helveticaNeue(12));
        TextFieldGeometry::setTextColor(hint, Theme::muted());
    }
    m_ui->audioFormatLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The summary sits on the window's own background.
    m_ui->profileSummaryView->setAutoFillBackground(false);
    m_ui->profileSummaryView->viewport()->setAutoFillBackground(false);
    m_ui->profileSummaryView->setStyleSheet(u"QTextBrowser { background: transparent; }"_s);
    m_ui->profileSummaryView->setSearchPaths({u":/profiles"_s});
    m_ui->profileSummaryView->setFocusPolicy(Qt::NoFocus);
    // The Video page is a keyboard stop only while it has something to scroll (a short
    // screen); otherwise the focus would rest on it without showing anywhere.
    QScrollArea *page = m_ui->videoScrollArea;
    page->setFocusPolicy(Qt::NoFocus);
    connect(page->verticalScrollBar(), &QScrollBar::rangeChanged, page, [page](int, int maximum) {
        page->setFocusPolicy(maximum > 0 ? Qt::StrongFocus : Qt::NoFocus);
    });

    m_ui->preserveOriginalCheckbox->setTitleString(
        QCoreApplication::translate("PreferencesWindowController", "Always preserve original"));
    m_ui->preserveOriginalCheckbox->setTitleColor(Theme::heading());
    m_ui->preserveOriginalCheckbox->setTitleFont(Fonts::helveticaNeueBold(13));
    m_ui->preserveOriginalCheckbox->setAccessibleName(
        QCoreApplication::translate("PreferencesWindowController", "Always preserve original"));
    connect(m_ui->preserveOriginalCheckbox, &Checkbox::clicked, this, [this] {
        preserveOriginalChanged();
    });

    // The menus sit on the combo box background of the image set, whose right cap carries
    // the arrows.
    for (QComboBox *menu : {m_ui->encodingProfileMenu, m_ui->audioFormatMenu}) {
        QLayout *layout = menu->parentWidget()->layout();
        auto *background = new RoundedView(14, menu->parentWidget());
        background->setObjectName(menu->objectName() + u"Background"_s);
        background->setMinimumSize(menu->minimumWidth(), 28);
        background->setMaximumHeight(28);
        delete layout->replaceWidget(menu, background);
        auto *inside = new QHBoxLayout(background);
        inside->setContentsMargins(0, 0, 0, 0);
        menu->setParent(background);
        menu->setMinimumHeight(28);
        menu->setMaximumHeight(28);
        inside->addWidget(menu);
        menu->setCursor(Qt::PointingHandCursor);
    }
    m_ui->encodingProfileMenu->setAccessibleName(
        QCoreApplication::translate("PreferencesWindowController", "Encoding profile"));
    m_ui->audioFormatMenu->setAccessibleName(
        QCoreApplication::translate("PreferencesWindowController", "Encode audio files as"));
    m_ui->encodingProfileMenu->clear();
    if (m_dataManager) {
        m_ui->encodingProfileMenu->addItems(m_dataManager->getProfileNames());
        m_ui->encodingProfileMenu->setCurrentIndex(
            m_ui->encodingProfileMenu->findText(m_dataManager->selectedProfile()));
    }
    connect(m_ui->encodingProfileMenu, &QComboBox::activated, this, [this] {
        encodingProfileChanged();
    });
    updateProfileSummary();

    if (m_dataManager) {
        m_ui->preserveOriginalCheckbox->setSelected(m_dataManager->alwaysPreserveOriginal());
        m_ui->audioFormatMenu->setCurrentText(
            m_dataManager->shouldEncodeAudioFilesAsMP3() ? u"MP3"_s : u"M4A"_s);
    }
    connect(m_ui->audioFormatMenu, &QComboBox::activated, this, [this] { audioFormatChanged(); });

    // Escape closes the window, as it would a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    setUpNetworkTab();

    const QString pane = m_dataManager ? m_dataManager->lastPrefsPane() : kVideoPane;
    if (pane == kAudioPane)
        showTab(m_ui->prefsAudioTab, false);
    else if (pane == kNetworkPane)
        showTab(m_ui->prefsNetworkTab, false);
    else
        // Also for a pane name this window does not know: Video is the first tab.
        showTab(m_ui->prefsVideoTab, false);
}

void PreferencesWindowController::setUpNetworkTab()
{
    Ui::PreferencesWindowController &ui = *m_ui;
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("PreferencesWindowController", text);
    };
    for (QLabel *label : {ui.retryAttemptsLabel,
                          ui.networkWaitLimitLabel,
                          ui.parallelEncodesLabel,
                          ui.trustedCaLabel}) {
        label->setFont(Fonts::helveticaNeueBold(13));
        TextFieldGeometry::setTextColor(label, Theme::heading());
    }
    ui.trustedCaLabel->setContentsMargins(0, 14, 0, 0);
    for (QLabel *hint : {ui.uploadSpeedHint, ui.trustedCaDescription}) {
        hint->setFont(Fonts::helveticaNeue(12));
        TextFieldGeometry::setTextColor(hint, Theme::muted());
    }

    ui.limitUploadSpeedCheckbox->setTitleString(tr("Limit upload speed"));
    ui.limitUploadSpeedCheckbox->setAccessibleName(tr("Limit upload speed"));
    ui.limitUploadSpeedCheckbox->setTitleColor(Theme::heading());
    ui.limitUploadSpeedCheckbox->setTitleFont(Fonts::helveticaNeueBold(13));
    ui.limitUploadSpeedCheckbox->setSelected(ServerSettings::limitUploadSpeed());
    // As wide as its title in every language, so the field beside it never covers it.
    ui.limitUploadSpeedCheckbox->setMinimumWidth(
        ui.limitUploadSpeedCheckbox->titleLabel()->x()
        + TextFieldGeometry::drawnSize(tr("Limit upload speed"), Fonts::helveticaNeueBold(13)).width()
        + 8);
    ui.uploadSpeedLimitField->setSuffix(tr(" MB/s"));
    ui.uploadSpeedLimitField->setAccessibleName(tr("Upload speed limit in MB/s"));
    ui.uploadSpeedLimitField->setValue(ServerSettings::uploadSpeedLimit());
    ui.uploadSpeedLimitField->setEnabled(ServerSettings::limitUploadSpeed());
    connect(ui.limitUploadSpeedCheckbox, &Checkbox::clicked, this, [this] {
        const bool limit = m_ui->limitUploadSpeedCheckbox->isSelected();
        ServerSettings::setLimitUploadSpeed(limit);
        m_ui->uploadSpeedLimitField->setEnabled(limit);
    });
    connect(ui.uploadSpeedLimitField, &QDoubleSpinBox::valueChanged, this, [](double value) {
        ServerSettings::setUploadSpeedLimit(value);
    });

    ui.retryAttemptsField->setRange(0, ServerSettings::kMaximumRetryAttempts);
    ui.retryAttemptsField->setSpecialValueText(tr("Off"));
    ui.retryAttemptsField->setValue(ServerSettings::retryAttempts());
    ui.retryAttemptsField->setAccessibleName(tr("Retry attempts"));
    connect(ui.retryAttemptsField, &QSpinBox::valueChanged, this, [](int value) {
        ServerSettings::setRetryAttempts(value);
    });

    ui.networkWaitLimitField->setRange(0, kMaximumNetworkWaitSeconds);
    ui.networkWaitLimitField->setSingleStep(30);
    ui.networkWaitLimitField->setSuffix(tr(" s"));
    ui.networkWaitLimitField->setSpecialValueText(tr("Do not wait"));
    ui.networkWaitLimitField->setValue(ServerSettings::networkWaitLimitSeconds());
    ui.networkWaitLimitField->setAccessibleName(tr("Wait for the network, in seconds"));
    connect(ui.networkWaitLimitField, &QSpinBox::valueChanged, this, [](int value) {
        ServerSettings::setNetworkWaitLimitSeconds(value);
    });

    ui.parallelEncodesField->setRange(1, EncodingSettings::kMaximumParallelEncodes);
    ui.parallelEncodesField->setValue(EncodingSettings::parallelEncodes());
    ui.parallelEncodesField->setAccessibleName(tr("Encode files at once"));
    connect(ui.parallelEncodesField, &QSpinBox::valueChanged, this, [](int value) {
        EncodingSettings::setParallelEncodes(value);
    });

    for (RoundedButton *button : {ui.chooseCaButton, ui.removeCaButton}) {
        button->setType(Theme::ButtonType::SmallGrey);
        button->setTitleColor(Theme::text());
        button->setCursor(Qt::PointingHandCursor);
    }
    // The numbers are typed or stepped with the arrow keys and the wheel; the style's own
    // step buttons would not match the page.
    for (QAbstractSpinBox *field :
         std::initializer_list<QAbstractSpinBox *>{ui.uploadSpeedLimitField,
                                                   ui.retryAttemptsField,
                                                   ui.networkWaitLimitField,
                                                   ui.parallelEncodesField}) {
        field->setButtonSymbols(QAbstractSpinBox::NoButtons);
        field->setKeyboardTracking(false);
    }
    ui.chooseCaButton->setTitleString(tr("Choose…"));
    ui.chooseCaButton->setAccessibleName(tr("Choose CA Certificate…"));
    ui.removeCaButton->setTitleString(tr("Remove"));
    ui.removeCaButton->setAccessibleName(tr("Remove the trusted CA certificate"));
    connect(ui.chooseCaButton, &RoundedButton::clicked, this, [this] {
        CaCertificateChooser::choose(this, [guard = QPointer(this)](bool) {
            if (guard)
                guard->updateTrustedCertificate();
        });
    });
    connect(ui.removeCaButton, &RoundedButton::clicked, this, [this] {
        if (!m_ui->removeCaButton->isEnabled())
            return;
        ServerSettings::setTrustedCAFile(QString());
        PAVLEX_LOG("Trusted CA certificate file removed");
        updateTrustedCertificate();
    });
    updateTrustedCertificate();

    // Tab order down the page, as it reads.
    setTabOrder(ui.limitUploadSpeedCheckbox, ui.uploadSpeedLimitField);
    setTabOrder(ui.uploadSpeedLimitField, ui.retryAttemptsField);
    setTabOrder(ui.retryAttemptsField, ui.networkWaitLimitField);
    setTabOrder(ui.networkWaitLimitField, ui.parallelEncodesField);
    setTabOrder(ui.parallelEncodesField, ui.chooseCaButton);
    setTabOrder(ui.chooseCaButton, ui.removeCaButton);
}

void PreferencesWindowController::updateTrustedCertificate()
{
    const QString path = ServerSettings::trustedCAFile();
    QString text;
    if (path.isEmpty()) {
        text = QCoreApplication::translate("PreferencesWindowController",
                                           "None: servers are trusted through the system's "
                                           "certificate authorities only.");
    } else {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
        text = QDir::toNativeSeparators(path) + u"\n"_s
               + (certificates.isEmpty()
                      ? QCoreApplication::translate("PreferencesWindowController",
                                                    "The file holds no certificate now.")
                      : CaCertificateChooser::describe(certificates));
    }
    m_ui->trustedCaDescription->setText(text);
    m_ui->removeCaButton->setEnabled(!path.isEmpty());
    m_ui->removeCaButton->setTitleColor(path.isEmpty() ? Theme::muted() : Theme::text());
    // The page grows or shrinks with the description.
    if (m_ui->tabView->currentWidget() == m_ui->prefsNetworkTab)
        resizeWindowToSize(networkTabSize(), false);
}

QSize PreferencesWindowController::networkTabSize() const
{
    QWidget *page = m_ui->prefsNetworkTab;
    const int pageHeight = page->layout()->hasHeightForWidth()
                               ? page->layout()->totalHeightForWidth(kNetworkTabWidth)
                               : page->sizeHint().height();
    return {kNetworkTabWidth, m_ui->toolbar->sizeHint().height() + pageHeight};
}

void PreferencesWindowController::showWindow()
{
    const bool first = !m_placed;
    m_placed = true;
    const auto centre = [this] {
        const QRect area = availableArea();
        if (!area.isValid())
            return;
        const QMargins margins = isVisible() ? currentFrameMargins() : QMargins();
        QRect frame = geometry().marginsAdded(margins);
        frame.moveCenter(area.center());
        // The title bar stays reachable on a screen shorter than the window.
        frame.moveTop(std::max(frame.top(), area.top()));
        setGeometry(frame.marginsRemoved(margins));
    };
    if (first)
        centre();
    show();
    if (first) {
        // The frame is known once the window is shown: fit and centre it again with it.
        resizeWindowToSize(currentTabSize(), false);
        centre();
    }
    raise();
    activateWindow();
}

void PreferencesWindowController::videoTabSelected()
{
    showTab(m_ui->prefsVideoTab, true);
}

void PreferencesWindowController::audioTabSelected()
{
    showTab(m_ui->prefsAudioTab, true);
}

void PreferencesWindowController::networkTabSelected()
{
    showTab(m_ui->prefsNetworkTab, true);
}

void PreferencesWindowController::showTab(QWidget *page, bool animate)
{
    m_ui->tabView->setCurrentWidget(page);
    QAction *item = page == m_ui->prefsAudioTab     ? m_ui->AudioTabIdentifier
                    : page == m_ui->prefsNetworkTab ? m_ui->NetworkTabIdentifier
                                                    : m_ui->VideoTabIdentifier;
    item->setChecked(true);
    // Only a choice is remembered: opening the window on its last tab changes nothing.
    if (animate && m_dataManager)
        m_dataManager->setLastPrefsPane(page->objectName());
    resizeWindowToSize(currentTabSize(), animate);
    focusFirstControlOfTab();
}

void PreferencesWindowController::focusFirstControlOfTab()
{
    // The keyboard starts on the tab's first control, not on the Video page's scroll area,
    // which shows no sign of having the focus.
    QWidget *page = m_ui->tabView->currentWidget();
    QWidget *first = m_ui->encodingProfileMenu;
    if (page == m_ui->prefsAudioTab)
        first = m_ui->audioFormatMenu;
    else if (page == m_ui->prefsNetworkTab)
        first = m_ui->limitUploadSpeedCheckbox;
    first->setFocus(Qt::OtherFocusReason);
}

void PreferencesWindowController::encodingProfileChanged()
{
    PAVLEX_LOG("encodingProfileChanged");
    if (m_dataManager)
        m_dataManager->setProfileWithName(m_ui->encodingProfileMenu->currentText());
    updateProfileSummary();
}

void PreferencesWindowController::updateProfileSummary()
{
    QString html = m_dataManager ? m_dataManager->getSummaryForSelectedProfile() : QString();
    // Rich text takes a table's width from its attribute, not from the style sheet.
    html.replace(u"<table"_s, u"<table width=\"100%\""_s);
    QTextBrowser *view = m_ui->profileSummaryView;
    view->document()->setDefaultFont(Fonts::helveticaNeue(12));
    // The search path is set before the text, so the style sheet it links resolves.
    view->setSearchPaths({u":/profiles"_s});
    view->setHtml(html);
    // The summary's edges line up with the menu and the labels above it, not a few pixels in.
    view->document()->setDocumentMargin(0);
    // As tall as the summary, so the check box follows it directly.
    const int margins = m_ui->videoContentsLayout->contentsMargins().left()
                        + m_ui->videoContentsLayout->contentsMargins().right();
    const int width = std::max(200, m_videoTabSize.width() - margins);
    // Measured on a copy: the view lays its own document out at its current width.
    const std::unique_ptr<QTextDocument> measure(view->document()->clone());
    measure->setTextWidth(width - 2 * view->frameWidth());
    const int height = int(std::ceil(measure->size().height())) + 2 * view->frameWidth() + 2;
    view->setFixedHeight(std::max(120, height));
}

void PreferencesWindowController::preserveOriginalChanged()
{
    if (m_dataManager)
        m_dataManager->setAlwaysPreserveOriginal(m_ui->preserveOriginalCheckbox->isSelected());
}

void PreferencesWindowController::audioFormatChanged()
{
    if (!m_dataManager)
        return;
    const QString title = m_ui->audioFormatMenu->currentText();
    if (title == "MP3"_L1)
        m_dataManager->setAudioFormat(u"mp3"_s);
    else if (title == "M4A"_L1)
        m_dataManager->setAudioFormat(u"m4a"_s);
}

QRect PreferencesWindowController::fittedGeometry(QSize wanted,
                                                  QPoint topLeft,
                                                  QMargins frame,
                                                  QRect area)
{
    if (!area.isValid())
        return {topLeft, wanted};
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    const QSize size = wanted.boundedTo(room);
    // The frame's top left corner and its bottom right one both stay in the area; the top
    // edge wins when the window is taller than the area (its title bar must stay reachable).
    const auto within = [](int value, int lowest, int highest) {
        return std::max(lowest, std::min(value, highest));
    };
    const int x = within(topLeft.x(),
                         area.left() + frame.left(),
                         area.right() + 1 - frame.right() - size.width());
    const int y = within(topLeft.y(),
                         area.top() + frame.top(),
                         area.bottom() + 1 - frame.bottom() - size.height());
    return {QPoint(x, y), size};
}

void PreferencesWindowController::setFrameMarginsProvider(std::function<QMargins()> provider)
{
    m_frameMargins = std::move(provider);
}

QMargins PreferencesWindowController::currentFrameMargins() const
{
    if (m_frameMargins)
        return m_frameMargins();
    const QRect frame = frameGeometry();
    const QRect inside = geometry();
    return {std::max(0, inside.left() - frame.left()),
            std::max(0, inside.top() - frame.top()),
            std::max(0, frame.right() - inside.right()),
            std::max(0, frame.bottom() - inside.bottom())};
}

QSize PreferencesWindowController::currentTabSize() const
{
    QWidget *page = m_ui->tabView->currentWidget();
    if (page == m_ui->prefsAudioTab)
        return m_audioTabSize;
    if (page == m_ui->prefsNetworkTab)
        return networkTabSize();
    return m_videoTabSize;
}

bool PreferencesWindowController::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // A window manager frames the window some time after it was shown, and only then does
    // the frame's share become known: fit it again with it, so that the frame's bottom (and
    // not only the contents) stays on the screen.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WinIdChange:
        if (isVisible() && !m_resizeAnimation && currentFrameMargins() != m_fittedFrame)
            resizeWindowToSize(currentTabSize(), false);
        break;
    default:
        break;
    }
    return handled;
}

void PreferencesWindowController::resizeWindowToSize(QSize size, bool animate)
{
    // A window 880 high does not fit every laptop: keep within the screen's free area, frame
    // included (the Video page scrolls then), and keep the top edge unless the bottom would
    // leave it.
    const QRect current = geometry();
    const QMargins frame = isVisible() ? currentFrameMargins() : QMargins();
    m_fittedFrame = frame;
    QRect target = fittedGeometry(size, current.topLeft(), frame, availableArea());
    // Before it is shown the window has no place yet: showWindow() centres it.
    if (!isVisible())
        target.moveTopLeft(current.topLeft());
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    if (!animate || !isVisible()) {
        setGeometry(target);
        return;
    }
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(kResizeAnimationMs);
    animation->setStartValue(current);
    animation->setEndValue(target);
    m_resizeAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

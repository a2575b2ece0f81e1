/*
 * Fills the end-of-run screen with the number of uploaded files and, when some failed, a list of
 * their names and reasons with a retry and a copy button. Setup styles and connects the controls,
 * then lays them out once from a snapshot of the session's failed files. That snapshot feeds both
 * the labels on screen and the text put on the clipboard, so the two agree in order and content.
 * An event filter on the background keeps the block of controls centred and turns an unhandled
 * Return into a retry. Retrying hands the files back to the session before the screen is popped.
 */
#include "ResultsViewController.h"

#include "model/File.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "session/RunModel.h"
#include "views/ButtonWithIcon.h"
#include "views/ColoredView.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/RoundedButton.h"
#include "views/ScrollBarStyle.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kImageHeight = 120;
constexpr int kImageWidth = 160;
constexpr int kCountLabelHeight = 30;
constexpr int kHeadingHeight = 20;
constexpr int kListWidth = 400;
constexpr int kButtonWidth = 190;
// Two buttons and their gap take 190 + 20 + 190 = 400, the same as kListWidth, so the bottom row
// lines up with the edges of the list.
constexpr int kButtonHeight = 40;
constexpr int kButtonGap = 20;
constexpr int kTryAgainHeight = ButtonWithIcon::kIconSize;
constexpr int kCopyButtonHeight = 28;
constexpr int kCopyButtonMinWidth = 100;
// Between "Try Again" and "Copy List" in their row.
constexpr int kActionGap = 24;

} // namespace

// The order matters: the copy button gets its width before showLogViewIfNeeded() reads it to place
// the pair of actions, and the event filter goes on last, once there is a layout to centre.
void ResultsViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    const Fields &f = m_fields;
    f.coloredView->setBackgroundColor(Theme::background());

    f.homeButton->setType(Theme::ButtonType::BigGrey);
    f.homeButton->setTitleString(homeButtonTitle());
    f.homeButton->setTitleColor(Theme::text());
    f.homeButton->setAccessibleName(homeButtonTitle());
    f.accountButton->setType(Theme::ButtonType::BigBlue);
    f.accountButton->setTitleString(accountButtonTitle());
    f.accountButton->setTitleColor(Theme::onAccent());
    f.accountButton->setAccessibleName(accountButtonTitle());

    f.tryAgainButton->setIcon(Images::icon(u"button_retry.png"_s));
    f.tryAgainButton->setHighlightedIcon(Images::icon(u"button_retry.png"_s));
    f.tryAgainButton->setTitleColor(Theme::accent());
    f.tryAgainButton->setTitleFont(Fonts::helveticaNeueBold(14));
    f.tryAgainButton->setTitleString(
        QCoreApplication::translate("ResultsViewController", "Try Again"));
    f.tryAgainButton->setAccessibleName(
        QCoreApplication::translate("ResultsViewController", "Try Again"));

    f.uploadCountLabel->setFont(Fonts::helveticaNeueBold(20));
    TextFieldGeometry::setTextColor(f.uploadCountLabel, Theme::heading());
    f.uploadCountLabel->setAlignment(Qt::AlignCenter);
    f.notUploadedLabel->setFont(Fonts::helveticaNeue(14));
    TextFieldGeometry::setTextColor(f.notUploadedLabel, Theme::muted());
    f.notUploadedLabel->setAlignment(Qt::AlignCenter);

    f.scrollView->setFrameShape(QFrame::NoFrame);
    f.scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The log view keeps the size that showLogViewIfNeeded() gives it, one row height for each
    // failed file. A resizable widget would be fitted to the viewport instead.
    f.scrollView->setWidgetResizable(false);
    f.scrollView->viewport()->setAutoFillBackground(false);
    f.scrollView->setAutoFillBackground(false);
    f.logView->setAutoFillBackground(false);
    // The controls' thin scroll bar rather than the desktop's default one.
    ScrollBarStyle::apply(f.scrollView);

    connect(f.homeButton, &RoundedButton::clicked, this, [this] { homeButtonDidTouch(); });
    connect(f.accountButton, &RoundedButton::clicked, this, [this] { accountButtonDidTouch(); });
    const QString copyTitle = QCoreApplication::translate("ResultsViewController", "Copy List");
    f.copyListButton->setType(Theme::ButtonType::SmallGrey);
    f.copyListButton->setTitleString(copyTitle);
    f.copyListButton->setTitleColor(Theme::text());
    f.copyListButton->setAccessibleName(copyTitle);
    f.copyListButton->setToolTip(
        QCoreApplication::translate("ResultsViewController",
                                    "Copy the names and reasons, one file a line"));
    // The title's width plus 32 for padding, but at least 100, so a longer translation widens the
    // button. A title 60 wide gives max(100, 92) = 100; one 90 wide gives 122.
    const int copyWidth = std::max(kCopyButtonMinWidth,
                                   f.copyListButton->titleLabel()->fontMetrics().horizontalAdvance(
                                       copyTitle)
                                       + 32);
    f.copyListButton->resize(copyWidth, kCopyButtonHeight);

    connect(f.tryAgainButton, &ButtonWithIcon::clicked, this, [this] { tryAgainButtonDidTouch(); });
    connect(f.copyListButton, &RoundedButton::clicked, this, [this] { copyListButtonDidTouch(); });
    // The list (when it scrolls), then the retry, the copy and the two ways on.
    QWidget::setTabOrder(f.scrollView, f.tryAgainButton);
    QWidget::setTabOrder(f.tryAgainButton, f.copyListButton);
    QWidget::setTabOrder(f.copyListButton, f.homeButton);
    QWidget::setTabOrder(f.homeButton, f.accountButton);

    showLogViewIfNeeded();

    // The count goes before the layout's own wording, once, when the screen is made.
    const qsizetype count = dataManager() ? dataManager()->uploadedFilesCount() : 0;
    // Without a session the count is 0, and the screen still gets a complete text.
    f.uploadCountLabel->setText(uploadCountText(int(count)));

    f.coloredView->installEventFilter(this);
}

// Focus is chosen here rather than in awakeFromNib(), after the layout has decided whether the
// retry button is shown. isVisibleTo(view()) asks whether the button would show once the view
// does, so the answer is right even while the view itself is still off screen.
void ResultsViewController::activateView()
{
    BaseViewController::activateView();
    removeViewsFromTitleBar();
    setHasUserButton(true);
    // The keyboard starts on the way on that matters most: the retry when there is one.
    if (m_fields.tryAgainButton->isVisibleTo(view()))
        m_fields.tryAgainButton->setFocus(Qt::ActiveWindowFocusReason);
    else
        m_fields.homeButton->setFocus(Qt::ActiveWindowFocusReason);
}

// Rebuilds m_failed from the session. It is cleared first, so a missing session leaves it empty
// and the screen takes its layout without failures.
void ResultsViewController::collectFailedRows()
{
    m_failed.clear();
    DataManager *session = dataManager();
    if (!session)
        return;
    QList<FilePtr> failed = session->failedFiles();
    const RunModel *model = session->runModel();
    // The order the user gave the files in, whichever step failed them; a file the model
    // does not know goes after the others.
    const auto position = [model](const FilePtr &file) {
        // A missing model gives -1 for every file, just as an unknown file does, so all of them
        // then share one position.
        const int at = model ? model->indexOf(file) : -1;
        return at < 0 ? std::numeric_limits<int>::max() : at;
    };
    // The stable sort keeps the session's order among files with equal positions. Files at 4,
    // unknown and 0 come out as 0, 4, unknown, and two unknown files stay in the order they came
    // in.
    std::stable_sort(failed.begin(), failed.end(), [&position](const FilePtr &a, const FilePtr &b) {
        return position(a) < position(b);
    });
    for (const FilePtr &file : std::as_const(failed)) {
        FailedRow row;
        row.name = file->url().fileName();
        // Looked up per file again, since the sort kept no positions. A file the model does not
        // know keeps an empty reason and is still listed by its name.
        const int at = model ? model->indexOf(file) : -1;
        if (at >= 0) {
            const RunModel::Row &state = model->row(at);
            row.reason = state.reason;
            // The model's own reason wins; the general wording stands in only for a file that was
            // not attempted and has none. Any other state without a reason stays blank.
            if (row.reason.isEmpty() && state.state == RunModel::State::NotAttempted)
                row.reason = RunModel::notAttemptedReason();
        }
        m_failed << row;
    }
}

// One line for each file: the full name, a tab, the reason and a line break. The tab is written
// even when the reason is empty, so each line has the same two columns.
QString ResultsViewController::listText() const
{
    QString text;
    for (const FailedRow &row : m_failed) {
        // A tab or line break inside a reason would split its line in a spreadsheet.
        QString reason = row.reason;
        reason.replace(u'\t', u' ').replace(u'\n', u' ');
        text += row.name + u'\t' + reason + u'\n';
    }
    return text;
}

// Collects the failed files and places everything from their number. It can run again: the old
// labels go first, and each position is worked out anew. The session's failed files must be known
// by the time it runs, as the list does not follow later changes.
void ResultsViewController::showLogViewIfNeeded()
{
    const Fields &f = m_fields;
    collectFailedRows();
    const int n = int(m_failed.size());
    const int width = kComponentsWidth;

    // The log view owns these labels as their parent, but deleting them here is fine with Qt,
    // which takes a deleted child off its parent. The lists must be cleared at once, or they would
    // keep dangling pointers.
    qDeleteAll(m_rows);
    m_rows.clear();
    qDeleteAll(m_reasonRows);
    m_reasonRows.clear();

    f.imageView->setImageName(n > 0 ? u"illustration_upload_failed_big.png"_s
                                    : u"illustration_upload_done_big.png"_s);

    // Stacked from the bottom edge up; y runs down, so work out the height first.
    int height = kButtonHeight;
    if (n > 0) {
        f.notUploadedLabel->setText(failedHeadingText(n));
        // Short lists are exactly as tall as their rows; longer ones get the fixed scrolling
        // height.
        const int listHeight = n > kMaxRowsWithoutScrolling ? kScrollingListHeight : n * kRowHeight;
        // This sum and the positions below use the same gaps and must change together, or the
        // image no longer starts at 0. Apart from the list and the retry row the parts add up to
        // 297. Working back up, the list starts at 221, the heading at 198, the count at 168 and
        // the image at 0, whatever the list's height.
        height += 14 + kTryAgainHeight + 22 + listHeight + 3 + kHeadingHeight + kCountLabelHeight
                  + 48 + kImageHeight;
        int y = height - kButtonHeight;
        const int tryAgainY = y - 14 - kTryAgainHeight;
        const int listY = tryAgainY - 22 - listHeight;
        const int headingY = listY - 3 - kHeadingHeight;
        const int countY = headingY - kCountLabelHeight;
        const int imageY = countY - 48 - kImageHeight;

        // Compared with the actual height rather than the row limit, so a bar appears only when
        // rows really are out of view.
        const bool scrolls = n * kRowHeight > listHeight;
        f.scrollView->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff);
        const int barWidth = scrolls ? f.scrollView->verticalScrollBar()->sizeHint().width() : 0;
        // A list that shows every name has nothing to scroll: no stop for the keyboard then.
        f.scrollView->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
        // The bar goes to the right of the names, so they stay centred under the heading.
        f.scrollView->setGeometry((width - kListWidth) / 2,
                                  listY,
                                  kListWidth + barWidth,
                                  listHeight);
        const int logWidth = kListWidth;
        // Sized before setWidget() below, because the scroll area does not resize its widget and
        // takes its scrolling extent from this size.
        f.logView->setGeometry(0, 0, logWidth, n * kRowHeight);
        const QFont nameFont = Fonts::helveticaNeue(14);
        const QFont reasonFont = Fonts::helveticaNeue(12);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics reasonMetrics(reasonFont);
        for (int i = 0; i < n; ++i) {
            const FailedRow &failed = m_failed.at(i);
            const int top = kRowHeight * i;
            auto *row = new QLabel(f.logView);
            row->setObjectName(u"failedName%1"_s.arg(i));
            row->setFont(nameFont);
            TextFieldGeometry::setTextColor(row, Theme::accent());
            row->setAlignment(Qt::AlignCenter);
            row->setTextInteractionFlags(Qt::NoTextInteraction);
            row->setAutoFillBackground(false);
            // Names and reasons are not under this screen's control. With the default automatic
            // format, a file called "<b>a</b>.mov" would be drawn as rich text and lose part of
            // its name.
            row->setTextFormat(Qt::PlainText);
            // A long name is shortened in the middle, keeping its start and its extension.
            row->setText(nameMetrics.elidedText(failed.name, Qt::ElideMiddle, logWidth - 8));
            row->setToolTip(failed.name);
            row->setAccessibleName(failed.name);
            row->setAccessibleDescription(failed.reason);
            row->setGeometry(0, top, logWidth, kRowTextHeight);
            // A child added to a parent that is already visible stays hidden until shown, which
            // matters when the list is rebuilt on screen.
            row->show();
            m_rows << row;

            auto *reason = new QLabel(f.logView);
            reason->setObjectName(u"failedReason%1"_s.arg(i));
            reason->setFont(reasonFont);
            TextFieldGeometry::setTextColor(reason, Theme::muted());
            reason->setAlignment(Qt::AlignCenter);
            reason->setTextInteractionFlags(Qt::NoTextInteraction);
            reason->setAutoFillBackground(false);
            reason->setTextFormat(Qt::PlainText);
            // Cut at the end, since a reason reads from its start; the whole text stays in the
            // tooltip. The 8 subtracted leaves a little room at the sides, 392 of 400.
            reason->setText(reasonMetrics.elidedText(failed.reason, Qt::ElideRight, logWidth - 8));
            reason->setToolTip(failed.reason);
            reason->setGeometry(0, top + kRowTextHeight, logWidth, kReasonHeight);
            reason->show();
            m_reasonRows << reason;
        }
        f.scrollView->setWidget(f.logView);
        f.logView->show();
        // The first failed files, at the top, are the ones in view. The range is set here
        // because the scroll area works it out only once it is laid out on screen.
        if (scrolls) {
            QScrollBar *bar = f.scrollView->verticalScrollBar();
            // The range comes before the value, because a scroll bar clamps its value to the range
            // it has. The maximum is the height out of view, which is above 0 whenever the list
            // scrolls.
            bar->setRange(0, n * kRowHeight - listHeight);
            bar->setPageStep(listHeight);
            bar->setSingleStep(kRowHeight / 2);
            bar->setValue(0);
        }

        f.notUploadedLabel->setGeometry(0, headingY, width, kHeadingHeight);
        f.uploadCountLabel->setGeometry(0, countY, width, kCountLabelHeight);
        f.imageView->setGeometry((width - kImageWidth) / 2, imageY, kImageWidth, kImageHeight);
        // "Try Again" and "Copy List" side by side, centred as a pair.
        const int tryWidth = f.tryAgainButton->width();
        const int copyWidth = f.copyListButton->width();
        // The pair is centred by its joint width. With buttons 110 and 100 wide in a width of 600,
        // it takes 234 with the gap and starts at 183.
        const int pairX = (width - tryWidth - kActionGap - copyWidth) / 2;
        f.tryAgainButton->move(pairX, tryAgainY);
        f.tryAgainButton->resize(tryWidth, kTryAgainHeight);
        f.copyListButton->setGeometry(pairX + tryWidth + kActionGap,
                                      tryAgainY + (kTryAgainHeight - kCopyButtonHeight) / 2,
                                      copyWidth,
                                      kCopyButtonHeight);
        f.scrollView->show();
        f.notUploadedLabel->show();
        f.tryAgainButton->show();
        f.copyListButton->show();
    } else {
        f.scrollView->hide();
        f.notUploadedLabel->hide();
        f.tryAgainButton->hide();
        f.copyListButton->hide();
        // The same stack without the list, heading and actions: 40 + 22 + 30 + 48 + 120 = 260. The
        // count lands at 168 and the image at 0, as in the layout with failures.
        height += 22 + kCountLabelHeight + 48 + kImageHeight;
        const int countY = height - kButtonHeight - 22 - kCountLabelHeight;
        f.uploadCountLabel->setGeometry(0, countY, width, kCountLabelHeight);
        f.imageView->setGeometry((width - kImageWidth) / 2,
                                 countY - 48 - kImageHeight,
                                 kImageWidth,
                                 kImageHeight);
    }
    const int buttonsY = height - kButtonHeight;
    f.homeButton->setGeometry(width / 2 - kButtonGap / 2 - kButtonWidth,
                              buttonsY,
                              kButtonWidth,
                              kButtonHeight);
    f.accountButton->setGeometry(width / 2 + kButtonGap / 2, buttonsY, kButtonWidth, kButtonHeight);
    // The block takes its final height before it is centred, as centreComponents() reads that
    // size.
    f.componentsView->resize(width, height);
    centreComponents();
}

// Moves the block without resizing it. A background 700 high and a block 500 high leave 100 above
// and below.
void ResultsViewController::centreComponents()
{
    const Fields &f = m_fields;
    const QSize outer = f.coloredView->size();
    const QSize inner = f.componentsView->size();
    f.componentsView->move((outer.width() - inner.width()) / 2,
                           (outer.height() - inner.height()) / 2);
}

// Handles the background's resizes and the key presses that reach it, which are those its child
// widgets did not accept. A resize is passed on after centring; by then the background already
// reports its new size.
bool ResultsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fields.coloredView && event->type() == QEvent::Resize)
        centreComponents();
    // "Try Again" is the screen's default button: Return that no other button took (the
    // list has the focus, or nothing has) retries.
    if (watched == m_fields.coloredView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is ignored, so a Return still held down from an earlier screen does not
        // start a retry. Without failures the button is hidden and the key goes on to the base
        // class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()
            && m_fields.tryAgainButton->isVisibleTo(view())) {
            tryAgainButtonDidTouch();
            return true;
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

// Copies from m_failed rather than from the labels, so names shortened on screen arrive in full.
void ResultsViewController::copyListButtonDidTouch()
{
    PAVLEX_LOG("CopyFailedList");
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(listText());
}

// Reached from a click and from Return in eventFilter(). The key path does not go through the
// button, so the enabled state is checked here, and disabling it first lets a second press during
// the pop do nothing.
void ResultsViewController::tryAgainButtonDidTouch()
{
    if (!m_fields.tryAgainButton->isEnabled())
        return;
    m_fields.tryAgainButton->setEnabled(false);
    PAVLEX_LOG("TryAgainToUpload");
    if (DataManager *session = dataManager())
        session->retryUploadForFailedFiles();
    // Last, after the session has been told to retry, and also run without a session, so the
    // screen closes either way.
    popViewControllerAnimated(true);
}

/*
 * Shows how an upload ended: a picture, a count and two buttons, plus a list of failed file names
 * with a retry button when there were failures. awakeFromNib() dresses the widgets held in
 * m_fields, then showLogViewIfNeeded() reads the failed files from the data manager, computes the
 * whole layout by hand and has centreComponents() place the block. An event filter on the coloured
 * view repeats only the centring when that view is resized. Visibility set by the layout decides
 * where activateView() puts the keyboard focus. The retry hands the failed files back to the data
 * manager and then leaves the screen.
 */
#include "ResultsViewController.h"

#include "model/File.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "views/ButtonWithIcon.h"
#include "views/ColoredView.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/RoundedButton.h"
#include "views/ScrollBarStyle.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kImageHeight = 120;
constexpr int kImageWidth = 160;
constexpr int kCountLabelHeight = 30;
constexpr int kHeadingHeight = 20;
// As wide as both buttons with their gap, 190 + 20 + 190 = 400, so the list and the button row
// share their left and right edges.
constexpr int kListWidth = 400;
constexpr int kButtonWidth = 190;
constexpr int kButtonHeight = 40;
constexpr int kButtonGap = 20;
constexpr int kTryAgainHeight = ButtonWithIcon::kIconSize;

} // namespace

// Every pointer in m_fields that is used here has to be set beforehand, as none is checked. The
// scroll bar is styled before showLogViewIfNeeded() runs, because the layout there asks the bar
// for its width.
void ResultsViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    const Fields &f = m_fields;
    f.coloredView->setBackgroundColor(Qt::white);

    f.homeButton->setType(Theme::ButtonType::BigGrey);
    f.homeButton->setTitleString(homeButtonTitle());
    f.homeButton->setTitleColor(Theme::text());
    f.homeButton->setAccessibleName(homeButtonTitle());
    f.accountButton->setType(Theme::ButtonType::BigBlue);
    f.accountButton->setTitleString(accountButtonTitle());
    f.accountButton->setTitleColor(Qt::white);
    f.accountButton->setAccessibleName(accountButtonTitle());

    f.tryAgainButton->setIcon(Images::icon(QStringLiteral("button_retry.png")));
    f.tryAgainButton->setHighlightedIcon(Images::icon(QStringLiteral("button_retry.png")));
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
    // The log view keeps the size showLogViewIfNeeded() gives it; a resizable widget would be
    // stretched to the viewport instead.
    f.scrollView->setWidgetResizable(false);
    f.scrollView->viewport()->setAutoFillBackground(false);
    f.scrollView->setAutoFillBackground(false);
    f.logView->setAutoFillBackground(false);
    // The controls' thin scroll bar rather than the desktop's default one.
    ScrollBarStyle::apply(f.scrollView);

    connect(f.homeButton, &RoundedButton::clicked, this, [this] { homeButtonDidTouch(); });
    connect(f.accountButton, &RoundedButton::clicked, this, [this] { accountButtonDidTouch(); });
    connect(f.tryAgainButton, &ButtonWithIcon::clicked, this, [this] { tryAgainButtonDidTouch(); });
    // Tab goes from the retry to Home to the account button, the order in which they stand on the
    // screen.
    QWidget::setTabOrder(f.tryAgainButton, f.homeButton);
    QWidget::setTabOrder(f.homeButton, f.accountButton);

    showLogViewIfNeeded();

    // The count goes before the layout's own wording, once, when the screen is made.
    const qsizetype count = dataManager() ? dataManager()->uploadedFilesCount() : 0;
    f.uploadCountLabel->setText(uploadCountText(int(count)));

    // Later size changes of the coloured view only move the block; its inner layout has a fixed
    // width and need not be computed again.
    f.coloredView->installEventFilter(this);
}

// The retry button is tested with isVisibleTo(), which tells whether it would show once the view
// does. isVisible() would be false while a parent is still hidden, and the focus would then go to
// Home despite failures.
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

// Without a data manager the list of failures is empty, which gives the layout for a finished
// upload. Both branches set the visibility of the list, its heading and the retry, so a repeated
// call can switch from one layout to the other.
void ResultsViewController::showLogViewIfNeeded()
{
    const Fields &f = m_fields;
    const QList<FilePtr> failed = dataManager() ? dataManager()->failedFiles() : QList<FilePtr>();
    const int n = int(failed.size());
    const int width = kComponentsWidth;

    // The labels of an earlier call are children of the log view and would stay there under the
    // new ones. The list is cleared as well, so that no deleted pointer remains in it.
    qDeleteAll(m_rows);
    m_rows.clear();

    f.imageView->setImageName(n > 0 ? QStringLiteral("illustration_upload_failed_big.png")
                                    : QStringLiteral("illustration_upload_done_big.png"));

    // Stacked from the bottom edge up; y runs down, so work out the height first.
    int height = kButtonHeight;
    if (n > 0) {
        // The list grows by a row per file up to kMaxRowsWithoutScrolling, then keeps one fixed
        // height.
        const int listHeight = n > kMaxRowsWithoutScrolling ? kScrollingListHeight : n * kRowHeight;
        height += 14 + kTryAgainHeight + 22 + listHeight + 3 + kHeadingHeight + kCountLabelHeight
                  + 48 + kImageHeight;
        // These steps take off again, from the bottom up, what was added to the height, so imageY
        // comes out at 0. A gap changed in the sum must be changed here too, or the block no
        // longer starts at its top edge.
        int y = height - kButtonHeight;
        const int tryAgainY = y - 14 - kTryAgainHeight;
        const int listY = tryAgainY - 22 - listHeight;
        const int headingY = listY - 3 - kHeadingHeight;
        const int countY = headingY - kCountLabelHeight;
        const int imageY = countY - 48 - kImageHeight;

        const bool scrolls = n * kRowHeight > listHeight;
        f.scrollView->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff);
        // The hint is used because the bar may not have been laid out yet. The policy is always on
        // or always off, never as needed, so the width added here matches a bar that is really
        // there.
        const int barWidth = scrolls ? f.scrollView->verticalScrollBar()->sizeHint().width() : 0;
        // A list that shows every name has nothing to scroll: no stop for the keyboard then.
        f.scrollView->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
        // The bar goes to the right of the names, so they stay centred under the heading.
        f.scrollView->setGeometry((width - kListWidth) / 2,
                                  listY,
                                  kListWidth + barWidth,
                                  listHeight);
        const int logWidth = kListWidth;
        f.logView->setGeometry(0, 0, logWidth, n * kRowHeight);
        const QFontMetrics metrics(Fonts::helveticaNeue(14));
        for (int i = 0; i < n; ++i) {
            auto *row = new QLabel(f.logView);
            row->setFont(Fonts::helveticaNeue(14));
            TextFieldGeometry::setTextColor(row, Theme::accent());
            row->setAlignment(Qt::AlignCenter);
            row->setTextInteractionFlags(Qt::NoTextInteraction);
            row->setAutoFillBackground(false);
            // The text gets 392 of the 400 pixels, which leaves a small margin at both sides; the
            // tool tip and the accessible name carry the full name.
            const QString name = failed.at(i)->url().fileName();
            // A long name is shortened in the middle, keeping its start and its extension.
            row->setText(metrics.elidedText(name, Qt::ElideMiddle, logWidth - 8));
            row->setToolTip(name);
            row->setAccessibleName(name);
            // Rows are stacked upwards: file 0 has its bottom edge at n * kRowHeight, the last
            // file at kRowHeight, in the topmost row.
            const int bottom = n * kRowHeight - kRowHeight * i;
            row->setGeometry(0, bottom - kRowTextHeight, logWidth, kRowTextHeight);
            row->show();
            m_rows << row;
        }
        f.scrollView->setWidget(f.logView);
        f.logView->show();
        // The first failed files, at the bottom, are the ones in view. The range is set here
        // because the scroll area works it out only once it is laid out on screen.
        if (scrolls) {
            QScrollBar *bar = f.scrollView->verticalScrollBar();
            // The range is the part of the rows that doesn't fit: if they were 600 high in a list
            // of 200, it would run from 0 to 400. It is set before the value, which would
            // otherwise be clamped to the old range.
            bar->setRange(0, n * kRowHeight - listHeight);
            bar->setPageStep(listHeight);
            bar->setValue(bar->maximum());
        }

        f.notUploadedLabel->setGeometry(0, headingY, width, kHeadingHeight);
        f.uploadCountLabel->setGeometry(0, countY, width, kCountLabelHeight);
        f.imageView->setGeometry((width - kImageWidth) / 2, imageY, kImageWidth, kImageHeight);
        const int tryWidth = f.tryAgainButton->width();
        f.tryAgainButton->move((width - tryWidth) / 2, tryAgainY);
        f.tryAgainButton->resize(tryWidth, kTryAgainHeight);
        f.scrollView->show();
        f.notUploadedLabel->show();
        f.tryAgainButton->show();
    } else {
        f.scrollView->hide();
        f.notUploadedLabel->hide();
        f.tryAgainButton->hide();
        // The total is 40 + 22 + 30 + 48 + 120 = 260. The count then lies at 260 - 40 - 22 - 30 =
        // 168 and the picture at 168 - 48 - 120 = 0.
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
    // The block takes its final size before it is centred, since centreComponents() reads that
    // size.
    f.componentsView->resize(width, height);
    centreComponents();
}

// A block of 260 in a view 900 high gets its top at 320. In a view smaller than the block the
// offset is negative, and both ends are cut off about equally.
void ResultsViewController::centreComponents()
{
    const Fields &f = m_fields;
    const QSize outer = f.coloredView->size();
    const QSize inner = f.componentsView->size();
    f.componentsView->move((outer.width() - inner.width()) / 2,
                           (outer.height() - inner.height()) / 2);
}

bool ResultsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fields.coloredView && event->type() == QEvent::Resize)
        centreComponents();
    // The resize is only observed, not consumed: it still goes to the base class, whose answer is
    // returned.
    return BaseViewController::eventFilter(watched, event);
}

// The button is disabled before anything else, so a second touch while the screen is leaving can't
// start another retry. Without a data manager nothing is retried, but the screen is still popped.
void ResultsViewController::tryAgainButtonDidTouch()
{
    if (!m_fields.tryAgainButton->isEnabled())
        return;
    m_fields.tryAgainButton->setEnabled(false);
    PAVLEX_LOG("TryAgainToUpload");
    if (DataManager *session = dataManager())
        session->retryUploadForFailedFiles();
    popViewControllerAnimated(true);
}

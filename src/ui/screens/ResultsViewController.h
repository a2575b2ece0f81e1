#pragma once

#include "RunDestinations.h"
#include "navigation/BaseViewController.h"

#include <QList>
#include <QPointer>

class ButtonWithIcon;
class ColoredView;
class ImageView;
class QLabel;
class QScrollArea;
class RoundedButton;

// What the two results screens (after an upload run, after a local encode run) share: the
// count of files done, the list of failed files in run order, each with its reason on a
// second line, "Try Again" and "Copy List", and the vertical stacking of the controls. The
// screens differ in their two bottom buttons.
class ResultsViewController : public BaseViewController
{
    Q_OBJECT

public:
    // A row is the file's name and, below it, why it failed.
    static constexpr int kRowHeight = 42;
    static constexpr int kRowTextHeight = 20;
    static constexpr int kReasonHeight = 18;
    static constexpr int kMaxRowsWithoutScrolling = 4;
    // Four rows and half of a fifth: the cut row tells that the list goes on.
    static constexpr int kScrollingListHeight = kRowHeight * 9 / 2;
    static constexpr int kComponentsWidth = 520;

    // The controls of the layout, by their names there.
    struct Fields
    {
        ColoredView *coloredView = nullptr;
        QWidget *componentsView = nullptr;
        ImageView *imageView = nullptr;
        RoundedButton *homeButton = nullptr;
        RoundedButton *accountButton = nullptr;
        QWidget *logView = nullptr;
        QScrollArea *scrollView = nullptr;
        QLabel *notUploadedLabel = nullptr;
        QLabel *uploadCountLabel = nullptr;
        ButtonWithIcon *tryAgainButton = nullptr;
        RoundedButton *copyListButton = nullptr;
    };

    // One failed file of the list, as the screen shows it.
    struct FailedRow
    {
        QString name;
        QString reason;
    };

    using BaseViewController::BaseViewController;

    const Fields &fields() const { return m_fields; }
    // One name label per failed file, in run order from the top.
    QList<QLabel *> failedFileRows() const { return m_rows; }
    // The grey reason line under each name, in the same order.
    QList<QLabel *> reasonRows() const { return m_reasonRows; }
    // The failed files in run order with their reasons, as listed.
    const QList<FailedRow> &failedRows() const { return m_failed; }
    // The list as "Copy List" puts it on the clipboard: a line per file, its name and its
    // reason separated by a tab.
    QString listText() const;

    void showLogViewIfNeeded();
    void activateView() override;

public slots:
    virtual void homeButtonDidTouch() = 0;
    virtual void accountButtonDidTouch() = 0;
    void tryAgainButtonDidTouch();
    void copyListButtonDidTouch();

protected:
    // create() runs the set-up of the most derived screen.
    friend class BaseViewController;
    // Subclasses hand over their layout's controls before awakeFromNib() runs.
    void setFields(const Fields &fields) { m_fields = fields; }
    // The fields of a results layout: both screens' layouts name them alike.
    template<class Layout>
    static Fields fieldsOf(const Layout &ui)
    {
        return {ui.coloredView,
                ui.componentsView,
                ui.imageView,
                ui.homeButton,
                ui.accountButton,
                ui.logView,
                ui.scrollView,
                ui.notUploadedLabel,
                ui.uploadCountLabel,
                ui.tryAgainButton,
                ui.copyListButton};
    }
    void awakeFromNib() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual QString homeButtonTitle() const = 0;
    virtual QString accountButtonTitle() const = 0;
    // The count with the layout's wording after it, in the plural form the number takes
    // ("1 file uploaded", "4 files uploaded").
    virtual QString uploadCountText(int count) const = 0;
    // The heading of the failed list, with their number ("2 files could not be uploaded:").
    virtual QString failedHeadingText(int count) const = 0;

private:
    void centreComponents();
    void collectFailedRows();

    Fields m_fields;
    QList<FailedRow> m_failed;
    QList<QLabel *> m_rows;
    QList<QLabel *> m_reasonRows;
};

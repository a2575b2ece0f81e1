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
// count of files done, the list of failed files with "Try Again", and the vertical stacking
// of the controls. The screens differ in their two bottom buttons.
class ResultsViewController : public BaseViewController
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 26;
    static constexpr int kRowTextHeight = 20;
    static constexpr int kMaxRowsWithoutScrolling = 4;
    static constexpr int kScrollingListHeight = 130;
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
    };

    using BaseViewController::BaseViewController;

    const Fields &fields() const { return m_fields; }
    // One text row per failed file, the first failed file lowest.
    QList<QLabel *> failedFileRows() const { return m_rows; }

    void showLogViewIfNeeded();
    void activateView() override;

public slots:
    virtual void homeButtonDidTouch() = 0;
    virtual void accountButtonDidTouch() = 0;
    void tryAgainButtonDidTouch();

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
                ui.tryAgainButton};
    }
    void awakeFromNib() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual QString homeButtonTitle() const = 0;
    virtual QString accountButtonTitle() const = 0;
    // The count with the layout's wording after it, in the plural form the number takes
    // ("1 file uploaded", "4 files uploaded").
    virtual QString uploadCountText(int count) const = 0;

private:
    void centreComponents();

    Fields m_fields;
    QList<QLabel *> m_rows;
};

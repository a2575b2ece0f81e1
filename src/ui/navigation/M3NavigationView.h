#pragma once

#include <QEasingCurve>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class BaseViewController;
class QPropertyAnimation;

using ViewControllerPtr = std::shared_ptr<BaseViewController>;

// The screen stack and the view that shows it. It fills the window's content area, sizes the
// current screen's view to its own bounds and slides screens in and out sideways.
//
// The stack holds its screens by shared pointer; so does the view for every screen whose view
// is in it, which keeps a screen alive while it slides out. The current screen need not be the
// top of the stack: showViewControllerAtIndex() can make a lower screen current.
//
// Slides move a view's position over 0.35 s with an ease-in-ease-out curve. A view gets its
// own slide animation when setViewController(), an animated push or showViewControllerAtIndex()
// shows it; when one of those ends, the view is cleaned up: every view but the current one is
// taken out, didFinishAnimating() is sent, the previous screen is let go. A push or pop
// without animation does the taking out and letting go at once.
class M3NavigationView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSlideDurationMs = 350;
    // How long the slides take: kSlideDurationMs, unless a test that does not look at the
    // slides themselves shortens them, so that it does not wait on animations.
    static int slideDuration();
    static void setSlideDuration(int milliseconds);

    explicit M3NavigationView(QWidget *parent = nullptr);
    ~M3NavigationView() override;

    const QList<ViewControllerPtr> &viewStack() const { return m_viewStack; }
    BaseViewController *currentViewController() const { return m_currentViewController.get(); }
    BaseViewController *prevViewController() const { return m_prevViewController.get(); }

    // The stack becomes this one screen, shown at once. activateView() is not called and
    // views shown before stay where they are.
    void setViewController(const ViewControllerPtr &viewController);
    // Adds the screen on top and shows it, sliding in from the right when animated.
    void pushViewController(const ViewControllerPtr &viewController, bool animated);
    // Removes the top screen and shows the new top, from the left. Nothing with fewer than two.
    void popViewControllerAnimated(bool animated);
    // Removes every screen above index and shows that one. Refuses an index that is not below
    // the top screen's.
    void popToViewControllerWithIndex(int index, bool animated);
    // Shows the screen at index with a slide, from the left when it lies below the current
    // screen and from the right otherwise; the stack does not change. Refuses an index out
    // of range.
    void showViewControllerAtIndex(int index);
    // Inserts the screen into the stack; nothing is shown. An index past the top appends.
    void insertViewController(const ViewControllerPtr &viewController, int index);
    // The screen's position in the stack, or -1.
    qsizetype indexOfViewController(const BaseViewController *viewController) const;
    // Removes the top screen; what is shown does not change.
    void removeLastViewController();

    // True while any slide runs.
    bool isAnimating() const;

    // The timing of every slide: ease in, ease out (control points 0.42, 0 and 0.58, 1).
    static QEasingCurve slideEasingCurve();

signals:
    // After the clean-up at the end of each slide.
    void slideFinished();
    // Another screen became the current one (before its slide, if any, has ended).
    void currentViewControllerChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Place { Centre, Left, Right };

    QPoint position(Place place) const;
    void fitToBounds(BaseViewController *viewController);
    void attachSlideAnimation(BaseViewController *viewController);
    void addView(const ViewControllerPtr &viewController);
    void place(BaseViewController *viewController, Place place);
    void slide(BaseViewController *viewController, Place place);
    void stopAnimation(QWidget *view);
    void animationDidStop(bool finished);
    void removeViewsExceptCurrent();
    void settleWithoutSlide();
    void popTo(qsizetype keep, bool animated);

    QList<ViewControllerPtr> m_viewStack;
    ViewControllerPtr m_currentViewController;
    ViewControllerPtr m_prevViewController;
    // Screens whose views are in this view, in the order they were added.
    QList<ViewControllerPtr> m_subviews;
    // Views that have a slide animation of their own (they report the end of their slides).
    QSet<const QWidget *> m_slideAttached;
    QHash<const QWidget *, QPointer<QPropertyAnimation>> m_animations;
};

/*
 * Keeps a stack of screens and moves their views across this widget when the current screen
 * changes. The stack, the current and previous screens and the list of views held here are
 * separate state, because a screen can be shown without being the top, or slide out after leaving
 * the stack. A transition fits and places the views, starts any slides, updates the stack and
 * pointers, then calls activateView() and emits currentViewControllerChanged(). The cleanup that
 * follows keeps just the current view: slides reach it through their finished handler, other
 * transitions through settleWithoutSlide().
 */
#include "M3NavigationView.h"

#include "BaseViewController.h"

#include <QPropertyAnimation>
#include <QResizeEvent>

#include <limits>

M3NavigationView::M3NavigationView(QWidget *parent)
    : QWidget(parent)
{}

M3NavigationView::~M3NavigationView()
{
    // The screens' views belong to their screens, not to this widget: take them out before
    // QWidget's destructor would delete its children.
    for (const ViewControllerPtr &vc : std::as_const(m_subviews)) {
        // view() reads a QPointer, so it is null if the view was destroyed while its screen was
        // still listed.
        if (QWidget *view = vc->view()) {
            view->hide();
            view->setParent(nullptr);
        }
    }
}

QEasingCurve M3NavigationView::slideEasingCurve()
{
    // The curve starts at (0, 0) implicitly and its last point must be (1, 1). The two control
    // points mirror each other, so half the time gives half the distance.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QPoint M3NavigationView::position(Place place) const
{
    // With bounds of 800 x 600, Left is (-800, 0), Centre (0, 0) and Right (800, 0): a view of the
    // same size is just out of sight on either side.
    const QRect bounds = rect();
    switch (place) {
    case Place::Left:
        return QPoint(bounds.x() - bounds.width(), bounds.y());
    case Place::Right:
        return QPoint(bounds.x() + bounds.width(), bounds.y());
    case Place::Centre:
        break;
    }
    return bounds.topLeft();
}

void M3NavigationView::fitToBounds(BaseViewController *viewController)
{
    viewController->view()->resize(size());
}

// Starts nothing: it marks the view so that slide() reports the end through animationDidStop().
// The mark outlasts the slide and goes when the view is destroyed, so call this before slide().
void M3NavigationView::attachSlideAnimation(BaseViewController *viewController)
{
    QWidget *view = viewController->view();
    // A new slide animation replaces any attached before.
    stopAnimation(view);
    if (!m_slideAttached.contains(view)) {
        m_slideAttached.insert(view);
        // The keys are raw addresses. Without this removal, a later widget at the same address
        // would inherit the mark and the animation entry. Connecting inside the contains() check
        // gives one connection per view.
        connect(view, &QObject::destroyed, this, [this, view] {
            m_slideAttached.remove(view);
            m_animations.remove(view);
        });
    }
}

void M3NavigationView::addView(const ViewControllerPtr &viewController)
{
    QWidget *view = viewController->view();
    if (view->parentWidget() != this)
        view->setParent(this);
    // removeViewsExceptCurrent() takes out one entry per screen, so a screen must be listed once.
    if (!m_subviews.contains(viewController))
        m_subviews.append(viewController);
    view->raise();
    // setParent() hides a widget, so a view that was just taken in needs an explicit show().
    view->show();
}

void M3NavigationView::place(BaseViewController *viewController, Place where)
{
    QWidget *view = viewController->view();
    // A slide still running would overwrite the new position at its next step.
    stopAnimation(view);
    view->move(position(where));
}

void M3NavigationView::stopAnimation(QWidget *view)
{
    // A slide interrupted by a new one just stops where it is; the new slide reports the end.
    if (QPropertyAnimation *running = m_animations.take(view)) {
        // stop() does not emit finished(), so the handler in slide() does not run and the
        // animation has to be deleted here.
        running->stop();
        running->deleteLater();
    }
}

namespace {
// Shared by every navigation view. slide() reads it when it starts, so a change leaves running
// slides as they are.
int slideDurationMs = M3NavigationView::kSlideDurationMs;
} // namespace

int M3NavigationView::slideDuration()
{
    return slideDurationMs;
}

void M3NavigationView::setSlideDuration(int milliseconds)
{
    slideDurationMs = milliseconds;
}

// Starts from the view's present position. Callers that need a fixed start call place() first; a
// screen caught in mid-slide otherwise carries on from where it stands.
void M3NavigationView::slide(BaseViewController *viewController, Place where)
{
    QWidget *view = viewController->view();
    stopAnimation(view);
    auto *animation = new QPropertyAnimation(view, "pos", this);
    animation->setDuration(slideDuration());
    animation->setEasingCurve(slideEasingCurve());
    animation->setStartValue(view->pos());
    animation->setEndValue(position(where));
    // Fixed when the slide starts: attaching the view later does not change how this slide ends.
    const bool reports = m_slideAttached.contains(view);
    connect(animation, &QAbstractAnimation::finished, this, [this, animation, view, reports] {
        // Removes the entry only if it is this slide's own, so that a newer slide of the same view
        // stays registered.
        if (m_animations.value(view) == animation)
            m_animations.remove(view);
        animation->deleteLater();
        if (reports) {
            animationDidStop(true);
        } else if (!isAnimating()) {
            // A view without a slide animation of its own moved along with one that has; once
            // everything has stopped, the same tidying applies.
            removeViewsExceptCurrent();
        }
    });
    m_animations.insert(view, animation);
    animation->start();
}

bool M3NavigationView::isAnimating() const
{
    for (const QPointer<QPropertyAnimation> &animation : m_animations) {
        if (animation && animation->state() == QAbstractAnimation::Running)
            return true;
    }
    return false;
}

// Runs once for each attached view whose slide ends. If both views of a transition are attached,
// the first run skips the view still moving and releases the previous screen; the second takes out
// the remaining view.
void M3NavigationView::animationDidStop(bool finished)
{
    removeViewsExceptCurrent();
    // Keep both alive while they are told: either may change the stack from the callback.
    const ViewControllerPtr current = m_currentViewController;
    const ViewControllerPtr previous = m_prevViewController;
    if (finished) {
        if (current)
            current->didFinishAnimating();
        if (previous)
            previous->didFinishAnimating();
    }
    m_prevViewController.reset();
    emit slideFinished();
}

void M3NavigationView::removeViewsExceptCurrent()
{
    // Iterates over a copy because the loop removes from m_subviews. The copy also keeps each
    // screen alive until the loop is over, even if the list held the last reference.
    const QList<ViewControllerPtr> subviews = m_subviews;
    for (const ViewControllerPtr &vc : subviews) {
        if (vc == m_currentViewController)
            continue;
        QWidget *view = vc->view();
        // A view still sliding belongs to a transition that has not ended yet.
        if (const QPointer<QPropertyAnimation> animation = m_animations.value(view);
            animation && animation->state() == QAbstractAnimation::Running) {
            continue;
        }
        view->hide();
        view->setParent(nullptr);
        m_subviews.removeOne(vc);
    }
}

// A transition without a slide has no end to wait for: the screen that left is let go at once
// (otherwise a popped screen would live on, and keep observing the session, until some later
// slide ended). Views of a slide still running are left to that slide's end.
void M3NavigationView::settleWithoutSlide()
{
    removeViewsExceptCurrent();
    // While another slide runs, the previous screen is kept so that animationDidStop() can still
    // notify it.
    if (!isAnimating())
        m_prevViewController.reset();
}

void M3NavigationView::setViewController(const ViewControllerPtr &viewController)
{
    if (!viewController)
        return;
    fitToBounds(viewController.get());
    // Nothing moves now, but the mark makes this screen's later slides report their end.
    attachSlideAnimation(viewController.get());
    m_viewStack.clear();
    m_viewStack.append(viewController);
    m_currentViewController = viewController;
    place(viewController.get(), Place::Centre);
    addView(viewController);
    update();
    emit currentViewControllerChanged();
}

// Example for an animated push of B onto [A], 800 wide: B is placed at x = 800 and slides to 0, A
// slides from 0 to -800, and the stack becomes [A, B] with A as the previous screen.
void M3NavigationView::pushViewController(const ViewControllerPtr &viewController, bool animated)
{
    if (!viewController)
        return;
    const ViewControllerPtr current = m_currentViewController;
    fitToBounds(viewController.get());
    if (animated) {
        attachSlideAnimation(viewController.get());
        if (current)
            current->willStartAnimating();
        viewController->willStartAnimating();
        place(viewController.get(), Place::Right);
        addView(viewController);
        slide(viewController.get(), Place::Centre);
        if (current)
            slide(current.get(), Place::Left);
    } else {
        place(viewController.get(), Place::Centre);
        addView(viewController);
        if (current)
            place(current.get(), Place::Left);
    }
    m_viewStack.append(viewController);
    m_prevViewController = current;
    m_currentViewController = viewController;
    // Must come after the pointers are updated, since the cleanup keeps the view of
    // m_currentViewController and takes out the rest.
    if (!animated)
        settleWithoutSlide();
    viewController->activateView();
    update();
    emit currentViewControllerChanged();
}

void M3NavigationView::popViewControllerAnimated(bool animated)
{
    if (m_viewStack.size() < 2)
        return;
    popTo(m_viewStack.size() - 1, animated);
}

void M3NavigationView::popToViewControllerWithIndex(int index, bool animated)
{
    // With three screens, 0 and 1 are accepted and 2, the top, is refused. Index 1 keeps two
    // screens.
    if (index < 0 || index >= m_viewStack.size() - 1)
        return;
    popTo(index + 1, animated);
}

// Pops until `keep` screens are left; the old top slides out, screens between never move.
void M3NavigationView::popTo(qsizetype keep, bool animated)
{
    // Needs 1 <= keep < size, which both callers ensure, so a screen remains for constLast(). The
    // local pointer keeps the old top alive after it leaves the stack.
    const ViewControllerPtr previous = m_viewStack.takeLast();
    while (m_viewStack.size() > keep)
        m_viewStack.removeLast();
    const ViewControllerPtr current = m_viewStack.constLast();
    m_prevViewController = previous;
    m_currentViewController = current;
    fitToBounds(current.get());
    // No view is attached here. Those marked by an earlier transition report their end; for others
    // the handler in slide() tidies up once nothing moves.
    if (animated) {
        current->willStartAnimating();
        previous->willStartAnimating();
        place(previous.get(), Place::Centre);
        place(current.get(), Place::Left);
        addView(current);
        slide(previous.get(), Place::Right);
        slide(current.get(), Place::Centre);
    } else {
        place(previous.get(), Place::Right);
        place(current.get(), Place::Centre);
        addView(current);
        settleWithoutSlide();
    }
    current->activateView();
    update();
    emit currentViewControllerChanged();
}

void M3NavigationView::showViewControllerAtIndex(int index)
{
    if (index < 0 || index >= m_viewStack.size())
        return;
    const ViewControllerPtr target = m_viewStack.at(index);
    const ViewControllerPtr current = m_currentViewController;
    fitToBounds(target.get());
    attachSlideAnimation(target.get());
    if (current)
        current->willStartAnimating();
    target->willStartAnimating();
    // A current screen that is no longer on the stack counts as above every index.
    qsizetype currentIndex = current ? indexOfViewController(current.get()) : -1;
    // The largest value makes every valid index count as lower, so the target comes in from the
    // left.
    if (currentIndex < 0)
        currentIndex = std::numeric_limits<qsizetype>::max();
    // In [A, B, C] with C current, index 0 brings A in from the left and sends C out to the right.
    // With A current, index 2 does the reverse.
    const bool fromLeft = index < currentIndex;
    place(target.get(), fromLeft ? Place::Left : Place::Right);
    addView(target);
    slide(target.get(), Place::Centre);
    // If the target is already current, a second slide would replace the one just started and
    // carry it out of sight.
    if (current && current != target)
        slide(current.get(), fromLeft ? Place::Right : Place::Left);
    m_prevViewController = current;
    m_currentViewController = target;
    target->activateView();
    update();
    emit currentViewControllerChanged();
}

void M3NavigationView::insertViewController(const ViewControllerPtr &viewController, int index)
{
    if (!viewController)
        return;
    // With three screens, index 7 becomes 3 and appends, and -2 becomes 0 and inserts at the
    // bottom.
    m_viewStack.insert(qBound(qsizetype(0), qsizetype(index), m_viewStack.size()), viewController);
}

qsizetype M3NavigationView::indexOfViewController(const BaseViewController *viewController) const
{
    for (qsizetype i = 0; i < m_viewStack.size(); ++i) {
        if (m_viewStack.at(i).get() == viewController)
            return i;
    }
    return -1;
}

void M3NavigationView::removeLastViewController()
{
    // If the top is also current, m_currentViewController keeps it alive and on display, though
    // indexOfViewController() then gives -1 for it.
    if (!m_viewStack.isEmpty())
        m_viewStack.removeLast();
}

void M3NavigationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_currentViewController) {
        QWidget *view = m_currentViewController->view();
        view->resize(size());
        // A sliding view is not moved, as that would make it jump. Its slide still ends correctly
        // because Centre is (0, 0) at any size.
        if (!m_animations.value(view))
            view->move(position(Place::Centre));
    }
}

/*
 * Forwards each stack call to the M3NavigationView held in m_navigationView and keeps no stack of
 * its own. The pointer is checked on each call, because it can be null from the start or become
 * null when the view is destroyed. Without a view the void operations do nothing and report
 * nothing, while the two queries return -1 and nullptr.
 */
#include "NavigationViewController.h"

NavigationViewController::NavigationViewController(M3NavigationView *navigationView, QObject *parent)
    : QObject(parent)
    , m_navigationView(navigationView)
{}

// Only the pointer changes. The screens are stored in the view, so those of the former view do not
// move to the new one, and later calls and indexes refer to the new view's stack.
void NavigationViewController::setNavigationView(M3NavigationView *navigationView)
{
    m_navigationView = navigationView;
}

void NavigationViewController::setViewController(const ViewControllerPtr &viewController)
{
    if (m_navigationView)
        m_navigationView->setViewController(viewController);
}

void NavigationViewController::pushViewController(const ViewControllerPtr &viewController,
                                                  bool animated)
{
    if (m_navigationView)
        m_navigationView->pushViewController(viewController, animated);
}

void NavigationViewController::popViewControllerAnimated(bool animated)
{
    if (m_navigationView)
        m_navigationView->popViewControllerAnimated(animated);
}

void NavigationViewController::popToViewControllerWithIndex(int index, bool animated)
{
    if (m_navigationView)
        m_navigationView->popToViewControllerWithIndex(index, animated);
}

void NavigationViewController::showViewControllerAtIndex(int index)
{
    if (m_navigationView)
        m_navigationView->showViewControllerAtIndex(index);
}

void NavigationViewController::insertViewControllerAtIndex(const ViewControllerPtr &viewController,
                                                           int atIndex)
{
    if (m_navigationView)
        m_navigationView->insertViewController(viewController, atIndex);
}

// Without a view the result is -1, the same as for a screen that is not in the stack, so a caller
// cannot tell the two cases apart.
qsizetype NavigationViewController::indexOfViewController(
    const BaseViewController *viewController) const
{
    return m_navigationView ? m_navigationView->indexOfViewController(viewController) : -1;
}

void NavigationViewController::removeLastViewController()
{
    if (m_navigationView)
        m_navigationView->removeLastViewController();
}

BaseViewController *NavigationViewController::currentViewController() const
{
    return m_navigationView ? m_navigationView->currentViewController() : nullptr;
}

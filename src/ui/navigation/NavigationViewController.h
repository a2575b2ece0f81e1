/*
 * Gives code a QObject through which to drive the screen stack without holding the navigation view
 * directly. The stack and the current screen are kept in the view, so answers here reflect changes
 * made on the view itself.
 */
#pragma once

#include "M3NavigationView.h"

#include <QObject>
#include <QPointer>

// The owner of the screen stack: passes every stack operation on to its navigation view.
class NavigationViewController : public QObject
{
    Q_OBJECT

public:
    // The view may be given later through setNavigationView(); until then stack calls have no
    // effect.
    explicit NavigationViewController(M3NavigationView *navigationView = nullptr,
                                      QObject *parent = nullptr);

    M3NavigationView *navigationView() const { return m_navigationView; }
    void setNavigationView(M3NavigationView *navigationView);

    void setViewController(const ViewControllerPtr &viewController);
    void pushViewController(const ViewControllerPtr &viewController, bool animated);
    void popViewControllerAnimated(bool animated);
    void popToViewControllerWithIndex(int index, bool animated);
    void showViewControllerAtIndex(int index);
    void insertViewControllerAtIndex(const ViewControllerPtr &viewController, int atIndex);
    qsizetype indexOfViewController(const BaseViewController *viewController) const;
    void removeLastViewController();
    BaseViewController *currentViewController() const;

private:
    // Does not own the view: QPointer turns null by itself when the view is deleted.
    QPointer<M3NavigationView> m_navigationView;
};

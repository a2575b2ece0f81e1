#pragma once

// The optional operations a screen offers the navigation view. The defaults do nothing, which
// is how a screen "does not provide" one.
class M3NavigationViewControllerProtocol
{
public:
    virtual ~M3NavigationViewControllerProtocol() = default;

    // On both screens of an animated transition, before the slide starts.
    virtual void willStartAnimating() {}
    // On the screen that has just become current, when the transition starts.
    virtual void activateView() {}
    // When a slide has run to its end.
    virtual void didFinishAnimating() {}
};

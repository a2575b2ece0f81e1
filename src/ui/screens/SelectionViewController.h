#pragma once

#include "navigation/BaseViewController.h"

#include <memory>

namespace Ui {
class SelectionViewController;
}

class LocalEncodeViewController;
class RoundedButton;
class RunJournal;
class UploadToMediaLibraryViewController;
class UploadToProjectsViewController;

// The home screen of a signed-in user (stack index 1): the three destinations, enabled by the
// account's permissions, and the notice of a newer version. It makes the three file forms the
// first time one is picked and keeps them: they always stand at indexes 2, 3 and 4 (media
// library, projects, local encode), whichever was picked.
class SelectionViewController : public BaseViewController
{
    Q_OBJECT

public:
    explicit SelectionViewController(ScreenContext context, QObject *parent = nullptr);
    ~SelectionViewController() override;

    const Ui::SelectionViewController &ui() const { return *m_ui; }

    UploadToMediaLibraryViewController *uploadToMediaLibraryViewController() const
    {
        return m_uploadToMediaLibraryViewController.get();
    }
    UploadToProjectsViewController *uploadToProjectsViewController() const
    {
        return m_uploadToProjectsViewController.get();
    }
    LocalEncodeViewController *localEncodeViewController() const
    {
        return m_localEncodeViewController.get();
    }

    // Enables or disables one destination button, and styles it to match: type 1 with a white
    // title when enabled, type 4 with a Theme::text() title when not.
    void setEnabled(bool enabled, RoundedButton *button);

    void activateView() override;

public slots:
    void uploadToMediaLibraryButtonDidTouch();
    void uploadToProjectsButtonDidTouch();
    void localEncodeButtonDidTouch();
    void updateNoticeDownloadButtonDidTouch();
    // The offer of an unfinished run: go on with it, or forget it.
    void resumeButtonDidTouch();
    void discardButtonDidTouch();

protected:
    // create() runs it.
    friend class BaseViewController;
    void awakeFromNib() override;
    void signUpForNotifications() override;

private:
    enum class Destination { MediaLibrary, Projects, LocalEncode };

    void didFinishLoadingPermissions();
    void didFailLoadingPermissions(const QVariant &object);
    void showUpdateNotice();
    void loadPermissions();
    void enableUploadButtonsFromPermissions();
    void pickDestination(Destination destination);
    void makeForms();
    // Offers the newest unfinished run, once per start of the program.
    void offerUnfinishedRun();
    void hideResumeOffer();

    std::unique_ptr<Ui::SelectionViewController> m_ui;
    std::shared_ptr<UploadToMediaLibraryViewController> m_uploadToMediaLibraryViewController;
    std::shared_ptr<UploadToProjectsViewController> m_uploadToProjectsViewController;
    std::shared_ptr<LocalEncodeViewController> m_localEncodeViewController;
    // The quota and the update check run once per instance, the first time it shows.
    bool m_didStartChecks = false;
    // The unfinished run is offered the first time the screen shows.
    bool m_didOfferUnfinishedRun = false;
    // The run the offer stands for.
    std::unique_ptr<RunJournal> m_offered;
};

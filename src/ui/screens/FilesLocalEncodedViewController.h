#pragma once

#include "ResultsViewController.h"

#include <memory>

namespace Ui {
class FilesLocalEncodedViewController;
}

// The screen at the end of a local encode run: how many files were encoded, which failed, and
// the ways on (retry, back to the local encode form, the output folder in the file manager).
class FilesLocalEncodedViewController : public ResultsViewController
{
    Q_OBJECT

public:
    explicit FilesLocalEncodedViewController(ScreenContext context, QObject *parent = nullptr);
    ~FilesLocalEncodedViewController() override;

    Ui::FilesLocalEncodedViewController *ui() const { return m_ui.get(); }

    // Opens the output folder with the run's encoded files selected; by default
    // RunDestinations::showItems. Tests catch it here.
    void setFolderOpener(RunDestinations::FolderOpener opener)
    {
        m_folderOpener = std::move(opener);
    }

public slots:
    void homeButtonDidTouch() override;
    void accountButtonDidTouch() override;

protected:
    QString homeButtonTitle() const override;
    QString accountButtonTitle() const override;
    QString uploadCountText(int count) const override;
    QString failedHeadingText(int count) const override;

private:
    void setUp();

    std::unique_ptr<Ui::FilesLocalEncodedViewController> m_ui;
    RunDestinations::FolderOpener m_folderOpener = [](const QUrl &folder, const QList<QUrl> &files) {
        RunDestinations::showItems(files, folder);
    };
};

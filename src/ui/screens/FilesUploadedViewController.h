#pragma once

#include "ResultsViewController.h"

#include <memory>

namespace Ui {
class FilesUploadedViewController;
}

// The screen at the end of a run to the Media Library or a project: how many files went up,
// which failed, and the ways on (retry, back to the form, the account's web page).
class FilesUploadedViewController : public ResultsViewController
{
    Q_OBJECT

public:
    explicit FilesUploadedViewController(ScreenContext context, QObject *parent = nullptr);
    ~FilesUploadedViewController() override;

    Ui::FilesUploadedViewController *ui() const { return m_ui.get(); }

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

    std::unique_ptr<Ui::FilesUploadedViewController> m_ui;
};

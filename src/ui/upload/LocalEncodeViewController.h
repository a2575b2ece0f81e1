#pragma once

#include "UploadBaseViewController.h"

#include <QString>
#include <QUrl>

#include <functional>

class PathDisplay;
class QLabel;

namespace Ui {
class LocalEncodeViewController;
}

// Encodes into a folder on the user's own disk: takes only what the probe found to be video
// or audio, lets the user choose the output folder ("Pavlex NORV Output" in the home folder
// until then) and starts a local run instead of an upload.
//
// The output folder is one for the whole application: making the form sets it to the
// default, and a choice holds for every later run until the form is made again.
class LocalEncodeViewController : public UploadBaseViewController
{
    Q_OBJECT

public:
    // Asks for a folder and calls done with the chosen path, or with an empty one when the
    // user cancelled. It must not block: done may come later, from the event loop.
    using FolderPicker = std::function<void(QWidget *parent,
                                            const QString &startFolder,
                                            std::function<void(const QString &path)> done)>;
    // The platform's folder dialog (QFileDialog, window-modal): folders only, one, may
    // create folders, titled "Select Output Folder" with the button "Select".
    static FolderPicker standardFolderPicker();

    explicit LocalEncodeViewController(QObject *parent = nullptr);
    explicit LocalEncodeViewController(ScreenContext context, QObject *parent = nullptr);
    ~LocalEncodeViewController() override;

    // "Pavlex NORV Output" in the home folder.
    static QUrl defaultOutputDirectory();
    static QUrl outputDirectory();

    void setFolderPicker(FolderPicker picker);

    PathDisplay *outPathDisplay() const;
    RoundedButton *selectOutDirButton() const;

    void activateView() override;
    void clearView() override;

public slots:
    void selectOutDirButtonDidTouch(QObject *sender = nullptr);

protected:
    void initializeView() override;
    bool canAddFile(const FilePtr &file) const override;
    // Encodes into the output folder: nothing is uploaded, so no quota applies.
    bool submitChecksQuota() const override { return false; }
    void startRun(DataManager *session,
                  const QList<FilePtr> &files,
                  const QVariantMap &parameters) override;
    void mediaLibButtonDidTouch() override;
    void projectButtonDidTouch() override;
    void updateScrollViewFrame() override;
    QList<QWidget *> keyboardFields() const override;
    bool isRunOfThisForm(const DataManager &session) const override;

private:
    void showOutputDirectory();

    std::unique_ptr<Ui::LocalEncodeViewController> ui;
    FolderPicker m_folderPicker;
};

#pragma once

#include "FileCellDelegate.h"
#include "views/FileRowRules.h"

#include <QList>
#include <QPointer>
#include <QTableView>

#include <memory>

class File;
class FileCell;
class FileListModel;
class FilesTableViewDelegate;
using FilePtr = std::shared_ptr<File>;

// The list of chosen files: a table over a FileListModel, with one FileCell over each
// visible row. Cells are made only for the rows in view and reused for other files as the
// list scrolls (as a table with reusable cells does), so a list of thousands of files costs
// no more widgets than a screenful, and scrolls by pixels.
//
// Keyboard: the arrows move the selection; Delete (or Backspace) removes the selected rows;
// Space ticks or unticks the current row's preserve-original check box; Return (or Alt+Down,
// F4) opens its size pop-up. Grid lines are drawn under each row only, never in the empty
// area below the last one.
class FilesTableView : public QTableView, public FileCellDelegate
{
    Q_OBJECT

public:
    explicit FilesTableView(QWidget *parent = nullptr);
    ~FilesTableView() override;

    FileListModel *fileListModel() const { return m_model; }

    // The list shown, in order. The table owns it.
    const QList<FilePtr> &files() const;
    void addFile(const FilePtr &file);
    // A whole batch at once: one update of the view.
    void addFiles(const QList<FilePtr> &files);
    void setFiles(const QList<FilePtr> &files);
    // Takes files out without telling the component delegate (the form's own removals).
    void removeFiles(const QList<FilePtr> &files);

    FilesTableViewDelegate *componentDelegate() const { return m_componentDelegate; }
    void setComponentDelegate(FilesTableViewDelegate *delegate) { m_componentDelegate = delegate; }

    // Handed to every row; see FileCell.
    bool hasDoNotEncode() const;
    void setHasDoNotEncode(bool hasDoNotEncode);
    bool hasPreserveOriginal() const;
    void setHasPreserveOriginal(bool hasPreserveOriginal);
    void setChoices(const FileRowRules::ChoicesSource &choices);
    // How the rows write their files' sizes.
    void setSizeFormatter(const FileRowRules::SizeFormatter &formatSize);

    // The row's cell while the row is in view, else null.
    FileCell *cellForRow(int row) const;
    QList<FileCell *> visibleCells() const { return m_cells; }

    // Removes the selected rows as their remove buttons would.
    void removeSelectedFiles();

    // FileCellDelegate
    void fileCell(FileCell *cell, const FilePtr &didRemoveFile) override;
    void fileCellDidChangeFile(FileCell *cell, const FilePtr &file) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void removeFileAsUser(const FilePtr &file);
    void layoutCells();
    void refillAll();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void updateColumnWidths();
    FileCell *takeCell();

    FileListModel *m_model = nullptr;
    FileRowRules::ChoicesSource m_choices;
    FileRowRules::SizeFormatter m_formatSize;
    FilesTableViewDelegate *m_componentDelegate = nullptr;
    QList<FileCell *> m_cells; // in row order, for the rows in view
    QList<FileCell *> m_pool;  // hidden, ready for reuse
    bool m_changingFromCell = false;
};

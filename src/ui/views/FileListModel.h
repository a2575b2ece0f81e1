#pragma once

#include "views/FileRowRules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

class File;
using FilePtr = std::shared_ptr<File>;

// The file list of a form as a table: one row per File record, in order. The model owns the
// list; the records themselves are shared with the pipelines, so rows compare by identity.
//
// Columns: the name (with the kind's picture), the relative path, the chosen size of a video
// and the preserve-original choice of a video or audio file. The file list's rows (FileCell)
// show and edit the same values; the columns are what keyboard navigation, screen readers
// and tests read.
//
// Files are put in by batches (appendFiles), each one insertion, so that a drop of thousands
// of files costs one update of the view, not one per file. Every file that enters is given
// the row's defaults (FileRowRules::fill) at once.
class FileListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListModel)

public:
    enum Column { NameColumn, RelativePathColumn, SizeColumn, PreserveOriginalColumn, ColumnCount };
    enum Role {
        FileRole = Qt::UserRole + 1, // the FilePtr of the row
        KindRole,                    // FileRowRules::Kind as an int
        DetailsRole,                 // the size and duration the row shows below the name
    };

    explicit FileListModel(QObject *parent = nullptr);
    ~FileListModel() override;

    // Where the rows' profile and always-preserve-original preference come from.
    void setChoices(FileRowRules::ChoicesSource choices);
    // How the name column's description (FileRowRules::detailsText) writes sizes.
    void setSizeFormatter(FileRowRules::SizeFormatter formatSize);
    FileRowRules::Choices choices() const;

    bool hasDoNotEncode() const { return m_hasDoNotEncode; }
    void setHasDoNotEncode(bool hasDoNotEncode) { m_hasDoNotEncode = hasDoNotEncode; }
    bool hasPreserveOriginal() const { return m_hasPreserveOriginal; }
    void setHasPreserveOriginal(bool hasPreserveOriginal);

    const QList<FilePtr> &files() const { return m_files; }
    FilePtr fileAt(int row) const;
    int rowOf(const FilePtr &file) const;
    // True when a file of the list has exactly this URL.
    bool containsUrl(const QUrl &url) const;

    void setFiles(const QList<FilePtr> &files);
    void appendFile(const FilePtr &file);
    void appendFiles(const QList<FilePtr> &files);
    bool removeFile(const FilePtr &file);
    // Removes every listed file that is in the list, in as few updates as the rows allow.
    void removeFiles(const QList<FilePtr> &files);
    void clear();

    // Tells the views that a file's record changed (a size chosen, preserve-original ticked).
    void fileChanged(const FilePtr &file);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void indexUrl(const FilePtr &file, int delta);
    void fillDefaults(const FileRowRules::Choices &rowChoices, const FilePtr &file) const;

    QList<FilePtr> m_files;
    QHash<QUrl, int> m_urlCounts;
    FileRowRules::ChoicesSource m_choices;
    FileRowRules::SizeFormatter m_formatSize;
    bool m_hasDoNotEncode = false;
    bool m_hasPreserveOriginal = false;
};

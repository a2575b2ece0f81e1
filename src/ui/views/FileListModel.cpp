/*
 * Presents a list of shared File records as a table, working out each cell from the record on
 * request instead of storing it. Files that enter the list first get their defaults from
 * FileRowRules::fill() and are counted by URL, and removal takes the count back, so m_urlCounts
 * stays in step with m_files. Edits through setData() go into the file's VideoDetail and announce
 * the cell. A change made to a record elsewhere shows up in the views once fileChanged() is
 * called.
 */
#include "views/FileListModel.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "views/FileRowRules.h"
#include "views/Images.h"

#include <QCoreApplication>
#include <QSet>

using namespace Qt::StringLiterals;

FileListModel::FileListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

FileListModel::~FileListModel() = default;

void FileListModel::setChoices(FileRowRules::ChoicesSource choices)
{
    // Stored without a signal or a refill: files already listed keep the defaults they were given
    // when they came in.
    m_choices = std::move(choices);
}

FileRowRules::Choices FileListModel::choices() const
{
    return m_choices ? m_choices() : FileRowRules::Choices();
}

void FileListModel::setHasPreserveOriginal(bool hasPreserveOriginal)
{
    if (m_hasPreserveOriginal == hasPreserveOriginal)
        return;
    m_hasPreserveOriginal = hasPreserveOriginal;
    // dataChanged() takes an inclusive range, hence size - 1. An empty list has no valid last
    // index, so it is skipped.
    if (!m_files.isEmpty())
        emit dataChanged(index(0, PreserveOriginalColumn),
                         index(int(m_files.size()) - 1, PreserveOriginalColumn));
}

FilePtr FileListModel::fileAt(int row) const
{
    // A row out of range gives a null pointer, which data(), setData() and flags() take as "no
    // such file".
    return row >= 0 && row < m_files.size() ? m_files.at(row) : FilePtr();
}

int FileListModel::rowOf(const FilePtr &file) const
{
    // Shared pointers compare by address, so this finds the same record, not an equal one; the
    // first match counts, and -1 means absent.
    return int(m_files.indexOf(file));
}

bool FileListModel::containsUrl(const QUrl &url) const
{
    // value() gives 0 for an unknown URL and, unlike operator[], does not add an entry for it.
    return m_urlCounts.value(url) > 0;
}

// Counts instead of keeping a set because a URL may be listed twice: after two additions and one
// removal the count is 1 and containsUrl() still holds. The URL is read again on removal, so it
// must not change while the file is in the list.
void FileListModel::indexUrl(const FilePtr &file, int delta)
{
    int &count = m_urlCounts[file->url()];
    count += delta;
    // Ends the life of the entry that count refers to, so count must not be used after this.
    if (count <= 0)
        m_urlCounts.remove(file->url());
}

void FileListModel::fillDefaults(const FileRowRules::Choices &rowChoices, const FilePtr &file) const
{
    FileRowRules::fill(rowChoices, file, m_hasDoNotEncode, m_hasPreserveOriginal);
}

void FileListModel::setFiles(const QList<FilePtr> &files)
{
    beginResetModel();
    m_files.clear();
    m_urlCounts.clear();
    const FileRowRules::Choices rowChoices = choices();
    for (const FilePtr &file : files) {
        // Nulls are kept out of m_files, which lets other methods dereference its entries without
        // a test.
        if (!file)
            continue;
        fillDefaults(rowChoices, file);
        m_files.append(file);
        indexUrl(file, 1);
    }
    endResetModel();
}

void FileListModel::appendFile(const FilePtr &file)
{
    appendFiles({file});
}

void FileListModel::appendFiles(const QList<FilePtr> &files)
{
    // Nulls are dropped before the insertion is announced, because beginInsertRows() needs the
    // exact range: two files added to a list of three are rows 3 to 4. Duplicates are not dropped;
    // containsUrl() is there for a caller to ask first.
    QList<FilePtr> added;
    added.reserve(files.size());
    for (const FilePtr &file : files) {
        if (file)
            added.append(file);
    }
    if (added.isEmpty())
        return;
    const int first = int(m_files.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    // Asked once for the whole batch: the session's choices are the same for every row.
    const FileRowRules::Choices rowChoices = choices();
    for (const FilePtr &file : added) {
        fillDefaults(rowChoices, file);
        m_files.append(file);
        indexUrl(file, 1);
    }
    endInsertRows();
}

bool FileListModel::removeFile(const FilePtr &file)
{
    const int row = rowOf(file);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    // takeAt() hands over the pointer, which keeps the file alive while its URL is uncounted.
    indexUrl(m_files.takeAt(row), -1);
    endRemoveRows();
    return true;
}

void FileListModel::removeFiles(const QList<FilePtr> &files)
{
    // A set of addresses makes each row's test quick however many files go. Unlike removeFile(),
    // this removes all rows that hold a given file.
    QSet<const File *> doomed;
    for (const FilePtr &file : files)
        doomed.insert(file.get());
    // From the end, one removal per run of neighbouring rows.
    int row = int(m_files.size()) - 1;
    // Going from the end leaves the lower row numbers valid. With six rows and 1, 2 and 4 to
    // remove, row 4 goes first as a run of its own, then rows 1 to 2 in one step, so views are
    // told twice, not three times.
    while (row >= 0) {
        if (!doomed.contains(m_files.at(row).get())) {
            --row;
            continue;
        }
        const int last = row;
        while (row > 0 && doomed.contains(m_files.at(row - 1).get()))
            --row;
        beginRemoveRows({}, row, last);
        for (int i = last; i >= row; --i)
            indexUrl(m_files.takeAt(i), -1);
        endRemoveRows();
        // This row number now belongs to whatever followed the run, which has been looked at
        // already.
        --row;
    }
}

void FileListModel::clear()
{
    setFiles({});
}

void FileListModel::fileChanged(const FilePtr &file)
{
    const int row = rowOf(file);
    // The whole row is announced, as a changed record can show in several columns; a file that is
    // not listed is ignored.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void FileListModel::setSizeFormatter(FileRowRules::SizeFormatter formatSize)
{
    m_formatSize = std::move(formatSize);
    if (!m_files.isEmpty())
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn));
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // Rows of a table have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_files.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    const FilePtr file = index.isValid() ? fileAt(index.row()) : FilePtr();
    if (!file)
        return {};
    // This role and the two after it are answered before the column is looked at, so an index in
    // any column will do.
    if (role == FileRole)
        return QVariant::fromValue(file);
    const FileRowRules::Kind kind = FileRowRules::kindOf(*file);
    if (role == KindRole)
        return int(kind);
    if (role == DetailsRole
        || (role == Qt::AccessibleDescriptionRole && index.column() == NameColumn))
        return FileRowRules::detailsText(*file, m_formatSize);
    const VideoDetailPtr detail = file->videoDetail();
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return FileRowRules::displayName(*file);
        if (role == Qt::DecorationRole)
            return Images::icon(FileRowRules::kindIconName(kind));
        if (role == Qt::ToolTipRole)
            return FileRowRules::fullPath(*file);
        if (role == Qt::AccessibleTextRole)
            return QString(FileRowRules::kindName(kind) + u": "_s
                           + FileRowRules::displayName(*file));
        break;
    case RelativePathColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return file->relativePath();
        break;
    case SizeColumn:
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && file->isVideo() && detail) {
            // The options are worked out anew on each request, since the choices source may answer
            // differently from one call to the next. Display gives the option's title, edit its
            // index in this list.
            const auto options = FileRowRules::sizeOptions(choices(), *file, m_hasDoNotEncode);
            if (options.isEmpty())
                return {};
            const int selected = FileRowRules::selectedSizeIndex(options, *detail);
            return role == Qt::EditRole ? QVariant(selected)
                                        : QVariant(FileRowRules::sizeTitle(options.at(selected)));
        }
        break;
    case PreserveOriginalColumn:
        // Where the choice is not offered the result is an empty QVariant, and views then draw no
        // check box at all.
        if (role == Qt::CheckStateRole && detail
            && FileRowRules::offersPreserveOriginal(*file, m_hasPreserveOriginal))
            return detail->preserveOriginal() ? Qt::Checked : Qt::Unchecked;
        break;
    default:
        break;
    }
    return {};
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const FilePtr file = index.isValid() ? fileAt(index.row()) : FilePtr();
    const VideoDetailPtr detail = file ? file->videoDetail() : VideoDetailPtr();
    // Both editable columns write into the detail, so a file without one refuses each edit.
    if (!detail)
        return false;
    if (index.column() == PreserveOriginalColumn && role == Qt::CheckStateRole
        && FileRowRules::offersPreserveOriginal(*file, m_hasPreserveOriginal)) {
        const auto state = Qt::CheckState(value.toInt());
        if (state == Qt::PartiallyChecked)
            return false; // a mixed state changes nothing
        detail->setPreserveOriginal(state == Qt::Checked);
        emit dataChanged(index, index);
        return true;
    }
    if (index.column() == SizeColumn && role == Qt::EditRole) {
        // Built with the same arguments as in data(), so that the index from the edit role means
        // the same option. The list may have become shorter since the editor opened: with three
        // options left, index 3 is refused and nothing is written.
        const auto options = FileRowRules::sizeOptions(choices(), *file, m_hasDoNotEncode);
        const int chosen = value.toInt();
        if (chosen < 0 || chosen >= options.size())
            return false;
        FileRowRules::applyChosenOption(*detail, options.at(chosen));
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const FilePtr file = index.isValid() ? fileAt(index.row()) : FilePtr();
    if (!file)
        return result;
    // The same test as in data() and setData(), so a box that is drawn can also be ticked and its
    // change is accepted.
    if (index.column() == PreserveOriginalColumn
        && FileRowRules::offersPreserveOriginal(*file, m_hasPreserveOriginal))
        result |= Qt::ItemIsUserCheckable;
    if (index.column() == SizeColumn && file->isVideo())
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class answers the rest, such as the row numbers of a vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QCoreApplication::translate("FileListModel", "Name");
    case RelativePathColumn:
        return QCoreApplication::translate("FileListModel", "Folder");
    case SizeColumn:
        return QCoreApplication::translate("FileListModel", "Size");
    case PreserveOriginalColumn:
        return QCoreApplication::translate("FileListModel", "Preserve original");
    default:
        return {};
    }
}

/*
 * Shows the model's files as a table whose visible rows are covered by FileCell widgets, while the
 * table itself handles selection, keys and scrolling. Changes to the list go to the model, and its
 * signals lead back to layoutCells, which matches cells to the rows in view, or to refillAll,
 * which fills them all anew. Cells move between m_cells and m_pool and are not deleted in between.
 * A change that starts in a cell or with Space sets m_changingFromCell while the model reports it,
 * so that onDataChanged does not fill that row again.
 */
#include "FilesTableView.h"

#include "ButtonWithImage.h"
#include "Checkbox.h"
#include "FileCell.h"
#include "FilesTableViewDelegate.h"
#include "PopUpButton.h"
#include "ScrollBarStyle.h"

#include "Theme.h"
#include "model/File.h"
#include "views/FileListModel.h"
#include "views/FileRowRules.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Paints what lies under the cells: the selection and one hairline under each row (so the
// lines end with the last row). The cells draw the rest.
class RowBackgroundDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base paint is not called, so the model's text and check marks do not show through from
    // under the cells. The hairline comes after the selection fill, which would otherwise cover
    // it; it takes the bottom pixel line of the row.
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        static_cast<void>(index);
        if (option.state & QStyle::State_Selected) {
            const bool active = option.state & QStyle::State_Active && option.widget
                                && option.widget->hasFocus();
            painter->fillRect(option.rect, active ? Theme::selection() : Theme::selectionInactive());
        }
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          Theme::gridLine());
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {0, FileCell::kRowHeight};
    }
};

} // namespace

// m_model is created in the initializer list because the calls below can already reach overrides,
// such as updateGeometries, that read it.
FilesTableView::FilesTableView(QWidget *parent)
    : QTableView(parent)
    , m_model(new FileListModel(this))
{
    setModel(m_model);
    setItemDelegate(new RowBackgroundDelegate(this));
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Values are edited through the cells and the Space key, so the table must not open editors of
    // its own over them.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(FileCell::kRowHeight / 2);
    ScrollBarStyle::apply(this);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // updateColumnWidths gives the preserve-original column a width of 0 when the choice is not
    // offered; a larger minimum would stand in the way.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(FileCell::kRowHeight);
    verticalHeader()->setDefaultSectionSize(FileCell::kRowHeight);
    // Must follow setModel, since the header has no section to hide before it knows the model's
    // columns.
    setColumnHidden(FileListModel::RelativePathColumn, true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate("FilesTableView", "Files"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Theme::background());
    setPalette(palette);
    viewport()->setAutoFillBackground(true);

    // Connected after setModel because Qt calls slots in the order of connection: the table and
    // its headers take in the new rows first, and layoutCells then asks them for up-to-date
    // positions.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FilesTableView::layoutCells);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FilesTableView::layoutCells);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FilesTableView::refillAll);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &FilesTableView::onDataChanged);
}

FilesTableView::~FilesTableView() = default;

const QList<FilePtr> &FilesTableView::files() const
{
    return m_model->files();
}

void FilesTableView::addFile(const FilePtr &file)
{
    m_model->appendFile(file);
}

void FilesTableView::addFiles(const QList<FilePtr> &files)
{
    m_model->appendFiles(files);
}

void FilesTableView::setFiles(const QList<FilePtr> &files)
{
    m_model->setFiles(files);
}

void FilesTableView::removeFiles(const QList<FilePtr> &files)
{
    m_model->removeFiles(files);
}

bool FilesTableView::hasDoNotEncode() const
{
    return m_model->hasDoNotEncode();
}

void FilesTableView::setHasDoNotEncode(bool hasDoNotEncode)
{
    m_model->setHasDoNotEncode(hasDoNotEncode);
    // Cells are handed this flag only when they come out of the pool, so those in view have to go
    // through it to pick up the change.
    refillAll();
}

bool FilesTableView::hasPreserveOriginal() const
{
    return m_model->hasPreserveOriginal();
}

void FilesTableView::setHasPreserveOriginal(bool hasPreserveOriginal)
{
    m_model->setHasPreserveOriginal(hasPreserveOriginal);
    updateColumnWidths();
    refillAll();
}

void FilesTableView::setChoices(const FileRowRules::ChoicesSource &choices)
{
    m_choices = choices;
    m_model->setChoices(choices);
}

void FilesTableView::setSizeFormatter(const FileRowRules::SizeFormatter &formatSize)
{
    m_formatSize = formatSize;
    m_model->setSizeFormatter(formatSize);
    refillAll();
}

// Searches the cells in view by file identity, not by position, so it does not depend on m_cells
// starting at a certain row. A null file matches nothing.
FileCell *FilesTableView::cellForRow(int row) const
{
    const FilePtr file = m_model->fileAt(row);
    for (FileCell *cell : m_cells) {
        if (file && cell->file() == file)
            return cell;
    }
    return nullptr;
}

// The calling cell may be pooled before this returns, but it is not deleted, so control can go
// back into it.
void FilesTableView::fileCell(FileCell *cell, const FilePtr &didRemoveFile)
{
    static_cast<void>(cell);
    removeFileAsUser(didRemoveFile);
}

void FilesTableView::fileCellDidChangeFile(FileCell *cell, const FilePtr &file)
{
    static_cast<void>(cell);
    // The flag must span the whole call, as dataChanged arrives at onDataChanged before
    // fileChanged returns. A refill there would write the row's defaults over what the user just
    // chose.
    m_changingFromCell = true;
    m_model->fileChanged(file);
    m_changingFromCell = false;
}

void FilesTableView::removeFileAsUser(const FilePtr &file)
{
    // Keep the file alive through the delegate's call: the list held the last reference.
    const FilePtr keep = file; // NOLINT(performance-unnecessary-copy-initialization)
    // A file that is no longer listed ends here, so the delegate hears of a removal only when one
    // took place.
    if (!m_model->removeFile(keep))
        return;
    if (m_componentDelegate)
        m_componentDelegate->didRemoveFile(keep);
    // Repeated after the delegate's call, so that the cells match the list as the delegate leaves
    // it.
    layoutCells();
    viewport()->update();
}

void FilesTableView::removeSelectedFiles()
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows()
                                                  : QModelIndexList();
    // Files are collected before the first removal, because each removal shifts the rows after it
    // and the indexes would then point at other files.
    QList<FilePtr> doomed;
    for (const QModelIndex &index : rows)
        doomed.append(m_model->fileAt(index.row()));
    const int nextRow = rows.isEmpty() ? -1 : rows.constFirst().row();
    for (const FilePtr &file : std::as_const(doomed))
        removeFileAsUser(file);
    // Keep a selection where the removed rows were, so Delete can be pressed again.
    if (nextRow >= 0 && m_model->rowCount() > 0) {
        // With rows 2 and 3 of five removed, three rows remain and row 2, formerly row 4, is
        // selected. Removing the last row of five gives min(4, 3), so the selection moves up to
        // row 3.
        const int row = qMin(nextRow, m_model->rowCount() - 1);
        setCurrentIndex(m_model->index(row, FileListModel::NameColumn));
        selectRow(row);
    }
}

void FilesTableView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        removeSelectedFiles();
        event->accept();
        return;
    case Qt::Key_Space:
        if (row >= 0) {
            const QModelIndex index = m_model->index(row, FileListModel::PreserveOriginalColumn);
            const QVariant state = index.data(Qt::CheckStateRole);
            // An invalid check state means that the row has no box to tick. The key is accepted
            // all the same, so it does not reach the table's own handling of Space.
            if (state.isValid()) {
                const bool tick = state.toInt() != Qt::Checked;
                // As a click on the check box does: the row is not filled again, which would
                // tick it straight back while "always preserve original" is on.
                m_changingFromCell = true;
                m_model->setData(index, tick ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                m_changingFromCell = false;
                // The refill was held back above, so the box on screen is set by hand to agree
                // with the record. A row out of view has no cell and needs nothing.
                if (FileCell *cell = cellForRow(row))
                    cell->preserveOriginalCheckbox()->setSelected(tick);
            }
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        break;
    case Qt::Key_Down:
        if (!(event->modifiers() & Qt::AltModifier)) {
            QTableView::keyPressEvent(event);
            return;
        }
        break;
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    // Open the current row's size pop-up.
    if (row >= 0) {
        // The current row may be scrolled out of view and then has no cell. Scrolling to it and
        // laying out first provides one whose pop-up can open.
        scrollTo(currentIndex());
        layoutCells();
        if (FileCell *cell = cellForRow(row)) {
            if (cell->selectFormatPopupButton()->isVisible()) {
                cell->selectFormatPopupButton()->showPopup();
                event->accept();
                return;
            }
        }
    }
    // Without a visible pop-up the key is left to the parent widgets, so Return can still serve a
    // dialog's default button, for example.
    event->ignore();
}

void FilesTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Arriving by the keyboard on a list with no row selected would show no sign of the
    // focus (the table makes a row current without drawing it), and Delete would have no
    // row to take: select the current row, or the first.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason
                            || event->reason() == Qt::BacktabFocusReason;
    if (!byKeyboard || m_model->rowCount() == 0 || !selectionModel()
        || selectionModel()->hasSelection())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(m_model->index(row, FileListModel::NameColumn));
    selectRow(row);
}

void FilesTableView::scrollContentsBy(int dx, int dy)
{
    // The base class must scroll first: layoutCells places the cells by the row positions that
    // hold after the move.
    QTableView::scrollContentsBy(dx, dy);
    layoutCells();
}

void FilesTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateColumnWidths();
    layoutCells();
}

void FilesTableView::updateGeometries()
{
    QTableView::updateGeometries();
    layoutCells();
}

// The three visible columns add up to the viewport's width. With the pop-up at 300, the check box
// at 400 and a width of 500, the columns start at 0, 293 and 393 and measure 293, 100 and 107.
// Without the preserve-original choice the size column runs to the right edge. The qMax calls keep
// a very narrow viewport from giving negative widths.
void FilesTableView::updateColumnWidths()
{
    // The table's own columns follow the cells' columns, so that keyboard navigation and
    // screen readers meet the same parts in the same places.
    const QSize row(viewport()->width(), FileCell::kRowHeight);
    const FileCell::Geometry g = FileCell::geometryFor(row, hasPreserveOriginal());
    const int sizeStart = g.popup.left() - 7;
    const int preserveStart = hasPreserveOriginal() ? g.checkbox.left() - 7 : row.width();
    setColumnWidth(FileListModel::NameColumn, qMax(0, sizeStart));
    setColumnWidth(FileListModel::SizeColumn, qMax(0, preserveStart - sizeStart));
    setColumnWidth(FileListModel::PreserveOriginalColumn, qMax(0, row.width() - preserveStart));
}

FileCell *FilesTableView::takeCell()
{
    if (!m_pool.isEmpty())
        return m_pool.takeLast();
    // As a child of the viewport the cell is clipped to the list's area and destroyed along with
    // it, so neither list of cells has to delete anything.
    auto *cell = new FileCell(viewport());
    // The table takes the keys for its rows (see the class comment); the row's controls
    // react to the mouse only, so that Tab leaves the list instead of wandering through it.
    cell->selectFormatPopupButton()->setFocusPolicy(Qt::NoFocus);
    cell->preserveOriginalCheckbox()->setFocusPolicy(Qt::NoFocus);
    cell->removeButton()->setFocusPolicy(Qt::NoFocus);
    cell->setDelegate(this);
    return cell;
}

// Emptying m_cells first is what forces the refill: layoutCells leaves a cell that already shows
// the right file unfilled.
void FilesTableView::refillAll()
{
    for (FileCell *cell : std::as_const(m_cells)) {
        cell->hide();
        cell->setFile(nullptr);
        m_pool.append(cell);
    }
    m_cells.clear();
    layoutCells();
}

// Can be called at any time and as often as needed: a cell whose file is still in view is only
// moved, and the rest are swapped through the pool. Afterwards m_cells holds one cell per visible
// row, in row order.
void FilesTableView::layoutCells()
{
    const int rows = m_model->rowCount();
    int first = rows > 0 ? rowAt(0) : -1;
    int last = -1;
    if (first >= 0) {
        last = rowAt(viewport()->height() - 1);
        // rowAt gives -1 below the last row, so a list that ends above the viewport's bottom edge
        // runs to its final row.
        if (last < 0)
            last = rows - 1;
    }
    QList<FileCell *> previous = m_cells;
    m_cells.clear();
    for (int row = first; row >= 0 && row <= last; ++row) {
        const FilePtr file = m_model->fileAt(row);
        FileCell *cell = nullptr;
        for (qsizetype i = 0; i < previous.size(); ++i) {
            if (previous.at(i)->file() == file) {
                // Taking the cell out of previous means that it serves one row only, and what
                // remains there after the loop is exactly the cells no longer needed.
                cell = previous.takeAt(i);
                break;
            }
        }
        if (!cell) {
            cell = takeCell();
            // These settings come before setFile, because filling the row depends on them and a
            // pooled cell may still carry old ones.
            cell->setHasDoNotEncode(hasDoNotEncode());
            cell->setHasPreserveOriginal(hasPreserveOriginal());
            cell->setChoices(m_choices);
            cell->setSizeFormatter(m_formatSize);
            cell->setFile(file);
            cell->setDelegate(this);
        }
        // Kept cells are placed again too, since a removal above them or a resize moves or widens
        // their rows.
        cell->setGeometry(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        cell->show();
        m_cells.append(cell);
    }
    for (FileCell *cell : std::as_const(previous)) {
        cell->hide();
        // Lets go of the shared record, so that a hidden cell does not keep a removed file alive.
        // These cells reach the pool only now, so the next layout is the first that can reuse
        // them.
        cell->setFile(nullptr);
        m_pool.append(cell);
    }
}

void FilesTableView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_changingFromCell)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Setting the same file again makes the cell read the record anew. Rows out of view are
        // skipped, as they are filled when they scroll in.
        if (FileCell *cell = cellForRow(row))
            cell->setFile(cell->file());
    }
}

/*
 * Accepts file drags from outside and hands their paths to a delegate. The decision is made once,
 * when the drag enters, and kept in m_highlighted, which therefore both drives the overlay and
 * answers the later move events. Leaving or dropping clears it, and a drop reads the paths anew
 * before calling the delegate.
 */
#include "DragAndDropDestinationView.h"

#include "DragAndDropDestinationViewDelegate.h"
#include "Theme.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

// Drawn over the list and the placeholder while a drag hovers: a light tint and an outline
// in the primary colour. It lets the mouse through.
class DropHighlight final : public QWidget
{
public:
    explicit DropHighlight(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is filled in, so the widgets below remain visible through the tint.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor primary = Theme::accent();
        QColor tint = primary;
        tint.setAlpha(26);
        p.setPen(QPen(primary, 2));
        p.setBrush(tint);
        // The pen is 2 wide and centred on the outline, so moving each edge in by 1 keeps the
        // whole stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
};

} // namespace

DragAndDropDestinationView::DragAndDropDestinationView(QWidget *parent)
    : QWidget(parent)
    , m_highlight(new DropHighlight(this))
{
    // Without this Qt delivers no drag events to the widget.
    setAcceptDrops(true);
    m_highlight->hide();
}

DragAndDropDestinationView::~DragAndDropDestinationView() = default;

QStringList DragAndDropDestinationView::localFilePaths(const QMimeData *mimeData)
{
    QStringList paths;
    if (!mimeData || !mimeData->hasUrls())
        return paths;
    const QList<QUrl> urls = mimeData->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void DragAndDropDestinationView::dragEnterEvent(QDragEnterEvent *event)
{
    if ((event->possibleActions() & Qt::CopyAction)
        && !localFilePaths(event->mimeData()).isEmpty()) {
        // The copy action is set explicitly instead of taking the proposed one, which may be a
        // move and could lead the source to remove its files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setHighlighted(true);
        return;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void DragAndDropDestinationView::dragMoveEvent(QDragMoveEvent *event)
{
    // Not highlighted means that the drag was refused on entry; the paths are not parsed again for
    // each mouse move.
    if (!m_highlighted) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragAndDropDestinationView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHighlighted(false);
    event->accept();
}

void DragAndDropDestinationView::dropEvent(QDropEvent *event)
{
    setHighlighted(false);
    const QStringList paths = localFilePaths(event->mimeData());
    // The drop counts as done even when it carried no files; it then changes nothing.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The delegate is a plain pointer that this view does not delete, and it may be null; the drop
    // is then accepted without effect.
    if (!paths.isEmpty() && m_delegate)
        m_delegate->dragAndDropFiles(paths);
}

void DragAndDropDestinationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so it has to follow the size by hand.
    m_highlight->setGeometry(rect());
}

void DragAndDropDestinationView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_highlight->setGeometry(rect());
    m_highlight->setVisible(highlighted);
    // Siblings created after the overlay lie above it, so it is brought to the front each time it
    // is shown.
    if (highlighted)
        m_highlight->raise();
}

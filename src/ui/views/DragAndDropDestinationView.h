#pragma once

#include <QStringList>
#include <QWidget>

class DragAndDropDestinationViewDelegate;
class QMimeData;

// The area that takes files dropped from the desktop: the file list and its placeholder lie
// inside it. Only drags that carry local files (text/uri-list with file: URLs) are taken, and
// only as a copy; anything else (text, web addresses) is refused as soon as it enters. While
// a drag it takes hovers over it, the area is highlighted.
class DragAndDropDestinationView : public QWidget
{
    Q_OBJECT

public:
    explicit DragAndDropDestinationView(QWidget *parent = nullptr);
    ~DragAndDropDestinationView() override;

    DragAndDropDestinationViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(DragAndDropDestinationViewDelegate *delegate) { m_delegate = delegate; }

    // A drag that it would take is over the area.
    bool isHighlighted() const { return m_highlighted; }

    // The local paths a drag carries, in its order (web addresses and the like left out).
    static QStringList localFilePaths(const QMimeData *mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHighlighted(bool highlighted);

    DragAndDropDestinationViewDelegate *m_delegate = nullptr;
    QWidget *m_highlight = nullptr;
    bool m_highlighted = false;
};

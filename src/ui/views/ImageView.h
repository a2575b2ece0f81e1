#pragma once

#include <QIcon>
#include <QWidget>

// Shows one picture centred in its bounds, at its own size (smaller when the view is smaller),
// from the @2x file on high-density screens. Usable from layouts (promoted from QWidget),
// where the dynamic property "imageName" names a picture of the image set.
class ImageView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)

public:
    explicit ImageView(QWidget *parent = nullptr);

    QIcon image() const { return m_image; }
    void setImage(const QIcon &image);

    // Shows the named picture of the image set ("icon_user.png").
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &name);

    // Two centred lines drawn over the picture at fixed places of its natural size (the
    // empty file list's drop hint), so that its words need not be drawn into it.
    void setCaption(const QString &title, const QString &detail);
    QString captionTitle() const { return m_captionTitle; }
    QString captionDetail() const { return m_captionDetail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_image;
    QString m_imageName;
    QString m_captionTitle;
    QString m_captionDetail;
};

#pragma once

#include "RoundedView.h"

#include <QString>

// Shows one folder as a file manager would in a path bar: the folder's icon and its name,
// elided in the middle when it does not fit, on a text-field background; the full path is
// the tool tip and the accessible description.
class PathDisplay : public RoundedView
{
    Q_OBJECT

public:
    explicit PathDisplay(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    // The text shown for the current width.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;

    QString m_path;
};

#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace GalleryChecks {

// The visible one-line labels under root whose text is wider than the room the label gives
// it, as "objectName: text" (a clipped text is cut off in the picture, not elided). Labels
// that wrap, hold rich text or show a picture are left out: their text has room of its own.
inline QStringList clippedLabels(const QWidget *root)
{
    QStringList clipped;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        const QString text = label->text();
        if (text.isEmpty() || !label->isVisibleTo(root) || label->wordWrap() || text.contains(u'\n')
            || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        const int margin = label->margin();
        const int room = label->contentsRect().width() - 2 * margin - label->indent();
        if (label->fontMetrics().horizontalAdvance(text) > room)
            clipped << label->objectName() + ": "_L1 + text;
    }
    return clipped;
}

} // namespace GalleryChecks

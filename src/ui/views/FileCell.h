#pragma once

#include "encoding/EncodingOption.h"
#include "views/FileRowRules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class ButtonWithImage;
class Checkbox;
class File;
class FileCellDelegate;
class ImageView;
class PopUpButton;
class QLabel;
class RoundedView;
using FilePtr = std::shared_ptr<File>;

// One row of the file list: the kind's picture, the name (shortened in the middle) with the
// file's size (and a video's or audio file's duration) and its relative path in grey below
// it, the size pop-up of a video, the preserve-original check box of a video or audio file
// and the remove button, in columns that line up from row to row.
//
// Filling the row (setFile()) also writes into the file: the size pop-up's selection (the
// choice made before, or the first option) and, when the session always preserves originals,
// preserve-original. Rows are reused for other files as the list scrolls.
class FileCell : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 44;
    static constexpr QSize kPopupSize{150, 25};

    // Where a row's parts go for a row of the given size; every row of a list uses the same.
    struct Geometry
    {
        QRect icon;
        QRect filename;      // the name alone (a row without a relative path)
        QRect filenameAbove; // the name above the relative path
        QRect relPath;
        QRect popup;
        QRect popupBackground;
        QRect checkbox;
        QRect removeButton;
    };
    static Geometry geometryFor(QSize size, bool hasPreserveOriginal);

    explicit FileCell(QWidget *parent = nullptr);
    ~FileCell() override;

    FilePtr file() const { return m_file; }
    void setFile(const FilePtr &file);

    FileCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(FileCellDelegate *delegate) { m_delegate = delegate; }

    // Where the row's profile and always-preserve-original preference come from; without a
    // source, the process-wide profile and no preference.
    void setChoices(FileRowRules::ChoicesSource choices);
    // How the row writes the file's size; without one, the locale's own form.
    void setSizeFormatter(FileRowRules::SizeFormatter formatSize);

    bool hasDoNotEncode() const { return m_hasDoNotEncode; }
    void setHasDoNotEncode(bool hasDoNotEncode) { m_hasDoNotEncode = hasDoNotEncode; }
    bool hasPreserveOriginal() const { return m_hasPreserveOriginal; }
    void setHasPreserveOriginal(bool hasPreserveOriginal);

    // The options of the size pop-up, in its order.
    QList<EncodingOption> resolutionsByWidth() const { return m_resolutionsByWidth; }

    ImageView *kindImageView() const { return m_kindImageView; }
    QLabel *filenameLabel() const { return m_filenameLabel; }
    QLabel *relPathLabel() const { return m_relPathLabel; }
    // The size and duration, first on the line below the name.
    QLabel *detailsLabel() const { return m_detailsLabel; }
    ButtonWithImage *removeButton() const { return m_removeButton; }
    PopUpButton *selectFormatPopupButton() const { return m_selectFormatPopupButton; }
    RoundedView *selectFormatPopupButtonBackground() const
    {
        return m_selectFormatPopupButtonBackground;
    }
    Checkbox *preserveOriginalCheckbox() const { return m_preserveOriginalCheckbox; }

    // The full name the label shows shortened.
    QString filenameText() const { return m_filenameText; }

public slots:
    void removeButtonDidTouch();
    void popupButtonSelectionChanged(int index);
    void preserveOriginalCheckboxChanged();
    // Refills the size pop-up from the selected profile and writes its selection.
    void reloadFormatPopupButton();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSubviews();
    void updateFilenameText();

    FilePtr m_file;
    FileCellDelegate *m_delegate = nullptr;
    FileRowRules::ChoicesSource m_choices;
    FileRowRules::SizeFormatter m_formatSize;
    bool m_hasDoNotEncode = false;
    bool m_hasPreserveOriginal = false;
    QList<EncodingOption> m_resolutionsByWidth;
    QString m_filenameText;

    ImageView *m_kindImageView = nullptr;
    QLabel *m_filenameLabel = nullptr;
    QLabel *m_relPathLabel = nullptr;
    QLabel *m_detailsLabel = nullptr;
    ButtonWithImage *m_removeButton = nullptr;
    PopUpButton *m_selectFormatPopupButton = nullptr;
    RoundedView *m_selectFormatPopupButtonBackground = nullptr;
    Checkbox *m_preserveOriginalCheckbox = nullptr;
};

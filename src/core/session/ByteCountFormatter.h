#pragma once

#include <QLocale>
#include <QString>

// Sizes in the units people know from their file manager: decimal (1 KB = 1000 bytes), with
// no more digits than the size needs ("999 bytes", "12 KB", "12.5 MB", "80 MB", "1.25 GB").
// The one formatter of the program: the session's progress texts and the command line's bars
// and figures both use it, so the two never disagree on a unit or a rounding.
// Reentrant: the upload progress formats its texts on a worker thread.
class ByteCountFormatter final
{
public:
    enum class Style {
        // Kilobytes whole, megabytes with one decimal, larger units with two.
        FileSize,
        // At most three significant digits: one decimal below 100 of a unit, none above
        // ("1.5 KB", "12.5 MB", "250 MB", "1.1 GB"); for narrow columns and speeds.
        Compact,
    };

    explicit ByteCountFormatter(const QLocale &locale = QLocale(), Style style = Style::FileSize)
        : m_locale(locale)
        , m_style(style)
    {}

    QString stringFromByteCount(quint64 bytes) const;

private:
    int decimalsFor(std::size_t unit, double value) const;

    QLocale m_locale;
    Style m_style = Style::FileSize;
};

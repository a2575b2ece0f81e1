#pragma once

#include <QLocale>
#include <QString>

// Sizes in the units people know from their file manager: decimal (1 KB = 1000 bytes), with
// no more digits than the size needs ("999 bytes", "12 KB", "12.5 MB", "80 MB", "1.25 GB").
// Reentrant: the upload progress formats its texts on a worker thread.
class ByteCountFormatter final
{
public:
    explicit ByteCountFormatter(const QLocale &locale = QLocale())
        : m_locale(locale)
    {}

    QString stringFromByteCount(quint64 bytes) const;

private:
    QLocale m_locale;
};

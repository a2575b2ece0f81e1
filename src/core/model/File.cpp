#include "model/File.h"

#include <QFileInfo>

void File::setUrl(const QUrl &url, double size)
{
    m_url = url;
    m_size = size;
}

void File::setUrl(const QUrl &url)
{
    m_url = url;
    // QFileInfo reports 0 for a file it cannot stat, which is the size wanted then.
    const QFileInfo info(url.toLocalFile());
    m_size = url.isLocalFile() && info.exists() ? double(info.size()) : 0.0;
}

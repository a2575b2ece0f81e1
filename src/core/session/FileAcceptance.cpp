/*
 * Decides which files a destination takes, words the refusal and lists the files in a dropped
 * folder. The decisions use only the path text and the caller's probe flags; only the folder walk
 * reads the disk, and it lists files of every type. isAccepted() builds on canAddFile(), which for
 * the media library looks up lowerExtension() in a fixed list.
 */
#include "session/FileAcceptance.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace FileAcceptance {

const QStringList &supportedFileTypes()
{
    // Entries are lower case and without the dot, because they are compared exactly with what
    // lowerExtension() returns.
    static const QStringList types{QStringLiteral("jpg"),
                                   QStringLiteral("gif"),
                                   QStringLiteral("png"),
                                   QStringLiteral("mp3"),
                                   QStringLiteral("m4a"),
                                   QStringLiteral("pdf"),
                                   QStringLiteral("txt"),
                                   QStringLiteral("nfo")};
    return types;
}

const QStringList &supportedFileTypesForMediaLib()
{
    // Unlike the list above, this one has jpeg and wav but not m4a, txt or nfo.
    static const QStringList types{QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"),
                                   QStringLiteral("gif"),
                                   QStringLiteral("png"),
                                   QStringLiteral("mp3"),
                                   QStringLiteral("wav"),
                                   QStringLiteral("pdf")};
    return types;
}

QString lowerExtension(const QString &path)
{
    // The last path component's text after its last dot; a leading dot alone (".profile")
    // is a hidden name, not an extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Zero is the hidden name and -1 means no dot; both give an empty extension, which neither
    // list contains. "Song.MP3" gives "mp3".
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

bool isFileSupported(const QString &path)
{
    return supportedFileTypes().contains(lowerExtension(path));
}

bool canAddFile(Destination destination, const QString &path, bool isVideo, bool isAudio)
{
    switch (destination) {
    case Destination::MediaLibrary:
        return supportedFileTypesForMediaLib().contains(lowerExtension(path));
    case Destination::Projects:
        return true;
    case Destination::Local:
        return isVideo || isAudio;
    }
    return false;
}

bool isAccepted(Destination destination, const QString &path, bool probed, bool isVideo, bool isAudio)
{
    // Until the file is probed both flags count as false: Local refuses it, Projects takes it and
    // the media library goes by extension.
    if (!probed)
        return canAddFile(destination, path, false, false);
    // A probed video is accepted everywhere, whatever its extension. Audio counts only for Local,
    // so the media library still refuses an m4a.
    return isVideo || canAddFile(destination, path, isVideo, isAudio);
}

QString notSupportedMessage(const QStringList &refusedNames)
{
    if (refusedNames.isEmpty())
        return {};
    QString joined;
    for (qsizetype i = 0; i < refusedNames.size() && i < 3; ++i)
        joined += QLatin1Char(' ') + refusedNames.at(i) + QLatin1Char(',');
    // Names a, b, c, d give "File(s) not supported: a, b, c, and more": the comma after the third
    // name stays. With three names or fewer the last comma is chopped instead.
    if (refusedNames.size() > 3)
        return QStringLiteral("File(s) not supported:%1 and more").arg(joined);
    joined.chop(1);
    return QStringLiteral("File(s) not supported:%1").arg(joined);
}

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

} // namespace

// Keeps the dropped folder's own name in the result: for folder "/a/b" and file "/a/b/c.txt" the
// parent "/a" is cut out, leaving "/b/c.txt", then "b/c.txt". Empty when the folder has no parent
// part or the file path does not contain it.
QString relativePathForFile(const QString &filePath, const QString &droppedFolderPath)
{
    const QString parent = parentPath(withoutTrailingSlash(droppedFolderPath));
    if (parent.isEmpty())
        return {};
    const qsizetype at = filePath.indexOf(parent);
    if (at < 0)
        return {};
    QString rest = filePath;
    rest.remove(at, parent.size());
    if (rest.size() > 1 && rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest;
}

namespace {

// Returns false when the walk has to stop.
bool walk(const QString &dirPath,
          const QString &droppedFolder,
          QSet<QString> &visited,
          QList<FolderEntry> &out)
{
    const QFileInfo dirInfo(dirPath);
    const QString canonical = dirInfo.canonicalFilePath();
    // The canonical path resolves links, so a link back to a parent folder cannot recurse forever.
    // A repeated or vanished folder is passed over and the walk goes on.
    if (canonical.isEmpty() || visited.contains(canonical))
        return true;
    visited.insert(canonical);
    // One unreadable folder ends the whole walk, not just its own branch, since each caller passes
    // the false on.
    if (!dirInfo.isReadable() || !dirInfo.isExecutable())
        return false;

    // Without QDir::Hidden, entries whose names begin with a dot are left out; without
    // QDir::System, sockets, pipes and devices are.
    const QDir dir(dirPath);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            if (!walk(entry.filePath(), droppedFolder, visited, out))
                return false;
        } else if (entry.isFile()) {
            const QString path = entry.absoluteFilePath();
            out.append({path, relativePathForFile(path, droppedFolder)});
        }
    }
    return true;
}

} // namespace

QList<FolderEntry> filesInDroppedFolder(const QString &folderPath)
{
    const QString folder = withoutTrailingSlash(
        QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath()));
    QList<FolderEntry> out;
    QSet<QString> visited;
    // The result is not looked at: after an early stop the files found so far are still returned.
    walk(folder, folder, visited, out);
    return out;
}

} // namespace FileAcceptance

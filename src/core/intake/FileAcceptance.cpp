/*
 * Decides from a file's extension and its probe flags whether a destination takes it, and turns a
 * dropped folder into files with relative paths. The two extension lists are matched against
 * lowerExtension(), so their entries must be lower case. isAccepted() handles the probe's answer
 * and leaves the rest to canAddFile(). Apart from the two constant lists, nothing is kept between
 * calls.
 */
#include "intake/FileAcceptance.h"

#include "intake/FolderWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace FileAcceptance {

const QStringList &supportedFileTypes()
{
    static const QStringList
        types{u"jpg"_s, u"gif"_s, u"png"_s, u"mp3"_s, u"m4a"_s, u"pdf"_s, u"txt"_s, u"nfo"_s};
    return types;
}

const QStringList &supportedFileTypesForMediaLib()
{
    static const QStringList
        types{u"jpg"_s, u"jpeg"_s, u"gif"_s, u"png"_s, u"mp3"_s, u"wav"_s, u"pdf"_s};
    return types;
}

QString lowerExtension(const QString &path)
{
    // The last path component's text after its last dot; a leading dot alone (".profile")
    // is a hidden name, not an extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    // "a.tar.GZ" gives "gz"; a name ending in a dot gives an empty string, which is in neither
    // list.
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
    if (!probed)
        return canAddFile(destination, path, false, false);
    // A video passes before the extension is looked at, so clip.mov enters the Media Library
    // although "mov" is not in its list.
    return isVideo || canAddFile(destination, path, isVideo, isAudio);
}

QString notSupportedMessage(const QStringList &refusedNames)
{
    if (refusedNames.isEmpty())
        return {};
    QString joined;
    for (qsizetype i = 0; i < refusedNames.size() && i < 3; ++i)
        joined += u' ' + refusedNames.at(i) + u',';
    if (refusedNames.size() > 3)
        return QCoreApplication::translate("FileAcceptance", "File(s) not supported:%1 and more")
            .arg(joined);
    joined.chop(1);
    return QCoreApplication::translate("FileAcceptance", "File(s) not supported:%1").arg(joined);
}

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // The parent of "/Trip" is "/", not an empty string, which relativePathForFile() would take
    // for no parent.
    if (slash == 0)
        return u"/"_s;
    return path.left(slash);
}

} // namespace

QString relativePathForFile(const QString &filePath, const QString &droppedFolderPath)
{
    const QString parent = parentPath(withoutTrailingSlash(droppedFolderPath));
    if (parent.isEmpty())
        return {};
    const qsizetype at = filePath.indexOf(parent);
    if (at < 0)
        return {};
    QString rest = filePath;
    // With /home/u/Trip dropped, /home/u is cut from /home/u/Trip/day1/a.mov, leaving
    // /Trip/day1/a.mov; the slash goes next. With parent "/" no leading slash is left.
    rest.remove(at, parent.size());
    if (rest.size() > 1 && rest.startsWith(u'/'))
        rest.remove(0, 1);
    return rest;
}

QList<FolderEntry> filesInDroppedFolder(const QString &folderPath)
{
    QList<FolderEntry> out;
    // The walk's result lives through the loop because the range binds to its member.
    for (const FolderWalk::FoundFile &found :
         FolderWalk::walkDroppedFolder(QFile::encodeName(folderPath)).files)
        out.append({found.path, found.relativePath});
    return out;
}

} // namespace FileAcceptance

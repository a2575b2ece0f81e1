/*
 * Turns paths given by the user into files to take and problems to report. walkDroppedFolder makes
 * the path absolute, then lets a Walker recurse: walk lists and sorts one folder, and visit judges
 * each entry, going back into walk for a real folder or ending in take or problem. Both add to one
 * Result, and the visited set and resolved root are shared by the whole recursion.
 * examineGivenPath applies similar tests to a single path but follows links, and its Folder answer
 * is the cue to call walkDroppedFolder.
 */
#include "intake/FolderWalk.h"

#include "intake/FileAcceptance.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FolderWalk {

namespace Reason {
QString missing()
{
    return QCoreApplication::translate("FolderWalk", "No such file or folder");
}
QString notUtf8()
{
    return QCoreApplication::translate("FolderWalk", "the name is not valid UTF-8");
}
QString linkToFolder()
{
    return QCoreApplication::translate("FolderWalk", "symbolic link to a folder, not followed");
}
QString linkOutside()
{
    return QCoreApplication::translate(
        "FolderWalk", "symbolic link to a file outside the dropped folder, not followed");
}
QString brokenLink()
{
    return QCoreApplication::translate("FolderWalk", "symbolic link that leads nowhere");
}
QString notRegular(const char *what)
{
    return QCoreApplication::translate("FolderWalk", "not a regular file (%1)")
        .arg(QLatin1StringView(what));
}
// error is an errno value the caller saved. strerror() answers in the locale's encoding, hence
// fromLocal8Bit.
QString cannotRead(int error)
{
    return QCoreApplication::translate("FolderWalk", "cannot be read: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}
QString cannotReadFolder(int error)
{
    return QCoreApplication::translate("FolderWalk", "folder cannot be read: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace Reason

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call; displayPath relies on this when it tests short pieces.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy that does its work when converted to a QString, so hasError() means
    // something only after this assignment.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString displayPath(const QByteArray &nativePath)
{
    if (isValidUtf8(nativePath))
        return QString::fromUtf8(nativePath);
    // Decode piece by piece: every byte that does not start a valid sequence is shown as
    // \xNN, the rest as text.
    QString out;
    qsizetype i = 0;
    while (i < nativePath.size()) {
        qsizetype best = 0;
        // Longest valid UTF-8 sequence starting here is at most 4 bytes.
        for (qsizetype len = 1; len <= 4 && i + len <= nativePath.size(); ++len) {
            // Lengths are tried upwards, so the first that decodes holds exactly one character:
            // for the bytes C3 A9, length 1 fails and length 2 gives é.
            if (isValidUtf8(nativePath.mid(i, len))) {
                best = len;
                break;
            }
        }
        if (best == 0) {
            // In a name made of caf, the byte E9 and .mov, no length decodes at E9, so it is
            // written as \xe9 and decoding resumes at the dot. The uchar cast keeps bytes above 7F
            // from turning negative.
            out += u"\\x%1"_s.arg(uchar(nativePath.at(i)), 2, 16, QLatin1Char('0'));
            ++i;
        } else {
            out += QString::fromUtf8(nativePath.mid(i, best));
            i += best;
        }
    }
    return out;
}

namespace {

// Callers have already ruled out regular files, folders and links.
const char *kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "named pipe";
    if (S_ISSOCK(mode))
        return "socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "device";
    return "special file";
}

// Opening is the only sure test of reading: access() answers for the real user, and
// permissions alone say nothing about capabilities or access control lists.
int readError(const QByteArray &path)
{
    // O_NONBLOCK keeps the open from hanging if the path has meanwhile become a pipe without a
    // writer; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

QByteArray realPath(const QByteArray &path)
{
    // With a null buffer realpath() allocates the result, so it is copied and then freed. Failure
    // gives an empty array, which inside() counts as outside.
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray out(resolved);
    std::free(resolved);
    return out;
}

// With /data as the current directory, Trip/../Other/ becomes /data/Other; the .. is removed as
// text, without looking at links on disk.
QByteArray cleanAbsolute(const QByteArray &nativePath)
{
    // The bytes go through QDir only when they are text; otherwise only the obvious
    // clean-up is done, so that no byte is changed.
    if (isValidUtf8(nativePath))
        return QFile::encodeName(
            QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(nativePath))));
    QByteArray path = nativePath;
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    // A trailing slash would make lstat() follow a link. The size test keeps a lone / intact.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// State of a single walk: rootReal and droppedFolder must be set before walk() runs, and visited
// and result only grow, so each walk needs a fresh object.
struct Walker
{
    QByteArray rootReal; // the dropped folder, links resolved, for the "inside" test
    QString droppedFolder;
    QSet<QPair<dev_t, ino_t>> visited;
    Result result;

    void problem(const QByteArray &path, const QString &reason)
    {
        result.problems.append({displayPath(path), reason});
    }

    bool inside(const QByteArray &target) const
    {
        // The added slash keeps /data/Trip2/a.mov from passing as inside /data/Trip. A root of /
        // would give the prefix //, which no resolved path has, so it gets its own test.
        return !rootReal.isEmpty()
               && (target.startsWith(QByteArray(rootReal + '/'))
                   || (rootReal == "/" && target.size() > 1));
    }

    void take(const QByteArray &path, const struct stat &st, bool plainFile)
    {
        const QString text = QString::fromUtf8(path);
        result.files.append({text,
                             FileAcceptance::relativePathForFile(text, droppedFolder),
                             FileIdentity{quint64(st.st_dev), quint64(st.st_ino), plainFile}});
    }

    void walk(const QByteArray &dirPath)
    {
        // stat() follows links, so a dropped folder that is itself a link is walked; visit has
        // turned away links to folders further down.
        struct stat st = {};
        if (::stat(dirPath.constData(), &st) != 0) {
            problem(dirPath, Reason::cannotReadFolder(errno));
            return;
        }
        // Inode numbers repeat across file systems, so the device belongs to the key.
        const auto id = qMakePair(st.st_dev, st.st_ino);
        if (visited.contains(id))
            return; // a bind mount back up the tree: the walk has been here
        visited.insert(id);

        DIR *dir = ::opendir(dirPath.constData());
        if (!dir) {
            problem(dirPath, Reason::cannotReadFolder(errno));
            return;
        }
        struct Entry
        {
            QString name;
            QByteArray path;
            bool valid;
        };
        QList<Entry> entries;
        // readdir() returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        while (dirent *d = ::readdir(dir)) {
            const QByteArray name(d->d_name);
            if (name.startsWith('.'))
                continue; // hidden, and "." and ".."
            const bool valid = isValidUtf8(name);
            entries.append(
                {valid ? QString::fromUtf8(name) : displayPath(name), dirPath + '/' + name, valid});
            errno = 0;
        }
        // Saved first because closedir() may overwrite it. Closing before the entries are visited
        // also keeps open descriptors from piling up with depth.
        const int readError = errno;
        ::closedir(dir);
        // A listing that broke off is reported, yet the entries read so far are still visited.
        if (readError != 0)
            problem(dirPath, Reason::cannotReadFolder(readError));

        // Compares code units, so the order is the same in every locale: B comes before a, and
        // clip10 before clip2.
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
        });
        for (const Entry &entry : std::as_const(entries))
            visit(entry.path, entry.valid);
    }

    void visit(const QByteArray &path, bool validName)
    {
        // A folder with such a name is not entered, so it yields one problem and nothing for its
        // contents.
        if (!validName) {
            problem(path, Reason::notUtf8());
            return;
        }
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0) {
            problem(path, Reason::cannotRead(errno));
            return;
        }
        // lstat() describes the link itself, so this must be settled before st is replaced by the
        // target's data.
        const bool plainFile = !S_ISLNK(st.st_mode);
        if (!plainFile) {
            struct stat target = {};
            if (::stat(path.constData(), &target) != 0) {
                problem(path, Reason::brokenLink());
                return;
            }
            if (S_ISDIR(target.st_mode)) {
                problem(path, Reason::linkToFolder());
                return;
            }
            if (!inside(realPath(path))) {
                problem(path, Reason::linkOutside());
                return;
            }
            // From here on the checks and the recorded identity concern the target, already known
            // not to be a folder; walk() below is therefore reached only for real folders.
            st = target;
        }
        if (S_ISDIR(st.st_mode)) {
            walk(path);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            problem(path, Reason::notRegular(kindOf(st.st_mode)));
            return;
        }
        if (const int error = readError(path)) {
            problem(path, Reason::cannotRead(error));
            return;
        }
        take(path, st, plainFile);
    }
};

} // namespace

Result walkDroppedFolder(const QByteArray &nativeFolderPath)
{
    Walker walker;
    const QByteArray folder = cleanAbsolute(nativeFolderPath);
    // Resolved like the link targets it is compared with; droppedFolder keeps the unresolved form,
    // from which relative paths are made.
    walker.rootReal = realPath(folder);
    walker.droppedFolder = QString::fromUtf8(folder);
    walker.walk(folder);
    return walker.result;
}

GivenPath examineGivenPath(const QByteArray &nativePath)
{
    GivenPath given;
    given.native = cleanAbsolute(nativePath);
    given.path = displayPath(given.native);
    struct stat st = {};
    if (::stat(given.native.constData(), &st) != 0) {
        // Kept because the lstat() below may change errno.
        const int error = errno;
        struct stat link = {};
        // The entry exists although following it failed, so it is a link whose target cannot be
        // reached.
        if (::lstat(given.native.constData(), &link) == 0) {
            given.kind = GivenPath::Kind::Problem;
            given.reason = Reason::brokenLink();
        } else if (error == ENOENT || error == ENOTDIR) {
            given.kind = GivenPath::Kind::Missing;
            given.reason = Reason::missing();
        } else {
            given.kind = GivenPath::Kind::Problem;
            given.reason = Reason::cannotRead(error);
        }
        return given;
    }
    // Tested after existence, so a mistyped path with bad bytes is still reported as missing.
    if (!isValidUtf8(given.native)) {
        // Qt's file functions would look for another name; nothing could be sent.
        given.kind = GivenPath::Kind::Problem;
        given.reason = Reason::notUtf8();
        return given;
    }
    // Readability is not tested here; walk() reports a folder it cannot open.
    if (S_ISDIR(st.st_mode)) {
        given.kind = GivenPath::Kind::Folder;
        return given;
    }
    if (!S_ISREG(st.st_mode)) {
        given.kind = GivenPath::Kind::Problem;
        given.reason = Reason::notRegular(kindOf(st.st_mode));
        return given;
    }
    if (const int error = readError(given.native)) {
        given.kind = GivenPath::Kind::Problem;
        given.reason = Reason::cannotRead(error);
        return given;
    }
    given.kind = GivenPath::Kind::File;
    return given;
}

} // namespace FolderWalk

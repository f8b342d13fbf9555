// Finding the target: the real file a name leads to, what stands there, and
// the folder it is in, opened once.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/SafeOutputFile.h"
#include "platform/SafeOutputParts.h"

namespace {
// Links followed for one name at most, as the system's own limit.
constexpr int kMaxLinks = 40;

// A link that names a file of another user (or that another user planted)
// is not followed: as the kernel's protected links in a shared folder, but
// wherever it stands, so that nobody makes a run write their choice of file.
PcFileError linkOfAnotherUser(const QString& path) {
    return {75, QStringLiteral("%1 is a link to a file of another user, not written").arg(path)};
}
PcFileError folderLinkOfAnotherUser(const QString& path) {
    return {75, QStringLiteral("%1 is a link to a folder of another user, not written").arg(path)};
}
}  // namespace

namespace SafeOutput {
QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

QByteArray baseName(const QString& path) { return nativeName(QFileInfo(path).fileName()); }

Existing lookAt(const QByteArray& name) {
    Existing e;
    if (::lstat(name.constData(), &e.st) == 0) {
        e.exists = true;
        return e;
    }
    if (errno != ENOENT) throw PcFileErrorFromErrno(errno, true);
    return e;
}

// A file of another user in a folder that someone besides its owner (and
// this user) may write, sticky or not: writing it would hand that someone the
// report (an addition goes into their file, a replacement keeps their mode),
// so it is left alone, as the kernel leaves such files in a shared folder.
bool putThereByAnother(const struct stat& folder, const struct stat& file) {
    if (file.st_uid == ::geteuid()) return false;
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) || (folder.st_uid != file.st_uid && folder.st_uid != ::geteuid());
}
bool putThereByAnother(const QByteArray& name, const struct stat& file) {
    struct stat folder {};
    const QByteArray dir = nativeName(QFileInfo(QFile::decodeName(name)).path());
    return file.st_uid != ::geteuid() && ::stat(dir.constData(), &folder) == 0 && putThereByAnother(folder, file);
}
PcFileError fileOfAnotherUser(const QString& path) {
    return {75, QStringLiteral("%1 is a file of another user in a shared folder, not written").arg(path)};
}

// Only plain files are written: opening anything else may block (a pipe) or
// reach a device, and replacing it would put a file in its place.
PcFileError notPlainFile(const QString& path, mode_t mode) {
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a pipe (FIFO)"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "no plain file";
    return {75, QStringLiteral("%1 is %2, not a plain file").arg(path, QString::fromLatin1(what))};
}

// The checks that do not depend on the folder: what stands at the name may be written as asked.
// `path`: the real target; `shown`: the name the caller gave, for messages.
Existing checkTarget(const QString& path, const QString& shown, const SafeOutputFile::Options& options) {
    if (path.isEmpty()) throw vbError(75);
    const QByteArray name = nativeName(path);
    const Existing e = lookAt(name);
    if (!e.exists) return e;
    if (options.newOnly && !options.nextFreeName) throw vbError(58);
    // A free name that anything took is passed over, whatever it is.
    if (options.mode == SafeOutputFile::Mode::Replace && options.nextFreeName) return e;
    // A link left here is one that names nothing: the file is made where it points.
    if (e.isLink()) return e;
    if (!S_ISREG(e.st.st_mode)) throw notPlainFile(shown, e.st.st_mode);
    if (putThereByAnother(name, e.st)) throw fileOfAnotherUser(shown);
    // A file the user may not write is not replaced either.
    if (::access(name.constData(), W_OK) != 0) throw PcFileErrorFromErrno(errno, true);
    return e;
}

bool appendsInPlace(const Existing& e, const SafeOutputFile::Options& options) {
    return options.mode == SafeOutputFile::Mode::Add && e.exists && !e.isLink();
}

void checkFolder(const QString& path) {
    const QByteArray dir = nativeName(QFileInfo(path).path());
    struct stat st {};
    if (::stat(dir.constData(), &st) != 0) throw PcFileErrorFromErrno(errno, true);
    if (!S_ISDIR(st.st_mode)) throw vbError(76);
    if (::access(dir.constData(), W_OK | X_OK) != 0) throw PcFileErrorFromErrno(errno, true);
}

QByteArray folderOf(const QString& path) {
    const QString folder = QFileInfo(path).path();
    return nativeName(folder.isEmpty() ? QStringLiteral(".") : folder);
}

// Opens a name that holds no link (a real target's, as resolved at open):
// a link put on its way since, a folder swapped for one by a user who may
// write its parent, is not followed (ELOOP). Where the system has no
// openat2, as open() with O_NOFOLLOW.
int openNoLinks(const QByteArray& name, int flags, mode_t mode) {
#ifdef SYS_openat2
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, name.constData(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
#endif
    return ::open(name.constData(), flags, mode);
}

// Whether `name` in the folder open at `dirFd` is still the file open at
// `fd`: in a folder that others may write, what stands at the name of our
// file beside may have been swapped.
bool holdsName(int dirFd, int fd, const QByteArray& name) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(opened, named);
}

// A folder, opened once for every name made, checked and removed in it: a
// folder renamed or swapped for a link later is still the one found.
int openFolder(const QByteArray& folder) {
    const int fd = openNoLinks(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw PcFileErrorFromErrno(errno == ELOOP ? ENOENT : errno, true);
    return fd;
}

std::optional<struct stat> statOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return st;
}

// Whether the folder's name still leads to the folder open at `dirFd`.
bool folderInPlace(int dirFd, const QByteArray& folder) {
    const int fd = openNoLinks(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat named {
    }, opened{};
    const bool same = ::fstat(fd, &named) == 0 && ::fstat(dirFd, &opened) == 0 && sameFile(named, opened);
    ::close(fd);
    return same;
}

namespace {
// What is left to walk of a name: names of folders and files, and after the
// names a link gave, a check of what the link named.
struct Step {
    QByteArray name;
    QByteArray link;  // not empty: the check of the link of this path
    bool fileLink = false;
};
}  // namespace

// The real file a name leads to: every link on the way, folders' too, is
// followed only where it and what it names belong to the user who runs the
// program (a folder's link or folder may be the system's, root's, too);
// `followLast`: whether a link at the last name is followed or is the target
// itself. No link is left in the result, but one at the last name not
// followed; a name that is not there ends it (the rest as written).
QString realTarget(const QString& path, bool followLast) {
    if (path.isEmpty()) return path;
    const QByteArray given = nativeName(path);
    const uid_t me = ::geteuid();
    const auto trusted = [me](uid_t owner, bool file) { return owner == me || (!file && owner == 0); };
    QByteArray done = given.startsWith('/') ? QByteArray() : nativeName(QDir::currentPath());
    if (done == "/") done.clear();
    std::vector<Step> todo;  // the next step last
    int names = 0;           // names in `todo`
    const auto walk = [&](const QByteArray& text) {
        const QList<QByteArray> parts = text.split('/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            if (it->isEmpty() || *it == ".") continue;
            todo.push_back({*it, {}, false});
            ++names;
        }
    };
    walk(given);
    for (int links = 0; !todo.empty();) {
        const Step step = todo.back();
        todo.pop_back();
        if (!step.link.isEmpty()) {
            struct stat named {};
            if (::lstat(done.isEmpty() ? "/" : done.constData(), &named) == 0 && !trusted(named.st_uid, step.fileLink))
                throw step.fileLink ? linkOfAnotherUser(path) : folderLinkOfAnotherUser(QFile::decodeName(step.link));
            continue;
        }
        --names;
        if (step.name == "..") {
            done.truncate(std::max<qsizetype>(0, done.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = done + '/' + step.name;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) throw PcFileErrorFromErrno(errno, true);
            // Not there: made, or refused, as the rest of the name says.
            QByteArray rest = next;
            for (auto it = todo.rbegin(); it != todo.rend(); ++it)
                if (it->link.isEmpty()) rest += '/' + it->name;
            return QFile::decodeName(rest);
        }
        const bool last = names == 0;
        if (!S_ISLNK(st.st_mode) || (last && !followLast)) {
            done = next;
            continue;
        }
        if (!trusted(st.st_uid, last))
            throw last ? linkOfAnotherUser(path) : folderLinkOfAnotherUser(QFile::decodeName(next));
        if (++links > kMaxLinks) throw PcFileErrorFromErrno(ELOOP, true);
        QByteArray to(st.st_size > 0 ? st.st_size + 1 : PATH_MAX, '\0');
        const ssize_t n = ::readlink(next.constData(), to.data(), size_t(to.size()));
        if (n < 0 || n >= to.size()) throw PcFileErrorFromErrno(n < 0 ? errno : ENAMETOOLONG, true);
        to.truncate(n);
        todo.push_back({{}, next, last});
        if (to.startsWith('/')) done.clear();
        walk(to);
    }
    return done.isEmpty() ? QStringLiteral("/") : QFile::decodeName(done);
}
}  // namespace SafeOutput

using namespace SafeOutput;

QString SafeOutputFile::followLinks(const QString& path) { return realTarget(path, true); }

void SafeOutputFile::check(const QString& path, const Options& options) {
    const QString target = realTarget(path, followsLinks(options));
    const Existing e = checkTarget(target, path, options);
    if (!appendsInPlace(e, options)) checkFolder(target);
}

void SafeOutputFile::checkPlainFile(const QString& path) {
    struct stat st {};
    if (::stat(nativeName(followLinks(path)).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw notPlainFile(path, st.st_mode);
}

void SafeOutputFile::openFolderOf(const QString& target) {
    const QByteArray folder = folderOf(target);
    if (dirFd_ >= 0 && folder == folder_) return;
    closeFolder();
    dirFd_ = openFolder(folder);
    folder_ = folder;
}

void SafeOutputFile::closeFolder() noexcept {
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    folder_.clear();
}

void SafeOutputFile::takeNextFreeName() {
    passedOver_.insert(QFileInfo(given_).absoluteFilePath());
    given_ = options_.nextFreeName(passedOver_);
    path_ = realTarget(given_, false);
    openFolderOf(path_);
}

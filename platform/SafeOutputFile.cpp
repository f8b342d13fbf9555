#include "SafeOutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {
// The file beside the target: a short hidden name of its own, so that a
// target whose name is as long as the system allows still has one. Its
// writer locks it before writing anything and holds the lock until it has
// taken the target's name or is gone: one that nobody holds is what a killed
// run left.
constexpr char kTempPrefix[] = ".swdl-";
constexpr char kTempSuffix[] = ".tmp";
constexpr char kTempAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempRandom = 12;
constexpr int kTempTries = 64;  // names drawn at random: a clash is rare, a run of them a broken system
// A run tidies a folder again after this long (what it wrote meanwhile may have been left by then).
constexpr time_t kRetidySeconds = 10 * 60;

// The lock of a name: a hidden file beside it, named after the name (so that
// every run finds the same one) and short (so that the longest names have
// room). Its holder removes it at the end; while it adds to a file it holds
// the file's old length, for the next run to cut back to when it was killed.
constexpr char kLockPrefix[] = ".swlk-";
constexpr char kLockSuffix[] = ".lock";
constexpr size_t kLockHash = 16;
constexpr char kLockHex[] = "0123456789abcdef";
constexpr char kAddRecord[] = "add ";
constexpr qint64 kLockPollMs = 100;
// Links followed for one name at most, as the system's own limit.
constexpr int kMaxLinks = 40;

PcFileError vbError(int number) {
    switch (number) {
        case 52: return {52, QStringLiteral("Bad file name or number")};
        case 53: return {53, QStringLiteral("File not found")};
        case 57: return {57, QStringLiteral("Device I/O error")};
        case 58: return {58, QStringLiteral("File already exists")};
        case 61: return {61, QStringLiteral("Disk full")};
        case 67: return {67, QStringLiteral("Too many files")};
        case 70: return {70, QStringLiteral("Permission denied")};
        case 76: return {76, QStringLiteral("Path not found")};
        default: return {75, QStringLiteral("Path/File access error")};
    }
}

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

// The mode a new file gets from open(..., 0666): what the user's umask lets through.
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return static_cast<mode_t>(0666 & ~mask);
        }
    }
    return 0644;
}

// Gives `from` the name `to` in the folder open at `dirFd` unless `to` exists (a link included).
int renameNoReplace(int dirFd, const QByteArray& from, const QByteArray& to) {
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a second name fails the same way on a taken one.
    if (::linkat(dirFd, from.constData(), dirFd, to.constData(), 0) != 0) return -1;
    ::unlinkat(dirFd, from.constData(), 0);
    return 0;
}

// What stands at the target's name: nothing, or its lstat.
struct Existing {
    bool exists = false;
    struct stat st {};
    bool isLink() const { return exists && S_ISLNK(st.st_mode); }
};

Existing lookAt(const QByteArray& name) {
    Existing e;
    if (::lstat(name.constData(), &e.st) == 0) {
        e.exists = true;
        return e;
    }
    if (errno != ENOENT) throw PcFileErrorFromErrno(errno, true);
    return e;
}

// A link that names a file of another user (or that another user planted)
// is not followed: as the kernel's protected links in a shared folder, but
// wherever it stands, so that nobody makes a run write their choice of file.
PcFileError linkOfAnotherUser(const QString& path) {
    return {75, QStringLiteral("%1 is a link to a file of another user, not written").arg(path)};
}
PcFileError folderLinkOfAnotherUser(const QString& path) {
    return {75, QStringLiteral("%1 is a link to a folder of another user, not written").arg(path)};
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

QByteArray newTempName() {
    QByteArray name(kTempPrefix);
    for (size_t i = 0; i < kTempRandom; ++i)
        name += kTempAlphabet[QRandomGenerator::system()->bounded(int(sizeof kTempAlphabet - 1))];
    return name + kTempSuffix;
}

bool isTempName(const char* name) {
    const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    const std::string_view n(name);
    if (n.size() != prefix + kTempRandom + suffix || !n.starts_with(kTempPrefix) || !n.ends_with(kTempSuffix))
        return false;
    return n.substr(prefix, kTempRandom).find_first_not_of(kTempAlphabet) == std::string_view::npos;
}

// A lock on the whole file, per open file: a second open of the same file
// (this process's or another's) cannot take it while the writer holds it.
bool lockWhole(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

QByteArray lockNameFor(const QByteArray& fileName) {
    const QByteArray hash = QCryptographicHash::hash(fileName, QCryptographicHash::Sha256);
    QByteArray name(kLockPrefix);
    for (size_t i = 0; i < kLockHash / 2; ++i) {
        const auto b = static_cast<unsigned char>(hash[static_cast<qsizetype>(i)]);
        name += kLockHex[b >> 4];
        name += kLockHex[b & 15];
    }
    return name + kLockSuffix;
}

bool isLockName(const char* name) {
    const size_t prefix = sizeof kLockPrefix - 1, suffix = sizeof kLockSuffix - 1;
    const std::string_view n(name);
    if (n.size() != prefix + kLockHash + suffix || !n.starts_with(kLockPrefix) || !n.ends_with(kLockSuffix))
        return false;
    return n.substr(prefix, kLockHash).find_first_not_of(kLockHex) == std::string_view::npos;
}

// Opens a name that holds no link (a real target's, as resolved at open):
// a link put on its way since, a folder swapped for one by a user who may
// write its parent, is not followed (ELOOP). Where the system has no
// openat2, as open() with O_NOFOLLOW.
int openNoLinks(const QByteArray& name, int flags, mode_t mode = 0) {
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

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

// The record of an addition in progress: the file's identity, the length to
// cut it back to, the lengths it may have while the block being written goes
// in and the first bytes of the addition, then its name in the folder.
constexpr size_t kAddHead = 16;
std::string addRecord(const SafeOutputFile::AddRecord& r, const QByteArray& fileName) {
    const QByteArray head = QByteArray::fromStdString(r.head).toHex();
    return kAddRecord + std::to_string(r.dev) + ' ' + std::to_string(r.ino) + ' ' + std::to_string(r.original) + ' ' +
           std::to_string(r.low) + ' ' + std::to_string(r.high) + ' ' + (head.isEmpty() ? "-" : head.toStdString()) +
           '\n' + fileName.toStdString();
}

// Whether the file still ends with what the killed run was adding: its
// length is one the run could have left, and its bytes where the addition
// began are the addition's. A file the user rewrote meanwhile, even in place,
// is the user's.
bool holdsTheAddition(int fd, const struct stat& st, long long original, long long low, long long high,
                      const std::string& headHex) {
    if (st.st_size <= original || st.st_size < low || st.st_size > high) return false;
    const QByteArray head = QByteArray::fromHex(QByteArray::fromStdString(headHex));
    if (head.isEmpty()) return false;
    const auto n = static_cast<size_t>(std::min<long long>(head.size(), st.st_size - original));
    std::string there(n, '\0');
    return ::pread(fd, there.data(), n, static_cast<off_t>(original)) == static_cast<ssize_t>(n) &&
           there == head.left(static_cast<qsizetype>(n)).toStdString();
}

// A killed run's addition is cut back to the length the file had before it,
// as long as the name still holds that same file as that run left it.
// `fullPaths`: the records of the user's own folder, which name the file by
// its full path; any other record names a file beside it.
void restoreAddition(int dirFd, int lockFd, bool fullPaths) {
    // A record names its file by up to a whole path, after a line of numbers.
    char buf[PATH_MAX + 256];
    const ssize_t n = ::pread(lockFd, buf, sizeof buf, 0);
    if (n <= 0) return;
    const std::string_view text(buf, static_cast<size_t>(n));
    const size_t eol = text.find('\n');
    if (!text.starts_with(kAddRecord) || eol == std::string_view::npos || eol + 1 >= text.size()) return;
    unsigned long long dev = 0, ino = 0;
    long long length = -1, low = -1, high = -1;
    char headHex[2 * kAddHead + 2] = {};
    const std::string line(text.substr(0, eol));
    if (std::sscanf(line.c_str(), "add %llu %llu %lld %lld %lld %33s", &dev, &ino, &length, &low, &high, headHex) !=
            6 ||
        length < 0)
        return;
    const std::string name(text.substr(eol + 1));
    if (fullPaths ? !name.starts_with('/') : name.find('/') != std::string::npos) return;
    const int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino &&
        holdsTheAddition(fd, st, length, low, high, headHex))
        (void)::ftruncate(fd, static_cast<off_t>(length));
    ::close(fd);
}

enum class Taken { Yes, Held, NoLockHere };

// Takes the lock of `fileName` in the folder open at `dirFd` without
// waiting. A lock file that a killed run left is taken over (its addition cut
// back first).
Taken lockName(int dirFd, const QByteArray& fileName, SafeOutputFile::NameLock& out, bool fullPaths = false) {
    const QByteArray lockFile = lockNameFor(fileName);
    for (int tries = 0; tries < 8; ++tries) {
        const int fd =
            ::openat(dirFd, lockFile.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            struct stat there {};
            // Another user's lock, or something planted at its name: held.
            if (::fstatat(dirFd, lockFile.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) return Taken::Held;
            // A folder that takes no new file (a file added to in a folder the user may not write).
            return Taken::NoLockHere;
        }
        struct stat opened {};
        // Only a lock file of this user's own, and no second name of some
        // other file: what it records is acted on, and it is emptied.
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
            opened.st_nlink != 1) {
            ::close(fd);
            return Taken::Held;
        }
        if (!lockWhole(fd, F_WRLCK)) {
            ::close(fd);
            return Taken::Held;
        }
        // The lock counts only while the name still holds this file: its last
        // holder removes it before letting go.
        if (holdsName(dirFd, fd, lockFile)) {
            restoreAddition(dirFd, fd, fullPaths);
            (void)::ftruncate(fd, 0);
            out.fd = fd;
            out.dirFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
            out.name = lockFile;
            return Taken::Yes;
        }
        ::close(fd);
    }
    return Taken::Held;
}

// Removes the lock file through the folder it was made in (wherever that
// folder is by now), only while the name still holds it.
void unlockName(SafeOutputFile::NameLock& lock) noexcept {
    if (lock.fd < 0) return;
    if (lock.dirFd >= 0 && holdsName(lock.dirFd, lock.fd, lock.name)) ::unlinkat(lock.dirFd, lock.name.constData(), 0);
    ::close(lock.fd);
    if (lock.dirFd >= 0) ::close(lock.dirFd);
    lock.fd = lock.dirFd = -1;
    lock.name.clear();
}

// Tidies what killed runs left in this folder, before anything is written
// there: an addition cut short is cut back to where it began, and lock files
// and files beside targets that no living writer holds go (a writer holds
// both from before it writes until it is done, and a killed one holds
// nothing). Only plain files of our own naming, owned by this user, are
// touched; anything else there is left alone.
void tidyFolder(int folder, bool fullPaths) {
    const int dirFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    // Takes what `name` holds when it is a plain file of ours that nobody holds.
    const auto takeOver = [&](const char* name, bool temp) {
        const int fd = ::openat(dirFd, name, (temp ? O_RDONLY : O_RDWR) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            opened.st_nlink == 1 && lockWhole(fd, temp ? F_RDLCK : F_WRLCK) &&
            ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, opened))
            return fd;
        ::close(fd);
        return -1;
    };
    while (const dirent* entry = ::readdir(dir)) {
        const bool temp = isTempName(entry->d_name);
        if (!temp && !isLockName(entry->d_name)) continue;
        const int fd = takeOver(entry->d_name, temp);
        if (fd < 0) continue;
        if (!temp) restoreAddition(dirFd, fd, fullPaths);
        (void)::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A folder is tidied at the first open there of a run, and again once what
// was written meanwhile could have grown stale: reading a folder of thousands
// of reports at every open would make a long queue slower report by report.
bool tidiedLately(std::map<std::string, time_t>& tidied, int dirFd, const QByteArray& folder, time_t now) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0) return false;
    char* real = ::realpath(folder.constData(), nullptr);
    // The same folder, not one made since under its name.
    std::string key = (real ? std::string(real) : folder.toStdString()) + '\n' + std::to_string(st.st_dev) + ':' +
                      std::to_string(st.st_ino);
    ::free(real);
    const auto it = tidied.find(key);
    if (it != tidied.end() && now - it->second < kRetidySeconds && now >= it->second) return true;
    tidied[key] = now;
    return false;
}

QByteArray baseName(const QString& path) { return nativeName(QFileInfo(path).fileName()); }

// Where an addition is recorded when its folder takes no lock file of ours
// (a file the user may write in a folder the user may not): a folder of the
// user's own, tidied at every open, wherever that open writes.
QString additionRecordsFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Tolvane/.additions");
}

QByteArray makeAdditionRecordsFolder() {
    const QString folder = additionRecordsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    const QByteArray native = nativeName(folder);
    struct stat st {};
    // Only a real folder of this user's, closed to others.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return {};
    return native;
}

void pauseFor(const SafeOutputFile::Options& options, qint64 ms) {
    if (options.pause) {
        options.pause(ms);
        return;
    }
    const timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    ::nanosleep(&t, nullptr);
}

PcFileError beingWritten(const QString& path) {
    return {70, QStringLiteral("%1 is being written by another program").arg(path)};
}
}  // namespace

PcFileError PcFileErrorFromErrno(int err, bool creating) {
    switch (err) {
        case ENOENT: return vbError(creating ? 76 : 53);
        case ENOTDIR: return vbError(76);
        case EEXIST: return vbError(58);
        // A read-only file, or a folder the user may not write in.
        case EACCES:
        case EPERM: return vbError(75);
        // A write-protected disk, or a file another program holds.
        case EROFS:
        case ETXTBSY:
        case EBUSY: return vbError(70);
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return vbError(61);
        case EMFILE:
        case ENFILE: return vbError(67);
        case EIO: return vbError(57);
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return vbError(52);
        default: return vbError(75);
    }
}

SafeOutputFile::~SafeOutputFile() { abandon(); }

namespace {
// What is left to walk of a name: names of folders and files, and after the
// names a link gave, a check of what the link named.
struct Step {
    QByteArray name;
    QByteArray link;  // not empty: the check of the link of this path
    bool fileLink = false;
};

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
}  // namespace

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

void SafeOutputFile::open(const QString& path, const Options& options) {
    abandon();
    options_ = options;
    passedOver_.clear();
    partPath_.clear();
    partName_.clear();
    originalSize_ = -1;
    earlierDev_ = 0;
    earlierIno_ = 0;
    buf_.clear();
    // Once: the lock, the file beside it and the record of an addition all go by the real target.
    given_ = path;
    path_ = realTarget(path, followsLinks(options));
    Existing e = checkTarget(path_, given_, options);
    buf_.reserve(kBufferSize);
    openFolderOf(path_);
    try {
        tidyOnce(dirFd_, folder_, false);
        if (const QString records = additionRecordsFolder(); !records.isEmpty()) {
            const int recordsFd = openNoLinks(nativeName(records), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (recordsFd >= 0) {
                tidyOnce(recordsFd, nativeName(records), true);
                ::close(recordsFd);
            }
        }

        if (keepsNameFree()) {
            // A name someone else is writing, or has written meanwhile, is theirs.
            for (;;) {
                if (!e.exists) {
                    const Taken t = lockName(dirFd_, baseName(path_), lock_);
                    if (t == Taken::NoLockHere) break;
                    if (t == Taken::Yes) {
                        e = lookAt(nativeName(path_));
                        if (!e.exists) break;
                        releaseName();
                    }
                }
                takeNextFreeName();
                e = checkTarget(path_, given_, options);
            }
        } else {
            for (qint64 waited = 0; lockName(dirFd_, baseName(path_), lock_) == Taken::Held; waited += kLockPollMs) {
                if (waited >= options.lockWaitMs) throw beingWritten(given_);
                pauseFor(options, kLockPollMs);
            }
        }
        // The name was resolved before the wait: a folder on the way moved or
        // swapped for a link since is not the one this run writes in.
        if (!folderInPlace(dirFd_, folder_)) throw vbError(76);
        // What stands there now: another run may have written it while this one waited.
        e = checkTarget(path_, given_, options);
        existed_ = e.exists;
        const QByteArray name = baseName(path_);

        if (appendsInPlace(e, options)) {
            // Never blocks: a pipe put at the name meanwhile is refused below.
            fd_ = ::openat(dirFd_, name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0) throw PcFileErrorFromErrno(errno == EISDIR || errno == ELOOP ? EACCES : errno, true);
            struct stat st {};
            if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) throw notPlainFile(given_, st.st_mode);
            if (const auto folder = statOf(dirFd_); folder && putThereByAnother(*folder, st))
                throw fileOfAnotherUser(given_);
            recordName_ = name;
            if (lock_.fd < 0) {
                // No lock file in a folder the user may not write: the file itself is locked.
                for (qint64 waited = 0; !lockWhole(fd_, F_WRLCK); waited += kLockPollMs) {
                    if (waited >= options.lockWaitMs) throw beingWritten(given_);
                    pauseFor(options, kLockPollMs);
                }
                // And the addition is recorded in the user's own folder.
                if (const QByteArray records = makeAdditionRecordsFolder(); !records.isEmpty()) {
                    const int recordsFd = openNoLinks(records, O_PATH | O_DIRECTORY | O_CLOEXEC);
                    if (recordsFd >= 0) {
                        recordName_ = nativeName(QFileInfo(path_).absoluteFilePath());
                        for (qint64 waited = 0; lockName(recordsFd, recordName_, lock_, true) == Taken::Held;
                             waited += kLockPollMs) {
                            if (waited >= options.lockWaitMs) {
                                ::close(recordsFd);
                                throw beingWritten(given_);
                            }
                            pauseFor(options, kLockPollMs);
                        }
                        ::close(recordsFd);
                        // Taking the record over may have cut back what a killed run added.
                        if (::fstat(fd_, &st) != 0) throw PcFileErrorFromErrno(errno, true);
                    }
                }
            }
            if (lock_.fd >= 0) {
                // Until the addition is whole, the next run knows where it began.
                record_ = AddRecord{.dev = static_cast<unsigned long long>(st.st_dev),
                                    .ino = static_cast<unsigned long long>(st.st_ino),
                                    .original = st.st_size,
                                    .low = st.st_size,
                                    .high = st.st_size,
                                    .head = {}};
                writeRecord();
            }
            originalSize_ = st.st_size;
            return;
        }

        const bool replaces = e.exists && S_ISREG(e.st.st_mode);
        earlierDev_ = replaces ? e.st.st_dev : 0;
        earlierIno_ = replaces ? e.st.st_ino : 0;
        if (options.ownerOnly)
            keepMode_ = 0600;
        else if (replaces)
            keepMode_ = e.st.st_mode & 07777;
        else
            keepMode_ = newFileMode();
        keepOwner_ = replaces && options.keepOwner ? std::optional(std::pair(e.st.st_uid, e.st.st_gid)) : std::nullopt;
        for (int i = 0; i < kTempTries; ++i) {
            const QByteArray part = newTempName();
            // Only this run's own new file: a name already there, or a link planted at it, is passed over.
            const int fd =
                ::openat(dirFd_, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno != EEXIST) throw PcFileErrorFromErrno(errno, true);
                continue;
            }
            // Held before anything is written, until it has the target's name or is gone. Another
            // run's tidy that took it in the moment before removes it: this one draws another name.
            const bool held = lockWhole(fd, F_WRLCK) || (errno != EAGAIN && errno != EACCES);
            if (held && holdsName(dirFd_, fd, part)) {
                fd_ = fd;
                partName_ = part;
                partPath_ = QFile::decodeName(folder_ + '/' + part);
                return;
            }
            ::close(fd);
        }
        throw vbError(58);
    } catch (const PcFileError&) {
        closeFd();
        releaseName();
        closeFolder();
        throw;
    }
}

int SafeOutputFile::openEarlier() const {
    if (!writesBeside() || earlierIno_ == 0) return -1;
    // The name in the folder found at open, and only the file found there then (no file linked there since).
    const int fd = ::openat(dirFd_, baseName(path_).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw PcFileErrorFromErrno(errno == ELOOP ? EACCES : errno, false);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == earlierDev_ && st.st_ino == earlierIno_) return fd;
    ::close(fd);
    throw vbError(75);
}

void SafeOutputFile::write(std::string_view bytes) {
    if (fd_ < 0) throw vbError(52);
    if (buf_.size() + bytes.size() > kBufferSize) flush();
    buf_.append(bytes);
    if (buf_.size() >= kBufferSize) flush();
}

void SafeOutputFile::writeLineFlushing(std::string_view bytes) {
    if (fd_ < 0) throw vbError(52);
    if (buf_.size() + bytes.size() + 2 > kBufferSize) flush();
    buf_.append(bytes);
    buf_.append("\r\n", 2);
    if (buf_.size() >= kBufferSize) flush();
}

void SafeOutputFile::writeRecord() {
    const std::string record = addRecord(record_, recordName_);
    if (::pwrite(lock_.fd, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size()))
        throw PcFileErrorFromErrno(errno, true);
}

void SafeOutputFile::flush() {
    if (fd_ < 0) return;
    if (!writesBeside() && lock_.fd >= 0 && originalSize_ >= 0 && !buf_.empty()) {
        // The lengths this block may leave, before it goes in.
        if (record_.head.empty()) record_.head = buf_.substr(0, kAddHead);
        record_.low = record_.high;
        record_.high += static_cast<long long>(buf_.size());
        try {
            writeRecord();
        } catch (const PcFileError&) {
            buf_.clear();
            throw;
        }
    }
    size_t done = 0;
    while (done < buf_.size()) {
        const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            buf_.clear();
            throw PcFileErrorFromErrno(err, true);
        }
        done += static_cast<size_t>(n);
    }
    buf_.clear();
}

void SafeOutputFile::commit() {
    if (fd_ < 0) throw vbError(52);
    try {
        flush();
        if (writesBeside()) {
            // The replaced file's owner, where we may give it (root may; a user only the group).
            if (keepOwner_ && ::fchown(fd_, keepOwner_->first, keepOwner_->second) != 0)
                (void)::fchown(fd_, uid_t(-1), keepOwner_->second);
            if (::fchmod(fd_, keepMode_) != 0) throw PcFileErrorFromErrno(errno, true);
            // The earlier file goes only once the new one is safely on the disk.
            if (existed_ && ::fsync(fd_) != 0) throw PcFileErrorFromErrno(errno, true);
        }
    } catch (const PcFileError&) {
        abandon();
        throw;
    }
    // The addition is whole: from here no run may cut it back, even when this one is killed before its lock goes.
    if (!writesBeside() && lock_.fd >= 0) (void)::ftruncate(lock_.fd, 0);
    const int fd = std::exchange(fd_, -1);
    const QByteArray part = std::exchange(partName_, QByteArray());
    partPath_.clear();
    // The file beside stays held until it has the target's name: a tidy never takes it.
    const int holding = part.isEmpty() ? -1 : ::dup(fd);
    int err = 0;
    // Another program may have put something else at its name: that is
    // never put in the target's place, nor removed.
    const bool swapped = holding >= 0 && !holdsName(dirFd_, holding, part);
    if (::close(fd) != 0 && errno != EINTR) {
        err = errno;
    } else if (swapped) {
        err = ENOENT;
    } else if (!part.isEmpty() && !folderInPlace(dirFd_, folder_)) {
        // The folder was moved, or swapped for a link: the report does not go where its name no longer leads.
        err = ENOENT;
    } else if (!part.isEmpty()) {
        for (;;) {
            const bool mustBeFree = options_.newOnly || keepsNameFree();
            const QByteArray target = baseName(path_);
            if ((mustBeFree ? renameNoReplace(dirFd_, part, target)
                            : ::renameat(dirFd_, part.constData(), dirFd_, target.constData())) == 0)
                break;
            err = errno;
            if (err != EEXIST || !keepsNameFree()) break;
            // Another program made a file of this name meanwhile: it keeps it, and this one takes the next free name.
            err = 0;
            try {
                do {
                    releaseName();
                    takeNextFreeName();
                } while (lockName(dirFd_, baseName(path_), lock_) == Taken::Held);
            } catch (const PcFileError&) {
                err = EACCES;
                break;
            }
        }
    }
    if (err != 0 && !part.isEmpty() && !swapped && holding >= 0 && holdsName(dirFd_, holding, part))
        ::unlinkat(dirFd_, part.constData(), 0);
    if (holding >= 0) ::close(holding);
    releaseName();
    closeFolder();
    if (err == 0) return;
    throw PcFileErrorFromErrno(err, true);
}

void SafeOutputFile::removePart(int fd) noexcept {
    if (!partName_.isEmpty() && holdsName(dirFd_, fd, partName_)) ::unlinkat(dirFd_, partName_.constData(), 0);
}

void SafeOutputFile::abandon() noexcept {
    if (fd_ < 0) {
        releaseName();
        closeFolder();
        return;
    }
    if (!writesBeside()) {
        buf_.clear();
        if (originalSize_ >= 0) (void)::ftruncate(fd_, originalSize_);
        closeFd();
        releaseName();
        closeFolder();
        return;
    }
    if (existed_) {
        buf_.clear();
        removePart(fd_);
        closeFd();
        releaseName();
        closeFolder();
        return;
    }
    // No earlier file: what arrived is kept under the target's name.
    try {
        flush();
    } catch (...) {
    }
    // Nothing arrived (a disk full from the start, a host that failed at once):
    // an empty file would only pass for a report.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size == 0) {
        removePart(fd_);
        closeFd();
        releaseName();
        closeFolder();
        return;
    }
    (void)::fchmod(fd_, keepMode_);
    // A name taken meanwhile is left alone; the part file then stays beside it.
    if (holdsName(dirFd_, fd_, partName_)) (void)renameNoReplace(dirFd_, partName_, baseName(path_));
    closeFd();
    releaseName();
    closeFolder();
}

void SafeOutputFile::discard() noexcept {
    if (fd_ < 0 || !writesBeside()) {
        abandon();
        return;
    }
    removePart(fd_);
    closeFd();
    releaseName();
    closeFolder();
}

void SafeOutputFile::closeFd() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buf_.clear();
    partName_.clear();
    partPath_.clear();
}

void SafeOutputFile::releaseName() noexcept { unlockName(lock_); }

void SafeOutputFile::tidyOnce(int dirFd, const QByteArray& folder, bool fullPaths) const {
    Folders* run = options_.folders;
    const time_t now = run && run->now ? run->now() : ::time(nullptr);
    if (!run || !tidiedLately(run->tidied_, dirFd, folder, now)) tidyFolder(dirFd, fullPaths);
}

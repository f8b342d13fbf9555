#include "RunFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr char kPrefix[] = "run-";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandom = 6;
constexpr int kTries = 64;
// How deep a killed run's folder is emptied: its attachments' folders are one level down.
constexpr int kDepth = 8;
// Another run holds the shared folder's lock only while it makes or tidies:
// a lock still held after this long is a run stopped in between, and is not
// waited for any more (the run's own folder is still made, without a tidy).
constexpr int kSharedLockWaitMs = 3000;

bool isRunName(std::string_view n) {
    const size_t prefix = sizeof kPrefix - 1;
    return n.size() == prefix + kRandom && n.starts_with(kPrefix) &&
           n.substr(prefix).find_first_not_of(kAlphabet) == std::string_view::npos;
}

int openFolderAt(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool lockFor(int fd, int waitMs) {
    for (int waited = 0;; ++waited) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK || waited >= waitMs) return false;
        const timespec ms{0, 1000000L};
        ::nanosleep(&ms, nullptr);
    }
}

std::vector<std::string> namesIn(int fd) {
    std::vector<std::string> names;
    const int own = ::dup(fd);
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0) ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n(e->d_name);
        if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(dir);
    return names;
}

// Empties a folder of a killed run: what it holds goes, links as links (never
// followed), folders with what they hold.
void removeContents(int fd, int depth) {
    for (const std::string& name : namesIn(fd)) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth <= 0) continue;
            const int sub = openFolderAt(fd, name.c_str());
            if (sub < 0) continue;
            removeContents(sub, depth - 1);
            ::close(sub);
            (void)::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            (void)::unlinkat(fd, name.c_str(), 0);
        }
    }
}

// The folders of runs that ended without removing theirs (killed): folders
// of the user's, of a run's name, that no living run holds.
void removeLeftFolders(int shared) {
    for (const std::string& name : namesIn(shared)) {
        if (!isRunName(name)) continue;
        const int fd = openFolderAt(shared, name.c_str());
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeContents(fd, kDepth);
            (void)::unlinkat(shared, name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
}

std::string newName() {
    std::string name(kPrefix);
    for (size_t i = 0; i < kRandom; ++i)
        name += kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))];
    return name;
}
}  // namespace

bool IsRunFolderName(const QString& name) { return isRunName(QFile::encodeName(name).toStdString()); }

std::unique_ptr<RunFolder> RunFolder::make(const QString& shared) {
    const QByteArray native = QFile::encodeName(shared);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int sfd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sfd < 0) {
            // Another run removed it when it was empty a moment ago: it is made again.
            if (errno == ENOENT && (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)) continue;
            return nullptr;
        }
        struct stat st {};
        // The user's alone: nobody else may put files in it or rename them there.
        if (::fstat(sfd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            (st.st_mode & (S_IWGRP | S_IWOTH))) {
            ::close(sfd);
            errno = EACCES;
            return nullptr;
        }
        const bool locked = lockFor(sfd, kSharedLockWaitMs);
        // Removed between the open and the lock by a run that found it empty.
        if (::fstat(sfd, &st) != 0 || st.st_nlink == 0) {
            ::close(sfd);
            continue;
        }
        if (locked) removeLeftFolders(sfd);
        int err = EEXIST;
        for (int i = 0; i < kTries && err == EEXIST; ++i) {
            const std::string name = newName();
            if (::mkdirat(sfd, name.c_str(), 0700) != 0) {
                err = errno;
                continue;
            }
            const int fd = openFolderAt(sfd, name.c_str());
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                ::close(sfd);  // lets go of the shared folder's lock
                return std::unique_ptr<RunFolder>(
                    new RunFolder(shared, shared + QLatin1Char('/') + QString::fromLatin1(name.c_str()), fd));
            }
            err = errno;
            if (fd >= 0) ::close(fd);
            (void)::unlinkat(sfd, name.c_str(), AT_REMOVEDIR);
        }
        ::close(sfd);
        errno = err;
        return nullptr;
    }
    errno = ENOENT;
    return nullptr;
}

RunFolder::~RunFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool RunFolder::removeIfEmpty() {
    if (fd_ < 0) return true;
    const QByteArray native = QFile::encodeName(shared_);
    const QByteArray name = QFile::encodeName(path_.mid(shared_.size() + 1));
    bool gone = false;
    const int sfd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sfd >= 0) {
        lockFor(sfd, kSharedLockWaitMs);
        struct stat mine {
        }, named{}, folder{}, there{};
        // Only the folder this run holds, wherever the shared folder's name leads now.
        if (::fstatat(sfd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            gone = errno == ENOENT;
        else if (::fstat(fd_, &mine) == 0 && sameFile(mine, named))
            gone = ::unlinkat(sfd, name.constData(), AT_REMOVEDIR) == 0;
        // The shared folder goes when it holds nothing more: no other run's folder, nothing of the user's.
        if (gone && ::fstat(sfd, &folder) == 0 && ::lstat(native.constData(), &there) == 0 && sameFile(folder, there))
            (void)::rmdir(native.constData());
        ::close(sfd);
    }
    ::close(fd_);
    fd_ = -1;
    return gone;
}

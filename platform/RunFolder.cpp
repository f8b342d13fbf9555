#include "RunFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIdentity.h"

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
                return std::unique_ptr<RunFolder>(new RunFolder(
                    shared, shared + QLatin1Char('/') + QString::fromLatin1(name.c_str()), fd, st.st_dev, st.st_ino));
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

namespace {
// The name under which `parent` holds the folder `st` (`known` first); empty when it holds it under none.
std::string nameOf(int parent, const struct stat& st, const std::string& known) {
    struct stat there {};
    if (!known.empty() && ::fstatat(parent, known.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, there))
        return known;
    for (const std::string& name : namesIn(parent))
        if (::fstatat(parent, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode) &&
            sameFile(st, there))
            return name;
    return {};
}

// Removes the empty folder `fd` from the folder that holds it now, wherever
// it was moved or renamed meanwhile; the folder that held it, opened, or -1.
// `gone`: it is no longer there (removed now or before).
int removeWhereItStands(int fd, const std::string& known, bool& gone) {
    gone = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    if (st.st_nlink == 0) {
        gone = true;
        return -1;
    }
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return -1;
    const std::string name = nameOf(parent, st, known);
    gone = !name.empty() && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
    return parent;
}
}  // namespace

bool RunFolder::removeIfEmpty() {
    if (fd_ < 0) return true;
    const std::string name = QFile::encodeName(path_.mid(shared_.size() + 1)).toStdString();
    const std::string sharedName = QFile::encodeName(QFileInfo(shared_).fileName()).toStdString();
    const auto isShared = [this](int fd) {
        struct stat st {};
        return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == sharedDev_ && st.st_ino == sharedIno_;
    };
    // The folders as they are found from the run's own, not by their names: a
    // folder renamed or moved while the run worked keeps nothing of it.
    int sfd = ::openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool gone = false;
    if (sfd >= 0) lockFor(sfd, kSharedLockWaitMs);
    const int held = removeWhereItStands(fd_, name, gone);
    if (held >= 0) ::close(held);
    // The run's folder was moved out of the shared one: that one is still found at its name.
    if (gone && !isShared(sfd)) {
        if (sfd >= 0) ::close(sfd);
        sfd = ::open(QFile::encodeName(shared_).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (isShared(sfd)) lockFor(sfd, kSharedLockWaitMs);
    }
    // The shared folder goes when it holds nothing more: no other run's folder, nothing of the user's.
    if (gone && isShared(sfd)) {
        bool sharedGone = false;
        const int above = removeWhereItStands(sfd, sharedName, sharedGone);
        if (above >= 0) ::close(above);
    }
    if (sfd >= 0) ::close(sfd);
    ::close(fd_);
    fd_ = -1;
    return gone;
}

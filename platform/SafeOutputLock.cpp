// The lock of a name: one writer at a time for each file.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <QCryptographicHash>

#include "platform/SafeOutputFile.h"
#include "platform/SafeOutputParts.h"

namespace {
// The lock of a name: a hidden file beside it, named after the name (so that
// every run finds the same one) and short (so that the longest names have
// room). Its holder removes it at the end; while it adds to a file it holds
// the file's old length, for the next run to cut back to when it was killed.
constexpr char kLockPrefix[] = ".swlk-";
constexpr char kLockSuffix[] = ".lock";
constexpr size_t kLockHash = 16;
constexpr char kLockHex[] = "0123456789abcdef";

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
}  // namespace

namespace SafeOutput {
// A lock on the whole file, per open file: a second open of the same file
// (this process's or another's) cannot take it while the writer holds it.
bool lockWhole(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

bool isLockName(const char* name) {
    const size_t prefix = sizeof kLockPrefix - 1, suffix = sizeof kLockSuffix - 1;
    const std::string_view n(name);
    if (n.size() != prefix + kLockHash + suffix || !n.starts_with(kLockPrefix) || !n.ends_with(kLockSuffix))
        return false;
    return n.substr(prefix, kLockHash).find_first_not_of(kLockHex) == std::string_view::npos;
}

// Takes the lock of `fileName` in the folder open at `dirFd` without
// waiting. A lock file that a killed run left is taken over (its addition cut
// back first).
Taken lockName(int dirFd, const QByteArray& fileName, SafeOutputFile::NameLock& out, bool fullPaths) {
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
}  // namespace SafeOutput

using namespace SafeOutput;

void SafeOutputFile::releaseName() noexcept { unlockName(lock_); }

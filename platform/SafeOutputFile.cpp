#include "SafeOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/SafeOutputParts.h"

// The jobs of a SafeOutputFile are each in a file of their own: finding the
// target (SafeOutputTarget.cpp), the lock (SafeOutputLock.cpp), replacing
// (SafeOutputReplace.cpp), adding (SafeOutputAdd.cpp) and tidying
// (SafeOutputTidy.cpp). Here: opening, writing and ending.

namespace SafeOutput {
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
}  // namespace SafeOutput

using namespace SafeOutput;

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
        tidyFolders();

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
        if (appendsInPlace(e, options)) {
            openAddition();
            return;
        }
        openReplacement(e.exists && S_ISREG(e.st.st_mode) ? &e.st : nullptr);
    } catch (const PcFileError&) {
        closeFd();
        releaseName();
        closeFolder();
        throw;
    }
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
        err = takeTargetsName(part);
    }
    if (err != 0 && !part.isEmpty() && !swapped && holding >= 0 && holdsName(dirFd_, holding, part))
        ::unlinkat(dirFd_, part.constData(), 0);
    if (holding >= 0) ::close(holding);
    releaseName();
    closeFolder();
    if (err == 0) return;
    throw PcFileErrorFromErrno(err, true);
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

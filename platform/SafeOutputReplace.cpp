// Replacing: the report is written to a new file beside the target, which
// takes the target's name only when it is whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/SafeOutputFile.h"
#include "platform/SafeOutputParts.h"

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

QByteArray newTempName() {
    QByteArray name(kTempPrefix);
    for (size_t i = 0; i < kTempRandom; ++i)
        name += kTempAlphabet[QRandomGenerator::system()->bounded(int(sizeof kTempAlphabet - 1))];
    return name + kTempSuffix;
}
}  // namespace

namespace SafeOutput {
// Gives `from` the name `to` in the folder open at `dirFd` unless `to` exists (a link included).
int renameNoReplace(int dirFd, const QByteArray& from, const QByteArray& to) {
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a second name fails the same way on a taken one.
    if (::linkat(dirFd, from.constData(), dirFd, to.constData(), 0) != 0) return -1;
    ::unlinkat(dirFd, from.constData(), 0);
    return 0;
}

bool isTempName(const char* name) {
    const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    const std::string_view n(name);
    if (n.size() != prefix + kTempRandom + suffix || !n.starts_with(kTempPrefix) || !n.ends_with(kTempSuffix))
        return false;
    return n.substr(prefix, kTempRandom).find_first_not_of(kTempAlphabet) == std::string_view::npos;
}
}  // namespace SafeOutput

using namespace SafeOutput;

void SafeOutputFile::openReplacement(const struct stat* earlier) {
    const bool replaces = earlier != nullptr;
    earlierDev_ = replaces ? earlier->st_dev : 0;
    earlierIno_ = replaces ? earlier->st_ino : 0;
    if (options_.ownerOnly)
        keepMode_ = 0600;
    else if (replaces)
        keepMode_ = earlier->st_mode & 07777;
    else
        keepMode_ = newFileMode();
    keepOwner_ =
        replaces && options_.keepOwner ? std::optional(std::pair(earlier->st_uid, earlier->st_gid)) : std::nullopt;
    for (int i = 0; i < kTempTries; ++i) {
        const QByteArray part = newTempName();
        // Only this run's own new file: a name already there, or a link planted at it, is passed over.
        const int fd = ::openat(dirFd_, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

int SafeOutputFile::takeTargetsName(const QByteArray& part) {
    int err = 0;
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
    return err;
}

void SafeOutputFile::removePart(int fd) noexcept {
    if (!partName_.isEmpty() && holdsName(dirFd_, fd, partName_)) ::unlinkat(dirFd_, partName_.constData(), 0);
}

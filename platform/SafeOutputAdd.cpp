// Adding: the file's old length is recorded until the addition is whole, so
// that a run killed half-way is cut back by the next.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/SafeOutputFile.h"
#include "platform/SafeOutputParts.h"

namespace {
constexpr char kAddRecord[] = "add ";

// The record of an addition in progress: the file's identity, the length to
// cut it back to, the lengths it may have while the block being written goes
// in and the first bytes of the addition, then its name in the folder.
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
}  // namespace

namespace SafeOutput {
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
}  // namespace SafeOutput

using namespace SafeOutput;

void SafeOutputFile::openAddition() {
    const QByteArray name = baseName(path_);
    // Never blocks: a pipe put at the name meanwhile is refused below.
    fd_ = ::openat(dirFd_, name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw PcFileErrorFromErrno(errno == EISDIR || errno == ELOOP ? EACCES : errno, true);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) throw notPlainFile(given_, st.st_mode);
    if (const auto folder = statOf(dirFd_); folder && putThereByAnother(*folder, st)) throw fileOfAnotherUser(given_);
    recordName_ = name;
    if (lock_.fd < 0) {
        // No lock file in a folder the user may not write: the file itself is locked.
        for (qint64 waited = 0; !lockWhole(fd_, F_WRLCK); waited += kLockPollMs) {
            if (waited >= options_.lockWaitMs) throw beingWritten(given_);
            pauseFor(options_, kLockPollMs);
        }
        // And the addition is recorded in the user's own folder.
        if (const QByteArray records = makeAdditionRecordsFolder(); !records.isEmpty()) {
            const int recordsFd = openNoLinks(records, O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (recordsFd >= 0) {
                recordName_ = nativeName(QFileInfo(path_).absoluteFilePath());
                for (qint64 waited = 0; lockName(recordsFd, recordName_, lock_, true) == Taken::Held;
                     waited += kLockPollMs) {
                    if (waited >= options_.lockWaitMs) {
                        ::close(recordsFd);
                        throw beingWritten(given_);
                    }
                    pauseFor(options_, kLockPollMs);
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
}

void SafeOutputFile::writeRecord() {
    const std::string record = addRecord(record_, recordName_);
    if (::pwrite(lock_.fd, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size()))
        throw PcFileErrorFromErrno(errno, true);
}

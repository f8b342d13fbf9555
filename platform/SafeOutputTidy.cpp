// Tidying: what killed runs left in a folder goes before the next run writes there.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/FileIdentity.h"
#include "platform/SafeOutputFile.h"
#include "platform/SafeOutputParts.h"

using namespace SafeOutput;

namespace {
// A run tidies a folder again after this long (what it wrote meanwhile may have been left by then).
constexpr time_t kRetidySeconds = 10 * 60;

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
}  // namespace

void SafeOutputFile::tidyFolders() const {
    tidyOnce(dirFd_, folder_, false);
    if (const QString records = additionRecordsFolder(); !records.isEmpty()) {
        const int recordsFd = openNoLinks(nativeName(records), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (recordsFd >= 0) {
            tidyOnce(recordsFd, nativeName(records), true);
            ::close(recordsFd);
        }
    }
}

void SafeOutputFile::tidyOnce(int dirFd, const QByteArray& folder, bool fullPaths) const {
    Folders* run = options_.folders;
    const time_t now = run && run->now ? run->now() : ::time(nullptr);
    if (!run || !tidiedLately(run->tidied_, dirFd, folder, now)) tidyFolder(dirFd, fullPaths);
}

#pragma once
// What the files of SafeOutputFile share, by the job of the file that holds
// it. Only those files include this.
#include <sys/stat.h>
#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>

#include "platform/SafeOutputFile.h"

namespace SafeOutput {
// The error of a described run-time error number (SafeOutputFile.cpp).
PcFileError vbError(int number);

// Finding the target (SafeOutputTarget.cpp).
QByteArray nativeName(const QString& path);
QByteArray baseName(const QString& path);
QByteArray folderOf(const QString& path);
// What stands at the target's name: nothing, or its lstat.
struct Existing {
    bool exists = false;
    struct stat st {};
    bool isLink() const { return exists && S_ISLNK(st.st_mode); }
};
Existing lookAt(const QByteArray& name);
bool putThereByAnother(const struct stat& folder, const struct stat& file);
PcFileError fileOfAnotherUser(const QString& path);
PcFileError notPlainFile(const QString& path, mode_t mode);
Existing checkTarget(const QString& path, const QString& shown, const SafeOutputFile::Options& options);
bool appendsInPlace(const Existing& e, const SafeOutputFile::Options& options);
void checkFolder(const QString& path);
QString realTarget(const QString& path, bool followLast);
int openNoLinks(const QByteArray& name, int flags, mode_t mode = 0);
int openFolder(const QByteArray& folder);
std::optional<struct stat> statOf(int fd);
bool folderInPlace(int dirFd, const QByteArray& folder);
bool holdsName(int dirFd, int fd, const QByteArray& name);

// The lock (SafeOutputLock.cpp).
constexpr qint64 kLockPollMs = 100;
bool lockWhole(int fd, short type);
bool isLockName(const char* name);
enum class Taken { Yes, Held, NoLockHere };
Taken lockName(int dirFd, const QByteArray& fileName, SafeOutputFile::NameLock& out, bool fullPaths = false);
void unlockName(SafeOutputFile::NameLock& lock) noexcept;
void pauseFor(const SafeOutputFile::Options& options, qint64 ms);
PcFileError beingWritten(const QString& path);

// Replacing (SafeOutputReplace.cpp).
int renameNoReplace(int dirFd, const QByteArray& from, const QByteArray& to);
bool isTempName(const char* name);

// Adding (SafeOutputAdd.cpp).
// How many of an addition's first bytes its record holds.
constexpr size_t kAddHead = 16;
void restoreAddition(int dirFd, int lockFd, bool fullPaths);
QString additionRecordsFolder();
QByteArray makeAdditionRecordsFolder();
}  // namespace SafeOutput

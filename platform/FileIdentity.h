#pragma once
#include <sys/stat.h>

// Whether two stats are of one file: the same device and inode, whatever the names.
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

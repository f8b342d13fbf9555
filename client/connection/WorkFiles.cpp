// The record of files this run created, and the clearing of the work directory
// at exit, which deletes those and nothing else.
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ConnectionState.h"
#include "platform/RunFolder.h"

namespace fs = std::filesystem;

namespace {
fs::path toPath(const QString& p) { return fs::path(p.toStdU16String()); }
}  // namespace

void ConnectionState::noteCreatedFile(const QString& path) {
    if (path.isEmpty()) return;
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (createdIndex_.contains(abs)) return;
    createdIndex_.insert(abs);
    createdFiles_.append(abs);
}

void ConnectionState::noteCreatedFolder(const QString& path) {
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (!path.isEmpty() && !createdFolders_.contains(abs)) createdFolders_.append(abs);
}

void ConnectionState::holdRunFolder(std::unique_ptr<RunFolder> folder) {
    if (folder) runFolders_.push_back(std::move(folder));
}

int ConnectionState::clearWorkDirectory() {
    std::error_code ec;
    // The work folders: the run's own, and gWorkDir as it stands.
    std::vector<fs::path> homes;
    std::vector<fs::path> plain;  // work folders that are no run folder of ours: removed by name when empty
    const auto add = [&](const QString& f, bool run) {
        const fs::path dir = toPath(f);
        // A work directory that is a link leads elsewhere: nothing there is ours to delete.
        if (f.trimmed().isEmpty() || !fs::is_directory(fs::symlink_status(dir, ec)) || ec) return;
        const fs::path home = fs::canonical(dir, ec);
        if (ec || std::find(homes.begin(), homes.end(), home) != homes.end()) return;
        homes.push_back(home);
        if (!run) plain.push_back(dir);
    };
    for (const auto& folder : runFolders_) add(folder->path(), true);
    add(gWorkDir, false);

    // Our own folders: real folders (no links) directly in a work folder.
    std::vector<fs::path> folders;
    for (const QString& f : createdFolders_) {
        const fs::path p = toPath(f);
        if (!fs::is_directory(fs::symlink_status(p, ec)) || ec) continue;
        const fs::path real = fs::canonical(p, ec);
        if (!ec && std::find(homes.begin(), homes.end(), real.parent_path()) != homes.end()) folders.push_back(real);
    }
    int deleted = 0;
    QStringList kept;
    for (const QString& f : createdFiles_) {
        const fs::path p = toPath(f);
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::exists(st)) continue;  // already gone
        const fs::path parent = fs::canonical(p.parent_path(), ec);
        const bool inWorkDir = !ec && (std::find(homes.begin(), homes.end(), parent) != homes.end() ||
                                       std::find(folders.begin(), folders.end(), parent) != folders.end());
        // Only a plain file directly in a work folder or one of our folders; a link stays (and is never followed).
        if (!inWorkDir || !fs::is_regular_file(st)) {
            kept.append(f);
            continue;
        }
        if (fs::remove(p, ec) && !ec)
            ++deleted;
        else
            kept.append(f);
    }
    createdFiles_ = kept;
    createdIndex_ = QSet<QString>(kept.begin(), kept.end());
    for (const fs::path& f : folders) fs::remove(f, ec);  // rmdir: only when emptied
    createdFolders_.removeIf([](const QString& f) { return !QFileInfo(f).isDir(); });
    // rmdir: fails, as it should, while the user's files or sub-directories are left.
    for (const fs::path& dir : plain) fs::remove(dir, ec);
    // The run's folders go, and with the last run's the user's work folder; the run lets go of them.
    for (const auto& folder : runFolders_) folder->removeIfEmpty();
    runFolders_.clear();
    return deleted;
}

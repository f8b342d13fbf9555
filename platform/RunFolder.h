#pragma once
#include <sys/types.h>
#include <QString>
#include <memory>

// A run's own work folder ("run-" and six letters, mode 0700) inside the
// user's work folder, which all runs of the user share. The run holds it (a
// lock on the folder, kept while the process lives), so no other run takes
// or removes its files; a folder nobody holds is one whose run was killed,
// and the next run that makes its own removes it with all it holds. The
// making and the tidying hold the shared folder's own lock for a moment, so
// no run is removed between the making of its folder and its lock.
class RunFolder {
public:
    // Makes a folder of the run's own in `shared` (a real folder, no link on
    // its way at the last name, the user's own), first removing the folders of
    // runs that ended without removing theirs. Null when none can be made
    // (errno says why); a shared folder another run removed meanwhile is made
    // again.
    static std::unique_ptr<RunFolder> make(const QString& shared);
    ~RunFolder();  // lets go of the folder, leaving it as it is
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const QString& path() const { return path_; }
    const QString& shared() const { return shared_; }
    // Removes the folder when nothing is left in it, then the shared one when
    // no run holds a folder there and nothing else is in it, and lets go;
    // both are found from the run's folder, wherever they were moved.
    // False when the run's folder stays (something is still in it).
    bool removeIfEmpty();

private:
    RunFolder(QString shared, QString path, int fd, dev_t sharedDev, ino_t sharedIno)
        : shared_(std::move(shared)), path_(std::move(path)), fd_(fd), sharedDev_(sharedDev), sharedIno_(sharedIno) {}
    QString shared_;
    QString path_;
    int fd_ = -1;  // the folder, locked while the run lives
    // The shared folder it was made in, which goes with the last run wherever it stands then.
    dev_t sharedDev_;
    ino_t sharedIno_;
};

// A name as long as every run folder's, for a check of a path's length.
inline constexpr char kRunFolderNameExample[] = "run-aaaaaa";
// Whether `name` is the name of a run's folder.
bool IsRunFolderName(const QString& name);

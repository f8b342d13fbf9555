#include "WorkDirectory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ConnectionState.h"
#include "Services.h"
#include "SettingValues.h"
#include "platform/Codec.h"
#include "platform/RunFolder.h"
#include "platform/SafeOutputFile.h"

QChar PathSeparator() { return QDir::separator(); }

bool EndsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(PathSeparator());
}

QString SafeNamePart(const QString& part) {
    QString out = part;
    for (QChar& c : out)
        if (Codec::isControl(c) || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    if (out == QLatin1String(".") || out == QLatin1String("..")) out.fill(QLatin1Char('_'));
    return out;
}

QString SystemTempFolder(Services& services) {
    QString t = services.paths ? services.paths->cachePath() : QDir::tempPath();
    if (!t.isEmpty() && !EndsWithSeparator(t)) t += PathSeparator();
    return t;
}

namespace {
// A folder of this user's own that nobody else can put files into or rename
// files in: not a link, owned by the user, not writable by the group or others.
bool fitForReports(const QString& folder) {
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder is reached through no link that another user could have put
// on the way (SafeOutputFile's rule for links).
Outcome throughOwnLinks(const QString& dir) {
    try {
        SafeOutputFile::followLinks(dir);
        return Outcome::Done();
    } catch (const PcFileError& e) {
        return Outcome::Failed(
            Failure{e.description + QLatin1Char('.'), MsgIcon::None, QStringLiteral("iSeries Spoolwright")});
    }
}

// With the windows the naming options follow the message; a run without
// them has no screen to follow, and its "Save Path" is set in the window.
Outcome workDirectoryNotFound(Services& services, const QString& dir) {
    return Outcome::Failed(Failure{
        QStringLiteral("Directory ") + dir +
            (services.nobodyAnswers()
                 ? QStringLiteral(" not found.  Please specify a valid directory in Naming Options in the "
                                  "program's window and then run again.")
                 : QStringLiteral(" not found.  Please specify a valid directory in the following screen and then "
                                  "restart the Spoolwright.")),
        MsgIcon::None, QStringLiteral("iSeries Spoolwright")});
}
}  // namespace

QString WorkDirectoryUnder(Services& services, const QString& savePath) {
    // The folder is cleared at exit: its name must stay one folder below the save path.
    QString user = services.getSetting(Setting::User.otherwise("Default")).trimmed();
    user = user.isEmpty() || user == QLatin1String(".") || user == QLatin1String("..") ? QStringLiteral("Default")
                                                                                       : SafeNamePart(user);
    return savePath + (EndsWithSeparator(savePath) ? QString() : QString(PathSeparator())) + user;
}

bool MakeWorkDirectory(Services& services, const QString& savePath) {
    const QString dir = WorkDirectoryUnder(services, savePath);
    if (!throughOwnLinks(dir)) return false;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // One folder is made, in a "Save Path" that is there: a typing error names
    // no new folders (as root, at the top of the disk). Only the program's own
    // cache folder is made with its parents.
    if (savePath == SystemTempFolder(services)) QDir().mkpath(savePath);
    QDir().mkdir(dir, ownerOnly);
    // Whatever stood there already must be this user's alone; anything else
    // could be read, or have files put into it, by someone else.
    if (!fitForReports(dir)) return false;
    // A folder left by an earlier run keeps the reports private too.
    QFile::setPermissions(dir, ownerOnly);
    return true;
}

Outcome ApplyWorkDirectoryRule(Services& services, ConnectionState& state) {
    QString savePath = services.getSetting(Setting::SavePath);
    if (!HasValue(savePath)) {
        savePath = SystemTempFolder(services);
        services.saveSetting(Setting::SavePath, savePath);
    }
    const QString dir = WorkDirectoryUnder(services, savePath);
    // A link of another user on the way is named as such.
    if (const Outcome own = throughOwnLinks(dir); !own) {
        state.gWorkDir.clear();
        return own;
    }
    if (!MakeWorkDirectory(services, savePath)) {
        state.gWorkDir.clear();
        return workDirectoryNotFound(services, dir);
    }
    // The run keeps its own folder in the user's while "Save Path" and the user stay.
    if (const RunFolder* held = state.runFolder(); held && held->shared() == dir && QFileInfo(held->path()).isDir()) {
        state.gWorkDir = held->path();
        return Outcome::Done();
    }
    std::unique_ptr<RunFolder> own = RunFolder::make(dir);
    if (!own) {
        state.gWorkDir.clear();
        return workDirectoryNotFound(services, dir);
    }
    state.gWorkDir = own->path();
    state.holdRunFolder(std::move(own));
    return Outcome::Done();
}

bool InWorkDirectory(const ConnectionState& state, const QString& path) {
    if (state.gWorkDir.isEmpty() || path.isEmpty()) return false;
    const QString work = QFileInfo(state.gWorkDir).canonicalFilePath();
    return !work.isEmpty() && QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() == work;
}

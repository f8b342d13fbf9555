#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/connection/WorkDirectory.h"
#include "platform/DesktopPaths.h"
#include "platform/RunFolder.h"
#include "tests/support/core/CoreTestSupport.h"

namespace {

void touch(const QString& p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    f.write("report\r\n");
}

struct WorkDir {
    CoreTestContext t;
    QString root = t.dir.path();
    QString work = root + "/JSMITH";
    WorkDir() {
        QDir().mkpath(work);
        t.ctx.connection.gWorkDir = work;
    }
};

TEST(ClearWorkDirectory, DeletesOnlyNotedPlainFilesDirectlyInTheWorkDirectory) {
    WorkDir w;
    QDir().mkpath(w.work + "/sub");
    touch(w.work + "/ours.txt");
    touch(w.work + "/ours.pdf");
    touch(w.work + "/users.txt");
    touch(w.work + "/sub/ours-too-deep.txt");
    touch(w.root + "/target.txt");
    ASSERT_TRUE(QFile::link(w.root + "/target.txt", w.work + "/link.txt"));
    for (const char* f : {"/ours.txt", "/ours.pdf", "/sub/ours-too-deep.txt", "/link.txt", "/gone.txt"})
        w.t.ctx.connection.noteCreatedFile(w.work + QString::fromLatin1(f));

    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 2);
    EXPECT_FALSE(QFile::exists(w.work + "/ours.txt"));
    EXPECT_FALSE(QFile::exists(w.work + "/ours.pdf"));
    EXPECT_TRUE(QFile::exists(w.work + "/users.txt"));
    EXPECT_TRUE(QFile::exists(w.work + "/sub/ours-too-deep.txt"));  // sub-folders are not touched
    EXPECT_TRUE(QFileInfo(w.work + "/link.txt").isSymLink());
    EXPECT_TRUE(QFile::exists(w.root + "/target.txt"));
    EXPECT_TRUE(QDir(w.work).exists());
}

// A folder the run made for an attachment goes with its file; one the user
// put something into stays with it, and a link to a folder is never entered.
TEST(ClearWorkDirectory, DeletesTheRunsOwnFoldersWithTheirNotedFiles) {
    WorkDir w;
    for (const char* d : {"/attach-1", "/attach-2", "/attach-3/deeper"}) QDir().mkpath(w.work + QString::fromLatin1(d));
    QDir().mkpath(w.root + "/elsewhere");
    touch(w.root + "/elsewhere/REPORT.txt");
    ASSERT_TRUE(QFile::link(w.root + "/elsewhere", w.work + "/attach-4"));
    for (const char* f :
         {"/attach-1/REPORT.txt", "/attach-2/REPORT.txt", "/attach-2/users.txt", "/attach-3/deeper/REPORT.txt"})
        touch(w.work + QString::fromLatin1(f));
    for (const char* d : {"/attach-1", "/attach-2", "/attach-3/deeper", "/attach-4"})
        w.t.ctx.connection.noteCreatedFolder(w.work + QString::fromLatin1(d));
    for (const char* f :
         {"/attach-1/REPORT.txt", "/attach-2/REPORT.txt", "/attach-3/deeper/REPORT.txt", "/attach-4/REPORT.txt"})
        w.t.ctx.connection.noteCreatedFile(w.work + QString::fromLatin1(f));

    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 2);
    EXPECT_FALSE(QFileInfo::exists(w.work + "/attach-1"));
    EXPECT_FALSE(QFileInfo::exists(w.work + "/attach-2/REPORT.txt"));
    EXPECT_TRUE(QFileInfo::exists(w.work + "/attach-2/users.txt"));
    EXPECT_TRUE(QFileInfo::exists(w.work + "/attach-3/deeper/REPORT.txt"));  // not directly in the work folder
    EXPECT_TRUE(QFileInfo::exists(w.root + "/elsewhere/REPORT.txt"));
    EXPECT_TRUE(QDir(w.work).exists());
}

TEST(ClearWorkDirectory, AWorkDirectoryThatIsALinkIsNotEntered) {
    WorkDir w;
    const QString real = w.root + "/Documents";
    QDir().mkpath(real);
    touch(real + "/ours.txt");
    const QString linked = w.root + "/linked";
    ASSERT_TRUE(QFile::link(real, linked));
    w.t.ctx.connection.gWorkDir = linked;
    w.t.ctx.connection.noteCreatedFile(linked + "/ours.txt");
    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 0);
    EXPECT_TRUE(QFile::exists(real + "/ours.txt"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

TEST(ClearWorkDirectory, RemovesTheEmptiedDirectoryAndToleratesAbsence) {
    WorkDir w;
    touch(w.work + "/ours.txt");
    w.t.ctx.connection.noteCreatedFile(w.work + "/ours.txt");
    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 1);
    EXPECT_FALSE(QDir(w.work).exists());
    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 0);  // already gone
    w.t.ctx.connection.gWorkDir.clear();
    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 0);
    EXPECT_TRUE(QDir(w.root).exists());
}

TEST(WorkDirectoryRule, WithNoSavePathItIsUnderTheUsersCacheFolder) {
    CoreTestContext t;
    t.ctx.services.paths = std::make_unique<DesktopPaths>();
    const QByteArray old = qgetenv("XDG_CACHE_HOME");
    const QString cache = t.dir.path() + "/home/.cache";
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    StoreSetting(t.ctx.services, "User", "JSMITH");
    EXPECT_TRUE(ApplyWorkDirectoryRule(t.ctx.services, t.ctx.connection));
    if (old.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", old);
    EXPECT_EQ(t.setting("Save Path"), cache + "/Tolvane/");
    EXPECT_EQ(QFileInfo(t.ctx.connection.gWorkDir).path(), cache + "/Tolvane/JSMITH");
    EXPECT_TRUE(IsRunFolderName(QFileInfo(t.ctx.connection.gWorkDir).fileName()))
        << t.ctx.connection.gWorkDir.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(t.ctx.connection.gWorkDir).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WorkDirectoryRule, OnlyFilesDirectlyInTheWorkFolderAreItsOwn) {
    WorkDir w;
    QDir().mkpath(w.work + "/sub");
    const struct {
        QString path;
        bool inside;
    } cases[] = {{w.work + "/a.txt", true},
                 {w.work + "/sub/../b.txt", true},
                 {w.work + "/sub/c.txt", false},
                 {w.root + "/d.txt", false},
                 {w.work, false},
                 {QString(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(InWorkDirectory(w.t.ctx.connection, c.path), c.inside) << c.path.toStdString();
    w.t.ctx.connection.gWorkDir.clear();
    EXPECT_FALSE(InWorkDirectory(w.t.ctx.connection, w.work + "/a.txt"));
}

// Runs of one user at once (two windows, a batch run beside them) each
// work in a folder of their own inside the user's: the end of one takes
// nothing of another's, not even its folder between two of its files; the
// user's folder goes with the last run, and nothing else in "Save Path".
TEST(RunWorkFolders, RunsOfOneUserAtOnceNeverTakeEachOthersWorkFiles) {
    CoreTestContext a, b, c;
    const QString save = a.dir.path() + "/save";
    ASSERT_TRUE(QDir().mkpath(save));
    touch(save + "/daily.txt");
    for (CoreTestContext* t : {&a, &b, &c}) {
        StoreSetting(t->ctx.services, "Save Path", save);
        StoreSetting(t->ctx.services, "User", "JSMITH");
        ASSERT_TRUE(ApplyWorkDirectoryRule(t->ctx.services, t->ctx.connection));
        EXPECT_EQ(QFileInfo(t->ctx.connection.gWorkDir).path(), save + "/JSMITH");
    }
    EXPECT_NE(a.ctx.connection.gWorkDir, b.ctx.connection.gWorkDir);
    EXPECT_NE(b.ctx.connection.gWorkDir, c.ctx.connection.gWorkDir);
    // The same name in every run's folder: each its own file. The first run
    // has none yet while the others end: it is between two of its files.
    for (CoreTestContext* t : {&b, &c}) {
        touch(t->ctx.connection.gWorkDir + "/Spwrt.txt");
        t->ctx.connection.noteCreatedFile(t->ctx.connection.gWorkDir + "/Spwrt.txt");
    }
    // A connection again, or the naming options applied again, keeps the run's folder.
    const QString first = a.ctx.connection.gWorkDir;
    ASSERT_TRUE(ApplyWorkDirectoryRule(a.ctx.services, a.ctx.connection));
    EXPECT_EQ(a.ctx.connection.gWorkDir, first);

    EXPECT_EQ(b.ctx.connection.clearWorkDirectory(), 1);
    EXPECT_FALSE(QFileInfo::exists(b.ctx.connection.gWorkDir));
    EXPECT_EQ(c.ctx.connection.clearWorkDirectory(), 1);
    // The run still going writes its next work file in its own folder.
    touch(a.ctx.connection.gWorkDir + "/Spwrt.txt");
    a.ctx.connection.noteCreatedFile(a.ctx.connection.gWorkDir + "/Spwrt.txt");
    touch(a.ctx.connection.gWorkDir + "/Spwrt001.txt");
    a.ctx.connection.noteCreatedFile(a.ctx.connection.gWorkDir + "/Spwrt001.txt");
    EXPECT_EQ(a.ctx.connection.clearWorkDirectory(), 2);
    EXPECT_FALSE(QFileInfo::exists(save + "/JSMITH"));
    EXPECT_EQ(QDir(save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"daily.txt"});
}

// A run killed before its end (SIGKILL, a power cut of the session) leaves
// its folder; the next run of the user removes it with all it holds (never
// through a link), but never the folder of a run that is still going.
TEST(RunWorkFolders, AKilledRunsFolderGoesWithTheNextRunButALivingRunsStays) {
    CoreTestContext t;
    const QString shared = t.dir.path() + "/save/JSMITH";
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString outside = t.dir.path() + "/kept.txt";
    touch(outside);
    const std::unique_ptr<RunFolder> living = RunFolder::make(shared);
    ASSERT_TRUE(living);
    touch(living->path() + "/LEDGER.txt");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::unique_ptr<RunFolder> killed = RunFolder::make(shared);
        if (!killed) ::_exit(2);
        const auto at = [&killed](const char* name) { return QFile::encodeName(killed->path()) + name; };
        ::mkdir(at("/attach-1").constData(), 0700);
        ::close(::open(at("/attach-1/REPORT.txt").constData(), O_WRONLY | O_CREAT, 0600));
        ::close(::open(at("/Spwrt.txt").constData(), O_WRONLY | O_CREAT, 0600));
        (void)::symlink(QFile::encodeName(outside).constData(), at("/link.txt").constData());
        const QByteArray name = QFile::encodeName(killed->path());
        (void)::write(pipeFds[1], name.constData(), size_t(name.size()));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    char buf[4096];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_GT(n, 0);
    const QString killedPath = QFile::decodeName(QByteArray(buf, int(n)));
    ASSERT_TRUE(QFileInfo(killedPath + "/attach-1/REPORT.txt").exists());

    const std::unique_ptr<RunFolder> next = RunFolder::make(shared);
    ASSERT_TRUE(next);
    EXPECT_FALSE(QFileInfo::exists(killedPath));
    EXPECT_TRUE(QFileInfo::exists(living->path() + "/LEDGER.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// The user's work folder, or the run's own in it, is renamed or moved while
// the run works (a link may stand at the old name): at its end the run
// removes its own folder where it stands now, and the user's with it when
// nothing else is there; the user's files and a folder it was moved into stay.
TEST(RunWorkFolders, AFolderMovedWhileTheRunWorksKeepsNothingOfTheRun) {
    const struct {
        const char* what;
        bool movesUsersFolder;   // else the run's own
        bool linkBack;           // a link to the moved folder at its old name
        bool intoAnotherFolder;  // the run's folder goes into a folder of the user's own
    } cases[] = {{"the user's folder renamed", true, false, false},
                 {"the user's folder renamed and a link at its name", true, true, false},
                 {"the run's folder renamed in the user's", false, false, false},
                 {"the run's folder moved into another folder", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoreTestContext t;
        const QString save = t.dir.path() + "/save";
        const QString shared = save + "/JSMITH";
        ASSERT_TRUE(QDir().mkpath(shared));
        touch(save + "/daily.txt");
        const QString elsewhere = save + "/kept";
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        std::unique_ptr<RunFolder> run = RunFolder::make(shared);
        ASSERT_TRUE(run);
        const QString name = QFileInfo(run->path()).fileName();
        QString now;  // where the run's folder stands when it ends
        if (c.movesUsersFolder) {
            ASSERT_TRUE(QDir().rename(shared, save + "/JSMITH.old"));
            if (c.linkBack) {
                ASSERT_TRUE(QFile::link(save + "/JSMITH.old", shared));
            }
            now = save + "/JSMITH.old/" + name;
        } else {
            now = c.intoAnotherFolder ? elsewhere + "/" + name : shared + "/moved";
            ASSERT_TRUE(QDir().rename(run->path(), now));
        }
        ASSERT_TRUE(QFileInfo(now).isDir());
        EXPECT_TRUE(run->removeIfEmpty());
        EXPECT_FALSE(QFileInfo::exists(now));
        QStringList left{"daily.txt", "kept"};
        if (c.linkBack) left << "JSMITH";
        left.sort(Qt::CaseInsensitive);
        EXPECT_EQ(QDir(save).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), left);
        EXPECT_TRUE(QFileInfo(elsewhere).isDir());
    }
}

}  // namespace

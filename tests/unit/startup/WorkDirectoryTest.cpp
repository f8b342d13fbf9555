/*
 * Unit tests check two things: clearing the work directory deletes only what the connection noted
 * creating, and the work-directory rule picks paths and decides which ones are inside. Each test
 * builds files, folders and symbolic links in a temporary tree and records some of them with
 * noteCreatedFile or noteCreatedFolder. It then checks the returned count and what is left on
 * disk. The WorkDir fixture sets gWorkDir first, because clearWorkDirectory and InWorkDirectory
 * both read it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/connection/WorkDirectory.h"
#include "platform/DesktopPaths.h"
#include "tests/support/core/CoreTestSupport.h"

namespace {

// ASSERT_TRUE can only be used in a function returning void, which is why touch returns nothing; a
// failed open reports the path and ends only this helper, not the calling test.
void touch(const QString& p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    f.write("report\r\n");
}

// Members initialise in declaration order, so root and work are derived from the temporary folder
// of t once it exists; work sits one level below root so root can hold files outside the work
// directory.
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
    // A link inside the work folder that points outside it; it is noted, yet it and its target
    // must both survive.
    ASSERT_TRUE(QFile::link(w.root + "/target.txt", w.work + "/link.txt"));
    // gone.txt is noted but never created, so clearing must skip it without counting it.
    for (const char* f : {"/ours.txt", "/ours.pdf", "/sub/ours-too-deep.txt", "/link.txt", "/gone.txt"})
        w.t.ctx.connection.noteCreatedFile(w.work + QString::fromLatin1(f));

    // Two means ours.txt and ours.pdf: users.txt was never noted, the sub-folder file is too deep,
    // the link is not removed and gone.txt does not exist.
    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 2);
    EXPECT_FALSE(QFile::exists(w.work + "/ours.txt"));
    EXPECT_FALSE(QFile::exists(w.work + "/ours.pdf"));
    EXPECT_TRUE(QFile::exists(w.work + "/users.txt"));
    EXPECT_TRUE(QFile::exists(w.work + "/sub/ours-too-deep.txt"));  // sub-folders are not touched
    EXPECT_TRUE(QFileInfo(w.work + "/link.txt").isSymLink());
    EXPECT_TRUE(QFile::exists(w.root + "/target.txt"));
    // The folder stays because users.txt, sub and link.txt remain in it.
    EXPECT_TRUE(QDir(w.work).exists());
}

// A folder the run made for an attachment goes with its file; one the user
// put something into stays with it, and a link to a folder is never entered.
TEST(ClearWorkDirectory, DeletesTheRunsOwnFoldersWithTheirNotedFiles) {
    WorkDir w;
    // Only attach-3/deeper is noted later, not attach-3 itself.
    for (const char* d : {"/attach-1", "/attach-2", "/attach-3/deeper"}) QDir().mkpath(w.work + QString::fromLatin1(d));
    QDir().mkpath(w.root + "/elsewhere");
    touch(w.root + "/elsewhere/REPORT.txt");
    // attach-4 is a link to a folder outside the work directory, noted as if the run had made it.
    ASSERT_TRUE(QFile::link(w.root + "/elsewhere", w.work + "/attach-4"));
    for (const char* f :
         {"/attach-1/REPORT.txt", "/attach-2/REPORT.txt", "/attach-2/users.txt", "/attach-3/deeper/REPORT.txt"})
        touch(w.work + QString::fromLatin1(f));
    for (const char* d : {"/attach-1", "/attach-2", "/attach-3/deeper", "/attach-4"})
        w.t.ctx.connection.noteCreatedFolder(w.work + QString::fromLatin1(d));
    for (const char* f :
         {"/attach-1/REPORT.txt", "/attach-2/REPORT.txt", "/attach-3/deeper/REPORT.txt", "/attach-4/REPORT.txt"})
        w.t.ctx.connection.noteCreatedFile(w.work + QString::fromLatin1(f));

    // Two matches the files attach-1/REPORT.txt and attach-2/REPORT.txt; removing the emptied
    // attach-1 folder adds nothing to the count.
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
    // The work directory now names a link to a real folder, so the file noted through it must not
    // be deleted, giving 0.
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
    // With its only file gone the directory is empty, so it is removed too.
    EXPECT_FALSE(QDir(w.work).exists());
    EXPECT_EQ(w.t.ctx.connection.clearWorkDirectory(), 0);  // already gone
    w.t.ctx.connection.gWorkDir.clear();
    // An empty gWorkDir returns 0 and must leave root alone.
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
    // No Save Path is stored, so the rule derives one from XDG_CACHE_HOME, which DesktopPaths is
    // expected to honour.
    EXPECT_TRUE(ApplyWorkDirectoryRule(t.ctx.services, t.ctx.connection));
    // The variable is restored before any ASSERT, which would return early and leave it changed
    // for later tests.
    if (old.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", old);
    EXPECT_EQ(t.setting("Save Path"), cache + "/Tolvane/");
    EXPECT_EQ(t.ctx.connection.gWorkDir, cache + "/Tolvane/JSMITH");
    struct stat st {};
    // lstat, not stat, so a link at that path would not pass as a directory; the mode must be
    // exactly owner-only 0700.
    ASSERT_EQ(::lstat(QFile::encodeName(t.ctx.connection.gWorkDir).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WorkDirectoryRule, OnlyFilesDirectlyInTheWorkFolderAreItsOwn) {
    WorkDir w;
    QDir().mkpath(w.work + "/sub");
    // "sub/../b.txt" resolves to a direct child and counts as inside; a nested file, a file in
    // root, the work folder itself and an empty path do not.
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
    // Without a work directory no path is inside it.
    EXPECT_FALSE(InWorkDirectory(w.t.ctx.connection, w.work + "/a.txt"));
}

}  // namespace

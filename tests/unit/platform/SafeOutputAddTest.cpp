// SafeOutputFile, adding: an addition cut short is cut back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/SafeOutputFile.h"
#include "tests/support/core/TransferTestSupport.h"
#include "tests/unit/platform/SafeOutputFileTesting.h"

// A run killed while it adds to a file through the user's own link: the
// record of the addition names the file the link leads to, so the next run
// into that folder, through the link or not, cuts the file back first.
TEST_F(SafeOutputFileTest, AnAdditionThroughTheUsersOwnLinkIsCutBackByTheNextRun) {
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("links")));
    const QString fileLink = path(QStringLiteral("links/daily.txt"));
    ASSERT_TRUE(QFile::link(file, fileLink));
    ASSERT_TRUE(QFile::link(elsewhere.path(), path(QStringLiteral("there"))));
    const QString folderLink = path(QStringLiteral("there/kept.txt"));
    const struct {
        const char* what;
        QString killed, next;
    } cases[] = {
        {"a file link, the next run through it", fileLink, fileLink},
        {"a folder link, the next run through it", folderLink, folderLink},
        {"a file link, the next run into the file's folder", fileLink, elsewhere.filePath(QStringLiteral("other.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(file, "EARLIER\r\n");
        killedWhileWriting(Mode::Add, "14 OF 40 PAGES\r\n", c.killed);
        ASSERT_EQ(ReadFileBytes(file), "EARLIER\r\n14 OF 40 PAGES\r\n");
        SafeOutputFile f;
        f.open(c.next, as(Mode::Add));
        EXPECT_EQ(ReadFileBytes(file), "EARLIER\r\n");
        f.abandon();
        EXPECT_EQ(ReadFileBytes(file), "EARLIER\r\n");
        QFile::remove(elsewhere.filePath(QStringLiteral("other.txt")));
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("kept.txt")});
        EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
    }
}

// A run killed while it adds to a file: the next run that writes into that
// folder, whatever its file, first cuts the file back to what it was.
TEST_F(SafeOutputFileTest, AnAdditionThatAKilledRunLeftIsCutBackByTheNextRunInTheFolder) {
    for (const char* next : {"report.txt", "other.txt"}) {
        SCOPED_TRACE(next);
        WriteFileBytes(target, "EARLIER\r\n");
        killedWhileAdding("14 OF 40 PAGES\r\n");
        ASSERT_EQ(ReadFileBytes(target), "EARLIER\r\n14 OF 40 PAGES\r\n");
        SafeOutputFile f;
        f.open(path(QString::fromLatin1(next)), as(Mode::Add));
        EXPECT_EQ(ReadFileBytes(target), "EARLIER\r\n");
        f.write("SECOND\r\n");
        f.commit();
        EXPECT_EQ(ReadFileBytes(path(QString::fromLatin1(next))),
                  std::string(next) == "report.txt" ? "EARLIER\r\nSECOND\r\n" : "SECOND\r\n");
        QFile::remove(path(QStringLiteral("other.txt")));
        EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
    }
}

// A file the user may write in a folder the user may not, so that no lock file
// can go beside it: a run killed while it adds to it is cut back all the same
// by the next run, wherever that one writes, from the record kept in the
// user's own folder.
TEST_F(SafeOutputFileTest, AnAdditionInAFolderThatTakesNoLockFileIsCutBackAllTheSame) {
    const bool root = ::geteuid() == 0;
    const QString own = path(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkpath(own));
    // Root stands for a user who may write the file but not its folder.
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    }
    // Runs `step` as that user, with the user's own folders under `own`.
    const auto asTheUser = [&](const std::function<void()>& step) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                         ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(3);
            qputenv("XDG_CACHE_HOME", QFile::encodeName(own + QStringLiteral("/cache")));
            try {
                step();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        return status;
    };
    // The longest path the system takes: its folders of 200 characters each.
    QString longest = path(QStringLiteral("long"));
    const QString fileName = QStringLiteral("/daily.txt");
    while (longest.size() + 1 + 200 + fileName.size() <= 4095)
        longest += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    longest += QLatin1Char('/') + QString(4095 - longest.size() - 1 - fileName.size(), QLatin1Char('e'));
    const struct {
        const char* what;
        QString folder;
    } cases[] = {{"a folder", path(QStringLiteral("closed"))}, {"a path as long as the system allows", longest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString closed = c.folder;
        ASSERT_TRUE(QDir().mkpath(closed));
        const QString daily = closed + fileName;
        ASSERT_EQ(QFile::encodeName(daily).size(), c.folder == longest ? 4095 : daily.size());
        WriteFileBytes(daily, "EARLIER\r\n");
        if (root)
            ASSERT_EQ(::chown(QFile::encodeName(daily).constData(), 65534, 65534), 0);
        else
            ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
        const int killed = asTheUser([&] {
            auto* f = new SafeOutputFile;
            f->open(daily, as(Mode::Add));
            f->write("14 OF 40 PAGES\r\n");
            f->flush();
            ::kill(::getpid(), SIGKILL);
        });
        ASSERT_TRUE(WIFSIGNALED(killed)) << killed;
        ASSERT_EQ(ReadFileBytes(daily), "EARLIER\r\n14 OF 40 PAGES\r\n");
        EXPECT_EQ(QDir(closed).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("daily.txt")})
            << "the folder took a lock file after all";
        const int next = asTheUser([&] {
            SafeOutputFile f;
            f.open(own + QStringLiteral("/other.txt"), as(Mode::Replace));
            f.write("SECOND\r\n");
            f.commit();
        });
        EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << next;
        EXPECT_EQ(ReadFileBytes(daily), "EARLIER\r\n");
        EXPECT_EQ(ReadFileBytes(own + QStringLiteral("/other.txt")), "SECOND\r\n");
        ::chmod(QFile::encodeName(closed).constData(), 0755);
    }
}

// What a killed run's record names is cut back only while the name holds that
// same file: one put in its place since then is left alone.
TEST_F(SafeOutputFileTest, AKilledRunsRecordLeavesAFileThatTookTheNameAlone) {
    WriteFileBytes(target, "EARLIER\r\n");
    killedWhileAdding("PART OF A REPORT\r\n");
    // The user puts another file in its place.
    const QString other = path(QStringLiteral("theirs.txt"));
    WriteFileBytes(other, "THE USER'S OWN, LONGER THAN EARLIER\r\n");
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::rename(other, target));
    SafeOutputFile f;
    f.open(path(QStringLiteral("next.txt")), as(Mode::Replace));
    f.commit();
    EXPECT_EQ(ReadFileBytes(target), "THE USER'S OWN, LONGER THAN EARLIER\r\n");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("next.txt"), QStringLiteral("report.txt")}));
}

// A file the user wrote into the same name in place (a shell's ">", an editor
// that saves into the file it opened) after a run was killed while adding to
// it is the user's: the killed run's record does not cut it.
TEST_F(SafeOutputFileTest, AKilledRunsRecordLeavesAFileTheUserRewroteInPlaceAlone) {
    const std::string partial = "PART OF A REPORT\r\n";
    const struct {
        const char* what;
        std::string rewritten;
    } cases[] = {{"longer than the addition", "THE USER'S OWN, " + std::string(300, 'X') + "\r\n"},
                 {"as long as the addition", std::string(9 + partial.size() - 2, 'U') + "\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(target, "EARLIER\r\n");
        killedWhileAdding(partial);
        ASSERT_EQ(ReadFileBytes(target), "EARLIER\r\n" + partial);
        WriteFileBytes(target, c.rewritten);
        SafeOutputFile f;
        f.open(path(QStringLiteral("next.txt")), as(Mode::Replace));
        f.commit();
        EXPECT_EQ(ReadFileBytes(target), c.rewritten);
        EXPECT_EQ(names(), (QStringList{QStringLiteral("next.txt"), QStringLiteral("report.txt")}));
        QFile::remove(path(QStringLiteral("next.txt")));
    }
}

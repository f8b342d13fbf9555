// SafeOutputFile, tidying: what killed runs left goes at the next run.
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

// Runs that were killed while they wrote leave their files beside the target.
// However many there are, the next run writes, and what it clears away is only
// what such runs left: no file of the user's, no link, nothing another run
// still writes.
TEST_F(SafeOutputFileTest, WhatKilledRunsLeftNeverStopsTheNextAndOnlyThatIsCleared) {
    // The runs' time of day stands still, however long the forks take: what
    // they leave is as new to the next of them as to the first.
    const time_t now = ::time(nullptr);
    const auto runAt = [now](SafeOutputFile::Folders& run, Mode mode) {
        run.now = [now] { return now; };
        SafeOutputFile::Options o = as(mode);
        o.folders = &run;
        return o;
    };
    WriteFileBytes(target, "EARLIER\r\n");
    // The killed runs' files pile up as they do between two tidies of the
    // folder: each run is forked from one that has tidied it just now.
    SafeOutputFile::Folders killedRuns;
    SafeOutputFile().open(target, runAt(killedRuns, Mode::Replace));
    constexpr int kKilledRuns = 120;
    for (int i = 0; i < kKilledRuns; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A run that dies between two reply blocks: nothing is abandoned.
            int status = 0;
            try {
                auto* f = new SafeOutputFile;
                f->open(target, runAt(killedRuns, Mode::Replace));
                f->write("BLOCK 1\r\n");
                f->flush();
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "killed run " << i << " could not write";
    }
    QStringList left = names();
    left.removeAll(QStringLiteral("report.txt"));
    // Each left its part; the lock of the name they shared stays once.
    ASSERT_EQ(left.size(), kKilledRuns + 1);

    // Beside them: the user's own files, a link and a folder named like a
    // left-over file, and a run that is still writing.
    const QString victim = path(QStringLiteral("victim.txt"));
    WriteFileBytes(victim, "NOT YOURS\r\n");
    const QString lookalike = left.first().chopped(1) + QLatin1Char('x');
    const QString linkName = left.first().left(6) + QStringLiteral("linklinklink.tmp");
    const QString folderName = left.first().left(6) + QStringLiteral("folderfolder.tmp");
    ASSERT_EQ(linkName.size(), left.first().size());
    WriteFileBytes(path(QStringLiteral("report.txt.part")), "USER'S\r\n");
    WriteFileBytes(path(lookalike), "USER'S\r\n");
    ASSERT_TRUE(QFile::link(victim, path(linkName)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(folderName));
    const QString other = path(QStringLiteral("other.txt"));
    WriteFileBytes(other, "OTHER EARLIER\r\n");
    SafeOutputFile::Folders otherRun;
    SafeOutputFile running;
    running.open(other, runAt(otherRun, Mode::Replace));
    running.write("OTHER NEW\r\n");
    running.flush();
    QStringList kept = names();
    for (const QString& name : left) kept.removeAll(name);
    // All of them, the killed runs' and the others, are an hour old by the runs' time.
    for (const QString& name : names()) {
        const timespec hourAgo[2] = {{now - 3600, 0}, {now - 3600, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path(name)).constData(), hourAgo, AT_SYMLINK_NOFOLLOW);
    }

    SafeOutputFile::Folders nextRun;
    SafeOutputFile f;
    f.open(target, runAt(nextRun, Mode::Replace));
    f.write("NEW\r\n");
    f.commit();
    EXPECT_EQ(ReadFileBytes(target), "NEW\r\n");
    EXPECT_EQ(names(), kept);
    EXPECT_EQ(ReadFileBytes(victim), "NOT YOURS\r\n");
    EXPECT_TRUE(QFileInfo(path(linkName)).isSymLink());

    running.commit();
    EXPECT_EQ(ReadFileBytes(other), "OTHER NEW\r\n");
}

// A run killed a moment ago left its file beside the target: the next run
// into that folder removes it at once, as no living writer holds it, even
// while another run writes there; that run's own file beside stays, and the
// earlier file survives either way.
TEST_F(SafeOutputFileTest, WhatARunKilledMomentsAgoLeftBesideGoesAtTheNextRun) {
    for (bool otherWriting : {false, true}) {
        SCOPED_TRACE(otherWriting ? "another run writes there" : "no other writer");
        WriteFileBytes(target, "EARLIER\r\n");
        std::optional<SafeOutputFile> running;
        QString runningPart;
        if (otherWriting) {
            running.emplace();
            running->open(path(QStringLiteral("running.txt")), as(Mode::Replace));
            running->write("RUNNING\r\n");
            running->flush();
            runningPart = QFileInfo(running->partPath()).fileName();
        }
        const QStringList before = names();
        killedWhileWriting(Mode::Replace, "PART OF A REPORT\r\n");
        QStringList left = names();
        left.removeIf([&](const QString& n) { return !n.startsWith(QLatin1String(".swdl-")) || before.contains(n); });
        ASSERT_EQ(left.size(), 1);

        SafeOutputFile next;
        next.open(path(QStringLiteral("other.txt")), as(Mode::Replace));
        EXPECT_FALSE(names().contains(left.first()));
        EXPECT_EQ(names().contains(runningPart), otherWriting);
        next.write("OTHER\r\n");
        next.commit();
        EXPECT_EQ(ReadFileBytes(target), "EARLIER\r\n");
        if (running) {
            running->commit();
            EXPECT_EQ(ReadFileBytes(path(QStringLiteral("running.txt"))), "RUNNING\r\n");
        }
        running.reset();
        QFile::remove(path(QStringLiteral("running.txt")));
        QFile::remove(path(QStringLiteral("other.txt")));
        EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
    }
}

// SafeOutputFile, replacing: the file beside the target takes its place only when whole.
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

TEST_F(SafeOutputFileTest, AWholeFileTakesItsPlaceAndLessLeavesTheEarlierOneByteForByte) {
    const struct {
        const char* what;
        Mode mode;
        bool whole;
        std::string after;
    } cases[] = {
        {"replace, whole", Mode::Replace, true, "NEW\r\n"},
        {"replace, less", Mode::Replace, false, "EARLIER\r\n"},
        {"add, whole", Mode::Add, true, "EARLIER\r\nNEW\r\n"},
        {"add, less", Mode::Add, false, "EARLIER\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(target, "EARLIER\r\n");
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        SafeOutputFile f;
        f.open(target, as(c.mode));
        EXPECT_FALSE(f.createdTarget());
        f.write("NEW\r\n");
        f.flush();
        // Until the end the earlier file is what it was (or only grows, when added to).
        EXPECT_EQ(ReadFileBytes(target), c.mode == Mode::Replace ? "EARLIER\r\n" : "EARLIER\r\nNEW\r\n");
        if (c.whole)
            f.commit();
        else
            f.abandon();
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(ReadFileBytes(target), c.after);
        EXPECT_EQ(modeOf(target), mode_t(0640));  // a replaced file keeps its mode
        EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
    }
}

TEST_F(SafeOutputFileTest, WithNoEarlierFileWhatArrivedIsKeptUnderTheName) {
    for (Mode mode : {Mode::Replace, Mode::Add}) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(mode == Mode::Add ? "add" : "replace") + (whole ? " whole" : " less"));
            QFile::remove(target);
            {
                SafeOutputFile f;
                f.open(target, as(mode));
                EXPECT_TRUE(f.createdTarget());
                f.write("PART\r\n");
                // Written beside, not yet under the name.
                EXPECT_FALSE(QFileInfo::exists(target));
                if (whole) f.commit();
                // Otherwise the destructor abandons it.
            }
            EXPECT_EQ(ReadFileBytes(target), "PART\r\n");
            EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
        }
    }
}

// A report of which nothing arrived leaves no empty file that would pass for it.
TEST_F(SafeOutputFileTest, WithNoEarlierFileAndNothingWrittenNoFileIsLeft) {
    WriteFileBytes(path(QStringLiteral("other.txt")), "OTHER\r\n");
    for (Mode mode : {Mode::Replace, Mode::Add}) {
        SCOPED_TRACE(mode == Mode::Add ? "add" : "replace");
        QFile::remove(target);
        {
            SafeOutputFile f;
            f.open(target, as(mode));
            EXPECT_TRUE(f.createdTarget());
            f.abandon();
        }
        EXPECT_EQ(names(), QStringList{QStringLiteral("other.txt")});
        EXPECT_EQ(ReadFileBytes(path(QStringLiteral("other.txt"))), "OTHER\r\n");
    }
}

TEST_F(SafeOutputFileTest, WhatWasFlushedIsOnTheDiskBesideTheTarget) {
    WriteFileBytes(target, "EARLIER\r\n");
    SafeOutputFile f;
    f.open(target, as(Mode::Replace));
    f.write("BLOCK 1\r\n");
    f.flush();
    // A run killed now leaves the earlier file and, beside it, what had arrived
    // (and the lock of the name, which the next run clears).
    QStringList all = names();
    all.removeIf([](const QString& n) { return n.startsWith(QLatin1String(".swlk-")); });
    ASSERT_EQ(all.size(), 2) << all.join(' ').toStdString();
    const QString beside = path(all.at(0) == QLatin1String("report.txt") ? all.at(1) : all.at(0));
    EXPECT_EQ(ReadFileBytes(beside), "BLOCK 1\r\n");
    EXPECT_EQ(modeOf(beside), mode_t(0600));
    f.abandon();
    EXPECT_EQ(ReadFileBytes(target), "EARLIER\r\n");
}

// The user's own link to a file on another file system: the new file is
// made beside the file it names, so that it can take that file's place.
// A document added to (HTML) is read from the earlier file that open()
// found at the name: a link put at the name since, as another user can in a
// shared folder, is never read through into the new document.
TEST_F(SafeOutputFileTest, OnlyTheEarlierFileFoundAtOpenIsReadNeverALinkPutThereSince) {
    const QString secret = path(QStringLiteral("secret.txt"));
    const struct {
        const char* what;
        const char* earlier;  // nullptr: no file at the name
        bool linkSince;
        bool hardLink;  // a second name of the other file, not a symbolic link
    } cases[] = {{"no earlier file, a link put there since", nullptr, true, false},
                 {"an earlier file, swapped for a link since", "EARLIER\r\n", true, false},
                 {"no earlier file, a hard link put there since", nullptr, true, true},
                 {"an earlier file, swapped for a hard link since", "EARLIER\r\n", true, true},
                 {"an earlier file, left as it was", "EARLIER\r\n", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        WriteFileBytes(secret, "SECRET\r\n");
        if (c.earlier) WriteFileBytes(target, c.earlier);
        SafeOutputFile f;
        f.open(target, as(Mode::Replace));
        if (c.linkSince) {
            QFile::remove(target);
            if (c.hardLink)
                ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(target).constData()), 0);
            else
                ASSERT_TRUE(QFile::link(secret, target));
        }
        std::string read;
        bool refused = false;
        try {
            const int fd = f.openEarlier();
            char buf[64];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) read.append(buf, size_t(n));
            if (fd >= 0) ::close(fd);
        } catch (const PcFileError&) {
            refused = true;
        }
        EXPECT_EQ(read, c.earlier && !c.linkSince ? c.earlier : "");
        EXPECT_EQ(refused, c.earlier && c.linkSince);
        f.abandon();
        EXPECT_EQ(ReadFileBytes(secret), "SECRET\r\n");
    }
}

// In a folder that others may write, another user can move the file beside
// the target away and put a link of theirs at its name: that link is never
// put in the target's place nor removed, and the earlier file stays.
TEST_F(SafeOutputFileTest, WhatAnotherProgramPutsAtTheNameOfTheFileBesideNeverTakesTheTargetsPlace) {
    const QString victim = path(QStringLiteral("victim.txt"));
    const struct {
        const char* what;
        const char* earlier;  // nullptr: no file at the name
        bool whole;           // committed, or abandoned
    } cases[] = {{"replacing a file", "EARLIER\r\n", true},
                 {"a new file", nullptr, true},
                 {"a new file cut short", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        WriteFileBytes(victim, "NOT YOURS\r\n");
        if (c.earlier) WriteFileBytes(target, c.earlier);
        SafeOutputFile f;
        f.open(target, as(Mode::Replace));
        f.write("NEW\r\n");
        f.flush();
        const QString part = f.partPath();
        ASSERT_TRUE(QFile::rename(part, path(QStringLiteral("moved"))));
        ASSERT_TRUE(QFile::link(victim, part));
        if (c.whole) {
            EXPECT_THROW(f.commit(), PcFileError);
        } else {
            f.abandon();
        }
        EXPECT_EQ(ReadFileBytes(victim), "NOT YOURS\r\n");
        EXPECT_TRUE(QFileInfo(part).isSymLink());
        if (c.earlier) {
            EXPECT_FALSE(QFileInfo(target).isSymLink());
            EXPECT_EQ(ReadFileBytes(target), c.earlier);
        } else {
            EXPECT_FALSE(QFileInfo(target).exists() || QFileInfo(target).isSymLink());
        }
    }
}

TEST_F(SafeOutputFileTest, ANewOnlyFileForItsOwnerRefusesATakenName) {
    SafeOutputFile::Options own;
    own.newOnly = own.ownerOnly = true;
    const QString victim = path(QStringLiteral("victim.txt"));
    WriteFileBytes(victim, "NOT YOURS\r\n");
    const QString planted = path(QStringLiteral("Spwrt.txt"));
    ASSERT_TRUE(QFile::link(victim, planted));
    const QString dangling = path(QStringLiteral("Spwrt001.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), dangling));
    for (const QString& taken : {planted, dangling, victim}) {
        SCOPED_TRACE(taken.toStdString());
        SafeOutputFile f;
        try {
            SafeOutputFile::check(taken, own);
            ADD_FAILURE() << "a taken name passed the check";
        } catch (const PcFileError& e) {
            EXPECT_EQ(e.number, 58);
            EXPECT_EQ(e.description, QStringLiteral("File already exists"));
        }
        EXPECT_THROW(f.open(taken, own), PcFileError);
    }
    EXPECT_EQ(ReadFileBytes(victim), "NOT YOURS\r\n");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));

    // A free name: for the owner alone.
    SafeOutputFile f;
    f.open(path(QStringLiteral("Spwrt002.txt")), own);
    f.write("MINE\r\n");
    f.commit();
    EXPECT_EQ(modeOf(path(QStringLiteral("Spwrt002.txt"))), mode_t(0600));
}

// Names as long as the file system allows (255 bytes) are written and replaced
// like any other.
TEST_F(SafeOutputFileTest, NamesOfTheLongestLengthAreWrittenAndReplaced) {
    const struct {
        const char* what;
        Mode mode;
        bool earlier;
        bool whole;
        std::string after;
    } cases[] = {
        {"replace an earlier file", Mode::Replace, true, true, "NEW\r\n"},
        {"replace, report ends early", Mode::Replace, true, false, "EARLIER\r\n"},
        {"a new file", Mode::Replace, false, true, "NEW\r\n"},
        {"a new file, report ends early", Mode::Replace, false, false, "NEW\r\n"},
        {"add to a new file", Mode::Add, false, true, "NEW\r\n"},
    };
    for (int bytes = 251; bytes <= 255; ++bytes) {
        const QString name = QString(bytes - 4, QLatin1Char('r')) + QStringLiteral(".txt");
        const QString file = path(name);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes, " + c.what);
            QFile::remove(file);
            if (c.earlier) WriteFileBytes(file, "EARLIER\r\n");
            try {
                SafeOutputFile f;
                f.open(file, as(c.mode));
                f.write("NEW\r\n");
                f.flush();
                if (c.whole)
                    f.commit();
                else
                    f.abandon();
            } catch (const PcFileError& e) {
                ADD_FAILURE() << "error " << e.number << " " << e.description.toStdString();
            }
            EXPECT_EQ(ReadFileBytes(file), c.after);
            EXPECT_EQ(names(), QStringList{name});
        }
        QFile::remove(file);
    }
}

// A name chosen because it was free is never put over another's file: one
// that another writer holds, or that exists by now, is passed over for the
// next free one.
TEST_F(SafeOutputFileTest, AFreeNameThatIsTakenMeanwhileGivesWayToTheNextFreeOne) {
    const QString chosen = path(QStringLiteral("Spwrt.txt"));
    SafeOutputFile::Options o;
    o.nextFreeName = [&](const QSet<QString>& passedOver) {
        for (int n = 1;; ++n) {
            const QString c = path(QStringLiteral("Spwrt%1.txt").arg(n, 3, 10, QLatin1Char('0')));
            if (!QFileInfo::exists(c) && !passedOver.contains(c)) return c;
        }
    };
    // A read-only file that took the name meanwhile is passed over too.
    WriteFileBytes(path(QStringLiteral("late.txt")), "READ ONLY\r\n");
    QFile::setPermissions(path(QStringLiteral("late.txt")), QFileDevice::ReadOwner);
    SafeOutputFile::Options late;
    late.nextFreeName = [&](const QSet<QString>&) { return path(QStringLiteral("late001.txt")); };
    SafeOutputFile lateFile;
    lateFile.open(path(QStringLiteral("late.txt")), late);
    EXPECT_EQ(lateFile.path(), path(QStringLiteral("late001.txt")));
    lateFile.discard();
    EXPECT_EQ(ReadFileBytes(path(QStringLiteral("late.txt"))), "READ ONLY\r\n");
    QFile::remove(path(QStringLiteral("late.txt")));
    // Another writer holds it.
    SafeOutputFile other;
    other.open(chosen, as(Mode::Replace));
    SafeOutputFile f;
    f.open(chosen, o);
    EXPECT_EQ(f.path(), path(QStringLiteral("Spwrt001.txt")));
    f.write("MINE\r\n");
    // Meanwhile another program made the next name: it keeps it.
    WriteFileBytes(path(QStringLiteral("Spwrt001.txt")), "THEIRS\r\n");
    f.commit();
    EXPECT_EQ(f.path(), path(QStringLiteral("Spwrt002.txt")));
    other.write("OTHER\r\n");
    other.commit();
    EXPECT_EQ(ReadFileBytes(chosen), "OTHER\r\n");
    EXPECT_EQ(ReadFileBytes(path(QStringLiteral("Spwrt001.txt"))), "THEIRS\r\n");
    EXPECT_EQ(ReadFileBytes(path(QStringLiteral("Spwrt002.txt"))), "MINE\r\n");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Spwrt.txt"), QStringLiteral("Spwrt001.txt"),
                                    QStringLiteral("Spwrt002.txt")}));
}

// A name chosen because it was free that anything took meanwhile, a pipe or
// a folder included, is passed over for the next free one and stays as it was.
TEST_F(SafeOutputFileTest, AFreeNameThatAnythingTookMeanwhileIsPassedOver) {
    const struct {
        const char* name;
        mode_t type;
    } cases[] = {{"pipe.txt", S_IFIFO}, {"socket.txt", S_IFSOCK}, {"folder.txt", S_IFDIR}, {"dangling.txt", S_IFLNK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString taken = path(QString::fromLatin1(c.name));
        const QByteArray p = QFile::encodeName(taken);
        ASSERT_EQ(c.type == S_IFDIR   ? ::mkdir(p.constData(), 0700)
                  : c.type == S_IFLNK ? ::symlink("/nonexistent/x", p.constData())
                                      : ::mknod(p.constData(), c.type | 0600, 0),
                  0);
        SafeOutputFile::Options o;
        o.nextFreeName = [&](const QSet<QString>&) { return taken + QStringLiteral(".001"); };
        SafeOutputFile f;
        f.open(taken, o);
        f.write("MINE\r\n");
        f.commit();
        EXPECT_EQ(f.path(), taken + QStringLiteral(".001"));
        EXPECT_EQ(ReadFileBytes(taken + QStringLiteral(".001")), "MINE\r\n");
        struct stat st {};
        ASSERT_EQ(::lstat(p.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
}

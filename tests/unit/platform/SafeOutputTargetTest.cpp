// SafeOutputFile, finding the target: links, what stands at the name, the folder opened once.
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

TEST_F(SafeOutputFileTest, NoLinkIsWrittenThrough) {
    const QString victim = path(QStringLiteral("victim.txt"));
    WriteFileBytes(victim, "NOT YOURS\r\n");
    // A link planted where the file beside the target would go is passed over.
    ASSERT_TRUE(QFile::link(victim, target + QStringLiteral(".part")));
    {
        SafeOutputFile f;
        f.open(target, as(Mode::Replace));
        f.write("NEW\r\n");
        f.commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "NEW\r\n");
    EXPECT_EQ(ReadFileBytes(victim), "NOT YOURS\r\n");
}

// A link at the target is followed only where it and the file it names are
// the user's own (as the kernel's protected links are in a shared folder,
// wherever it stands); a followed link stays a link and its file is written
// beside itself. Any other link is refused before anything is written, and
// link and file stay as they were.
TEST_F(SafeOutputFileTest, ALinkIsFollowedOnlyWhereItAndItsFileAreTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    const uid_t other = 65534;
    const struct {
        const char* what;
        bool linkMine, fileMine, fileThere, viaOtherLink;
    } cases[] = {
        {"link and file mine", true, true, true, false},
        {"my link naming nothing yet", true, true, false, false},
        {"my link, another user's file", true, false, true, false},
        {"another user's link, my file", false, true, true, false},
        {"another user's link and file", false, false, true, false},
        {"my link through another user's link to my file", true, true, true, true},
    };
    // A folder of the user's own, and one that every user writes (sticky, as /tmp).
    const QString own = path(QStringLiteral("own")), shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(own) && QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    for (const QString& folder : {own, shared}) {
        for (const Mode mode : {Mode::Replace, Mode::Add}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (mode == Mode::Add ? ", adding" : ", replacing") +
                             (folder == shared ? ", shared folder" : ""));
                QTemporaryDir elsewhere;
                const QString file = elsewhere.filePath(QStringLiteral("theirs.txt"));
                const QByteArray nativeFile = QFile::encodeName(file);
                if (c.fileThere) {
                    WriteFileBytes(file, "EARLIER\r\n");
                    ASSERT_EQ(::chmod(nativeFile.constData(), 0640), 0);
                    if (!c.fileMine) {
                        ASSERT_EQ(::chown(nativeFile.constData(), other, other), 0);
                    }
                }
                QString named = file;
                if (c.viaOtherLink) {
                    named = elsewhere.filePath(QStringLiteral("between"));
                    ASSERT_TRUE(QFile::link(file, named));
                    ASSERT_EQ(::lchown(QFile::encodeName(named).constData(), other, other), 0);
                }
                const QString link = folder + QStringLiteral("/report.txt");
                QFile::remove(link);
                ASSERT_TRUE(QFile::link(named, link));
                if (!c.linkMine) {
                    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), other, other), 0);
                }
                const bool followed = c.linkMine && c.fileMine && !c.viaOtherLink;

                SafeOutputFile f;
                if (!followed) {
                    for (const auto& attempt : std::initializer_list<std::function<void()>>{
                             [&] { SafeOutputFile::check(link, as(mode)); }, [&] { f.open(link, as(mode)); }}) {
                        try {
                            attempt();
                            ADD_FAILURE() << "written through another user's link";
                        } catch (const PcFileError& e) {
                            EXPECT_EQ(e.description,
                                      link + QStringLiteral(" is a link to a file of another user, not written"));
                        }
                    }
                    EXPECT_EQ(ReadFileBytes(file), "EARLIER\r\n");
                    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(named).absoluteFilePath());
                    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                              QStringList{QStringLiteral("report.txt")});
                    continue;
                }
                SafeOutputFile::check(link, as(mode));
                f.open(link, as(mode));
                f.write("NEW\r\n");
                f.commit();
                EXPECT_EQ(f.path(), link);
                EXPECT_TRUE(QFileInfo(link).isSymLink());
                EXPECT_EQ(ReadFileBytes(file), c.fileThere && mode == Mode::Add ? "EARLIER\r\nNEW\r\n" : "NEW\r\n");
                if (c.fileThere) {
                    EXPECT_EQ(modeOf(file), mode_t(0640));
                }
                EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          QStringList{QStringLiteral("theirs.txt")});
            }
        }
    }
}

// Every link on the way counts, a folder's too: a name reached through
// another user's folder link, or through a link of the user's own to another
// user's folder, is refused, and the message names that link; the user's own
// links to the user's own folders are followed, and the file they lead to is
// replaced beside itself.
TEST_F(SafeOutputFileTest, EveryLinkOnTheWayCountsFoldersToo) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    const uid_t other = 65534;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const auto at = [&](const char* name) { return real + QLatin1Char('/') + QLatin1String(name); };
    ASSERT_TRUE(QDir(real).mkdir(QStringLiteral("fake")) && QDir(real).mkdir(QStringLiteral("theirs")) &&
                QDir(real).mkdir(QStringLiteral("own")));
    ASSERT_EQ(::chown(QFile::encodeName(at("theirs")).constData(), other, other), 0);
    const QString file = at("fake/report.txt"), theirFile = at("theirs/report.txt");
    ASSERT_TRUE(QFile::link(at("fake"), at("dl")));  // another user's link to the user's folder
    ASSERT_EQ(::lchown(QFile::encodeName(at("dl")).constData(), other, other), 0);
    ASSERT_TRUE(QFile::link(at("fake"), at("mine")));      // the user's own, to the user's folder
    ASSERT_TRUE(QFile::link(at("theirs"), at("tothem")));  // the user's own, to another user's folder
    ASSERT_TRUE(QFile::link(at("dl/report.txt"), at("own/via-dl.txt")));
    ASSERT_TRUE(QFile::link(at("mine/report.txt"), at("own/via-mine.txt")));
    const struct {
        const char* what;
        const char* name;
        const char* refusedLink;  // null: followed
    } cases[] = {
        {"the user's own link through another user's folder link", "own/via-dl.txt", "dl"},
        {"a folder link of another user in the name given", "dl/report.txt", "dl"},
        {"the user's own folder link to another user's folder", "tothem/report.txt", "tothem"},
        {"the user's own folder link to the user's folder", "mine/report.txt", nullptr},
        {"the user's own link through the user's own folder link", "own/via-mine.txt", nullptr},
    };
    for (const Mode mode : {Mode::Replace, Mode::Add}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mode == Mode::Add ? ", adding" : ", replacing"));
            for (const QString& f : {file, theirFile}) {
                WriteFileBytes(f, "EARLIER\r\n");
                ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0640), 0);
            }
            const QString name = at(c.name);
            SafeOutputFile f;
            if (c.refusedLink) {
                for (const auto& attempt : std::initializer_list<std::function<void()>>{
                         [&] { SafeOutputFile::check(name, as(mode)); }, [&] { f.open(name, as(mode)); }}) {
                    try {
                        attempt();
                        ADD_FAILURE() << "written through a link of another user";
                    } catch (const PcFileError& e) {
                        EXPECT_EQ(
                            e.description,
                            at(c.refusedLink) + QStringLiteral(" is a link to a folder of another user, not written"));
                    }
                }
            } else {
                SafeOutputFile::check(name, as(mode));
                f.open(name, as(mode));
                f.write("NEW\r\n");
                f.commit();
                EXPECT_EQ(f.path(), name);
                EXPECT_EQ(f.writtenFile(), file);
            }
            EXPECT_EQ(ReadFileBytes(file),
                      !c.refusedLink ? mode == Mode::Add ? "EARLIER\r\nNEW\r\n" : "NEW\r\n" : "EARLIER\r\n");
            EXPECT_EQ(ReadFileBytes(theirFile), "EARLIER\r\n");
            EXPECT_EQ(modeOf(file), mode_t(0640));
            for (const char* folder : {"fake", "theirs"})
                EXPECT_EQ(QDir(at(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          QStringList{QStringLiteral("report.txt")});
            EXPECT_TRUE(QFileInfo(at("own/via-dl.txt")).isSymLink() && QFileInfo(at("mine")).isSymLink());
        }
    }
}

// A file of another user in a folder that someone besides its owner may
// write (others or the group, sticky or not) is neither added to nor
// replaced: either would hand them the report. It keeps its bytes, owner and
// mode, and nothing is left beside it; in a folder only the running user may
// write, such a file is written as asked.
TEST_F(SafeOutputFileTest, AFileOfAnotherUserInAFolderOthersMayWriteIsNotWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    const uid_t other = 65534;
    const QString folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/daily.txt");
    const struct {
        mode_t folderMode;
        bool refused;
    } cases[] = {{01777, true}, {0777, true}, {0770, true}, {0755, false}};
    for (const auto& c : cases) {
        for (const Mode mode : {Mode::Add, Mode::Replace}) {
            SCOPED_TRACE(QString::number(c.folderMode, 8).toStdString() + (mode == Mode::Add ? " add" : " replace"));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
            QFile::remove(file);
            WriteFileBytes(file, "THEIRS\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), other, other), 0);
            SafeOutputFile f;
            try {
                f.open(file, as(mode));
                f.write("REPORT\r\n");
                f.commit();
                EXPECT_FALSE(c.refused) << "written into another user's file in a folder others may write";
            } catch (const PcFileError& e) {
                EXPECT_TRUE(c.refused) << e.description.toStdString();
                EXPECT_EQ(e.description,
                          file + QStringLiteral(" is a file of another user in a shared folder, not written"));
            }
            if (c.refused) {
                EXPECT_EQ(ReadFileBytes(file), "THEIRS\r\n");
                EXPECT_EQ(QFileInfo(file).ownerId(), other);
                EXPECT_EQ(modeOf(file), mode_t(0666));
                EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          QStringList{QStringLiteral("daily.txt")});
            } else {
                EXPECT_TRUE(ReadFileBytes(file).ends_with("REPORT\r\n"));
            }
        }
    }
}

TEST_F(SafeOutputFileTest, ALinkToAFileOnAnotherFileSystemIsReplacedBesideThatFile) {
    QTemporaryDir memory(QStringLiteral("/dev/shm/swdesk-XXXXXX"));
    struct stat here {
    }, there{};
    if (!memory.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(memory.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString file = memory.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(QFile::link(file, target));
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "replacing the file" : "no file yet");
        QFile::remove(file);
        if (earlier) {
            WriteFileBytes(file, "EARLIER\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        }
        SafeOutputFile f;
        f.open(target, as(Mode::Replace));
        f.write("NEW\r\n");
        f.commit();
        EXPECT_EQ(ReadFileBytes(file), "NEW\r\n");
        if (earlier) {
            EXPECT_EQ(modeOf(file), mode_t(0640));
        }
        EXPECT_TRUE(QFileInfo(target).isSymLink());
        EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
        EXPECT_EQ(QDir(memory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("kept.txt")});
    }
}

TEST_F(SafeOutputFileTest, TheCheckFindsWhatOpenWouldMeetAndChangesNothing) {
    WriteFileBytes(path(QStringLiteral("readonly.txt")), "KEEP");
    QFile::setPermissions(path(QStringLiteral("readonly.txt")), QFileDevice::ReadOwner);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const bool root = ::geteuid() == 0;
    const struct {
        QString file;
        Mode mode;
        int number;  // 0: no error
    } cases[] = {
        {path(QStringLiteral("missing/out.txt")), Mode::Replace, 76},
        {path(QStringLiteral("readonly.txt/x.txt")), Mode::Replace, 76},
        {path(QStringLiteral("folder")), Mode::Replace, 75},
        {path(QStringLiteral("folder")), Mode::Add, 75},
        {QString(), Mode::Replace, 75},
        {path(QStringLiteral("readonly.txt")), Mode::Replace, root ? 0 : 75},
        {path(QStringLiteral("readonly.txt")), Mode::Add, root ? 0 : 75},
        {path(QStringLiteral("new.txt")), Mode::Add, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            SafeOutputFile::check(c.file, as(c.mode));
            EXPECT_EQ(c.number, 0);
        } catch (const PcFileError& e) {
            EXPECT_EQ(e.number, c.number);
        }
    }
    EXPECT_EQ(ReadFileBytes(path(QStringLiteral("readonly.txt"))), "KEEP");
    EXPECT_EQ(names(), QStringList{QStringLiteral("readonly.txt")});
}

// The target is resolved once, at open; a folder on its way that its owner
// (another user) swaps for a link to another folder while the run waits for
// the file is not followed: the file of the same name there stays as it was.
TEST_F(SafeOutputFileTest, AFolderSwappedForALinkWhileTheRunWaitsIsNotFollowed) {
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("report.txt"));
    for (Mode mode : {Mode::Replace, Mode::Add}) {
        SCOPED_TRACE(int(mode));
        const QString sub = path(QStringLiteral("sub")), moved = path(QStringLiteral("sub.old"));
        QFile::remove(sub);
        QDir(moved).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(sub));
        const QString file = sub + QStringLiteral("/report.txt");
        WriteFileBytes(file, "EARLIER\r\n");
        WriteFileBytes(other, "NOT YOURS\r\n");
        std::optional<SafeOutputFile> first(std::in_place);
        first->open(file, as(Mode::Add));
        SafeOutputFile::Options o = as(mode);
        o.pause = [&](qint64) {
            if (!first) return;
            first->abandon();
            first.reset();
            ASSERT_TRUE(QFile::rename(sub, moved));
            ASSERT_TRUE(QFile::link(elsewhere.path(), sub));
        };
        SafeOutputFile second;
        try {
            second.open(file, o);
            second.write("NEW\r\n");
            second.commit();
            ADD_FAILURE() << "written through the swapped folder";
        } catch (const PcFileError&) {
        }
        EXPECT_EQ(ReadFileBytes(other), "NOT YOURS\r\n");
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("report.txt")});
        EXPECT_EQ(ReadFileBytes(moved + QStringLiteral("/report.txt")), "EARLIER\r\n");
    }
}

// A folder renamed while its file is written (and perhaps a link put at its
// old name, to it or to another folder): the lock, the record of the
// addition and the file beside all stay with the folder found at open. The
// addition ends whole in the file found at open; the replacement fails, as
// its name no longer leads to its folder, and leaves the file as it was.
// Neither leaves anything of its own in either folder, so that the next run
// there cuts nothing back, and the other folder is never touched.
TEST_F(SafeOutputFileTest, AFolderMovedWhileItsFileIsWrittenKeepsNoLockRecordOrFileBeside) {
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("report.txt"));
    const QString sub = path(QStringLiteral("sub")), moved = path(QStringLiteral("sub.old"));
    const struct {
        const char* what;
        std::function<void()> after;  // what stands at the folder's name once it was moved
    } cases[] = {
        {"renamed", [] {}},
        {"renamed, a link to it at its name", [&] { ASSERT_TRUE(QFile::link(moved, sub)); }},
        {"renamed, a link to another folder at its name", [&] { ASSERT_TRUE(QFile::link(elsewhere.path(), sub)); }}};
    const auto everything = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const auto& c : cases) {
        for (const Mode mode : {Mode::Add, Mode::Replace}) {
            SCOPED_TRACE(std::string(c.what) + (mode == Mode::Add ? ", adding" : ", replacing"));
            QFile::remove(sub);
            QDir(sub).removeRecursively();
            QDir(moved).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(sub));
            const QString file = sub + QStringLiteral("/report.txt");
            WriteFileBytes(file, "EARLIER\r\n");
            WriteFileBytes(other, "NOT THIS ONE\r\n");
            SafeOutputFile f;
            f.open(file, as(mode));
            f.write("NEW\r\n");
            f.flush();
            ASSERT_TRUE(QFile::rename(sub, moved));
            c.after();
            if (mode == Mode::Add) {
                f.commit();
            } else {
                EXPECT_THROW(f.commit(), PcFileError);
            }
            const std::string whole = mode == Mode::Add ? "EARLIER\r\nNEW\r\n" : "EARLIER\r\n";
            EXPECT_EQ(ReadFileBytes(moved + QStringLiteral("/report.txt")), whole);
            EXPECT_EQ(everything(moved), QStringList{QStringLiteral("report.txt")});
            // The folder is back; the next run that writes there takes nothing for a killed run's.
            QFile::remove(sub);
            ASSERT_TRUE(QFile::rename(moved, sub));
            SafeOutputFile next;
            next.open(sub + QStringLiteral("/other.txt"), as(Mode::Replace));
            next.write("OTHER\r\n");
            next.commit();
            EXPECT_EQ(ReadFileBytes(file), whole);
            EXPECT_EQ(everything(sub), QStringList({QStringLiteral("other.txt"), QStringLiteral("report.txt")}));
            EXPECT_EQ(ReadFileBytes(other), "NOT THIS ONE\r\n");
            EXPECT_EQ(everything(elsewhere.path()), QStringList{QStringLiteral("report.txt")});
        }
    }
}

// Only plain files are written: a pipe, a socket, a folder or a device at the
// name is refused by the check and by open, which never blocks on it, and it
// stays what it was.
void ExpectRefusedAndKept(const QString& special, mode_t type, const char* what) {
    for (Mode mode : {Mode::Replace, Mode::Add}) {
        SCOPED_TRACE(special.toStdString() + (mode == Mode::Add ? " add" : " replace"));
        SafeOutputFile::Options o;
        o.mode = mode;
        try {
            SafeOutputFile::check(special, o);
            ADD_FAILURE() << "passed the check";
        } catch (const PcFileError& e) {
            EXPECT_EQ(e.number, 75);
            EXPECT_EQ(e.description, special + QStringLiteral(" is ") + QString::fromLatin1(what) +
                                         QStringLiteral(", not a plain file"));
        }
        SafeOutputFile f;
        EXPECT_THROW(f.open(special, o), PcFileError);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(special).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, type);
    }
}

TEST_F(SafeOutputFileTest, APipeASocketOrAFolderIsRefusedAndStaysAsItWas) {
    const struct {
        const char* name;
        mode_t type;
        const char* what;
    } cases[] = {{"pipe", S_IFIFO, "a pipe (FIFO)"}, {"socket", S_IFSOCK, "a socket"}, {"folder", S_IFDIR, "a folder"}};
    for (const auto& c : cases) {
        const QByteArray p = QFile::encodeName(path(QString::fromLatin1(c.name)));
        ASSERT_EQ(c.type == S_IFDIR ? ::mkdir(p.constData(), 0700) : ::mknod(p.constData(), c.type | 0600, 0), 0);
        ExpectRefusedAndKept(path(QString::fromLatin1(c.name)), c.type, c.what);
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral("pipe"), QStringLiteral("socket")}));
}

TEST_F(SafeOutputFileTest, ADeviceNodeIsRefusedAndStaysAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a device node";
    const QString device = path(QStringLiteral("null"));
    ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    ExpectRefusedAndKept(device, S_IFCHR, "a device");
}

// SafeOutputFile, the lock: one writer of a name at a time.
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

// Two writers of one file at once (two runs, or two reports of one run): the
// second waits, within its limit, and is then refused; the first writes the
// file as if alone. Nothing is mixed in and nothing cut.
TEST_F(SafeOutputFileTest, ASecondWriterOfTheSameFileWaitsThenIsRefused) {
    for (Mode first : {Mode::Replace, Mode::Add}) {
        for (Mode second : {Mode::Replace, Mode::Add}) {
            SCOPED_TRACE(std::to_string(int(first)) + "/" + std::to_string(int(second)));
            WriteFileBytes(target, "EARLIER\r\n");
            SafeOutputFile a;
            a.open(target, as(first));
            a.write("FIRST\r\n");
            a.flush();
            qint64 waited = 0;
            SafeOutputFile::Options o = as(second);
            o.lockWaitMs = 3000;
            o.pause = [&](qint64 ms) { waited += ms; };
            SafeOutputFile b;
            try {
                b.open(target, o);
                ADD_FAILURE() << "a second writer of the file";
            } catch (const PcFileError& e) {
                EXPECT_EQ(e.number, 70);
                EXPECT_EQ(e.description, target + QStringLiteral(" is being written by another program"));
            }
            EXPECT_GE(waited, 3000);
            EXPECT_LT(waited, 3500);
            EXPECT_FALSE(b.isOpen());
            a.write("MORE\r\n");
            a.commit();
            EXPECT_EQ(ReadFileBytes(target), first == Mode::Add ? "EARLIER\r\nFIRST\r\nMORE\r\n" : "FIRST\r\nMORE\r\n");
            EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
        }
    }
}

// Once the first writer is done, the second goes ahead with the file as the
// first left it.
TEST_F(SafeOutputFileTest, AWaitingWriterGoesOnWithWhatTheFirstLeft) {
    WriteFileBytes(target, "EARLIER\r\n");
    SafeOutputFile a;
    a.open(target, as(Mode::Add));
    a.write("FIRST\r\n");
    SafeOutputFile::Options o = as(Mode::Add);
    o.pause = [&](qint64) {
        if (a.isOpen()) a.commit();
    };
    SafeOutputFile b;
    b.open(target, o);
    b.write("SECOND\r\n");
    b.commit();
    EXPECT_EQ(ReadFileBytes(target), "EARLIER\r\nFIRST\r\nSECOND\r\n");
    EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
}

// What stands at a name's lock that is not a lock of this user's own (a file
// another user put there, in a folder several users write; a second name of
// one of the user's files) is never taken over: nothing it records is cut,
// nothing of it is emptied, and the file it locks is refused.
TEST_F(SafeOutputFileTest, ALockFileThatIsNotTheUsersOwnIsNeverTakenOver) {
    const std::string earlier = "EARLIER, THE USER'S OWN\r\n";
    WriteFileBytes(target, earlier);
    QString lockName;
    {
        SafeOutputFile probe;
        probe.open(target, as(Mode::Add));
        for (const QString& n : names())
            if (n.startsWith(QStringLiteral(".swlk-"))) lockName = n;
        probe.abandon();
    }
    ASSERT_FALSE(lockName.isEmpty());
    const QByteArray lock = QFile::encodeName(path(lockName));
    const QString precious = path(QStringLiteral("precious.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // A record that would cut the whole file away.
    const std::string record = "add " + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + " 0 0 " +
                               std::to_string(st.st_size) + ' ' +
                               QByteArray::fromStdString(earlier.substr(0, 16)).toHex().toStdString() + "\nreport.txt";
    const struct {
        const char* what;
        bool anotherUser;
    } cases[] = {{"another user's record", true}, {"a second name of another file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.anotherUser && ::geteuid() != 0) continue;  // only root gives a file to another user
        WriteFileBytes(precious, record);
        if (c.anotherUser) {
            ASSERT_TRUE(QFile::rename(precious, QFile::decodeName(lock)));
            ASSERT_EQ(::chmod(lock.constData(), 0666), 0);
            ASSERT_EQ(::chown(lock.constData(), 65534, 65534), 0);
        } else {
            ASSERT_EQ(::link(QFile::encodeName(precious).constData(), lock.constData()), 0);
        }
        for (Mode mode : {Mode::Add, Mode::Replace}) {
            SafeOutputFile::Options o = as(mode);
            o.lockWaitMs = 300;
            o.pause = [](qint64) {};
            SafeOutputFile f;
            try {
                f.open(target, o);
                ADD_FAILURE() << "took a lock that is not its own";
                f.abandon();
            } catch (const PcFileError& e) {
                EXPECT_EQ(e.description, target + QStringLiteral(" is being written by another program"));
            }
            EXPECT_EQ(ReadFileBytes(target), earlier);
            EXPECT_EQ(ReadFileBytes(QFile::decodeName(lock)), record);
        }
        ASSERT_EQ(::unlink(lock.constData()), 0);
        QFile::remove(precious);
    }
    EXPECT_EQ(names(), QStringList{QStringLiteral("report.txt")});
}

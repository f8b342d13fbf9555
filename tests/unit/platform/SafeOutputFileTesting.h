#pragma once
// The fixture of SafeOutputFile's tests: a folder of the test's own and runs killed while they write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "platform/SafeOutputFile.h"

using Mode = SafeOutputFile::Mode;

// One fixture for the files of every job (not in an anonymous namespace: a
// test suite has one fixture class across them).
class SafeOutputFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString target = path(QStringLiteral("report.txt"));
    // Every name in the folder: what a failure left behind.
    QStringList names() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static mode_t modeOf(const QString& p) {
        struct stat st {};
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 07777;
    }
    static SafeOutputFile::Options as(Mode mode) {
        SafeOutputFile::Options o;
        o.mode = mode;
        return o;
    }
    // A run that writes `bytes` to the target (or `to`) and is killed (SIGKILL) before it ends.
    void killedWhileWriting(Mode mode, const std::string& bytes, const QString& to = {}) const {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* f = new SafeOutputFile;
            f->open(to.isEmpty() ? target : to, as(mode));
            f->write(bytes);
            f->flush();
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // A writer with no run of its own tidies at every open: what this
    // process opens next stands for the next run.
    void killedWhileAdding(const std::string& bytes) const { killedWhileWriting(Mode::Add, bytes); }
};

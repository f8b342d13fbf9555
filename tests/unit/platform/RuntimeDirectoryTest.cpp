/*
 * These tests check EnsureRuntimeDirectory against what a session may leave in XDG_RUNTIME_DIR and
 * in the usual folder "runtime-<euid>" under TMPDIR. Each case runs in its own temporary root,
 * with TMPDIR pointed into it. SavedEnvironment puts both variables back afterwards. After the
 * call, the returned folder must be the one exported in XDG_RUNTIME_DIR, a directory owned by the
 * effective user with mode 0700, and either the given folder, the usual folder, or a fresh sibling
 * named after the usual one. The root-only test hands the usual folder to another owner and
 * expects a fresh one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/RuntimeDirectory.h"

namespace {
// The variables this test changes, given back afterwards.
struct SavedEnvironment {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), tmp = qgetenv("TMPDIR");
    // A separate flag tells "unset" apart from "set to empty", since qgetenv returns an empty
    // array for both. This lets the destructor restore exactly the earlier state.
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    ~SavedEnvironment() {
        hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
        hadTmp ? qputenv("TMPDIR", tmp) : qunsetenv("TMPDIR");
    }
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    // lstat reports a link as itself rather than as its target. 07777 keeps the permission bits
    // plus the setuid, setgid and sticky bits. A missing path gives 0.
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool privateFolder(const QString& path) {
    struct stat st {};
    // Because lstat is used, a link to a directory fails S_ISDIR. The 0777 mask ignores the
    // special bits, so only owner-only access passes.
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

QString makeFolder(const QString& path, mode_t mode) {
    QDir().mkpath(path);
    // chmod sets the exact mode, whatever mode mkpath created with. Only the last folder of the
    // path gets it.
    chmod(QFile::encodeName(path).constData(), mode);
    return path;
}
}  // namespace

// Whatever the session left, the program ends up with a runtime folder of its
// own that nobody else owns or can enter, and never changes another's folder.
TEST(RuntimeDirectory, AlwaysAPrivateFolderOfTheUsersOwn) {
    const QString uid = QString::number(geteuid());
    enum Expect { Given, Usual, Fresh };
    struct Case {
        const char* name;
        std::function<QString(const QString& root)> arrange;  // returns the XDG_RUNTIME_DIR to give, or null
        Expect expect;
    };
    const std::vector<Case> cases = {
        {"not set", [](const QString&) { return QString(); }, Usual},
        {"set to an empty text", [](const QString&) { return QStringLiteral(""); }, Usual},
        {"a private folder of ours is kept", [](const QString& root) { return makeFolder(root + "/mine", 0700); },
         Given},
        {"a folder open to others is not used", [](const QString& root) { return makeFolder(root + "/open", 0755); },
         Usual},
        {"a folder that does not exist", [](const QString& root) { return root + "/gone"; }, Usual},
        {"the usual folder, too open, is closed and used",
         [uid](const QString& root) {
             // A usual folder open to everyone is expected to be kept and tightened to 0700, which
             // privateFolder checks.
             makeFolder(root + "/tmp/runtime-" + uid, 0777);
             return QString();
         },
         Usual},
        {"a link in the usual place is not followed",
         [uid](const QString& root) {
             makeFolder(root + "/elsewhere", 0700);
             // A link in the usual place must be neither used nor changed. The result is a fresh
             // "runtime-<uid>-…" sibling, and the link's target keeps mode 0700.
             QFile::link(root + "/elsewhere", root + "/tmp/runtime-" + uid);
             return QString();
         },
         Fresh},
        {"a plain file in the usual place",
         [uid](const QString& root) {
             QFile f(root + "/tmp/runtime-" + uid);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return QString();
         },
         Fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedEnvironment saved;
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/tmp");
        qputenv("TMPDIR", QFile::encodeName(root.path() + "/tmp"));
        const QString given = c.arrange(root.path());
        given.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", QFile::encodeName(given));
        // The given folder's mode is taken before the call, so a rejected folder can be checked as
        // unchanged afterwards. For the missing folder this is 0 before and after.
        const mode_t givenMode = given.isEmpty() ? 0 : modeOf(given);

        const QString folder = EnsureRuntimeDirectory();
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), folder);
        EXPECT_TRUE(privateFolder(folder)) << folder.toStdString();
        const QString usual = root.path() + "/tmp/runtime-" + uid;
        switch (c.expect) {
            case Given: EXPECT_EQ(folder, given); break;
            case Usual: EXPECT_EQ(folder, usual); break;
            case Fresh:
                EXPECT_TRUE(folder.startsWith(usual + "-")) << folder.toStdString();
                // In the plain-file case "elsewhere" does not exist, so modeOf gives 0 and 0 is
                // expected.
                EXPECT_EQ(modeOf(root.path() + "/elsewhere"), QFile::exists(root.path() + "/elsewhere") ? 0700u : 0u);
                break;
        }
        if (!given.isEmpty() && c.expect != Given) {
            EXPECT_EQ(modeOf(given), givenMode);  // left as it was
        }
    }
}

TEST(RuntimeDirectory, AFolderOfAnotherUserInTheUsualPlaceIsNotTaken) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    SavedEnvironment saved;
    QTemporaryDir root;
    // The usual name ends in 0 because the test only runs with effective uid 0.
    const QString usual = root.path() + "/runtime-0";
    makeFolder(usual, 0700);
    ASSERT_EQ(chown(QFile::encodeName(usual).constData(), 65534, 65534), 0);
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = EnsureRuntimeDirectory();
    EXPECT_TRUE(folder.startsWith(usual + "-")) << folder.toStdString();
    EXPECT_TRUE(privateFolder(folder));
}

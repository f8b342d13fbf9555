/*
 * Checks the two path providers. DesktopPaths builds its config and cache folders from the XDG
 * variables and takes the application folder from Qt. TempPaths puts every folder under a root it
 * is given. The environment is put back after reading, so later tests see the values they started
 * with.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/DesktopPaths.h"
#include "tests/doubles/TempPaths.h"
#include "tests/support/TestSupport.h"

TEST(DesktopPaths, FoldersOfADesktopInstall) {
    ensureApplication();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // These are set before DesktopPaths is built, so each expected folder is the variable's value
    // plus one subfolder.
    qputenv("XDG_CONFIG_HOME", "/home/ann/.config");
    qputenv("XDG_CACHE_HOME", "/home/ann/.cache");
    DesktopPaths paths;
    EXPECT_EQ(paths.configPath(), QStringLiteral("/home/ann/.config/Tolvane"));
    EXPECT_EQ(paths.cachePath(), QStringLiteral("/home/ann/.cache/Tolvane"));
    auto restore = [](const char* name, const QByteArray& old) {
        // An empty saved value is treated as unset, so a variable that was set but empty comes
        // back unset.
        if (old.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, old);
    };
    restore("XDG_CONFIG_HOME", oldConfig);
    restore("XDG_CACHE_HOME", oldCache);
    EXPECT_EQ(paths.appPath(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(paths.tempPath().endsWith(QDir::separator()));
    EXPECT_TRUE(QFileInfo(paths.tempPath()).isDir());
    EXPECT_FALSE(paths.appPath().endsWith(QDir::separator()));
    // A path containing a blank comes back from shortPath unchanged.
    EXPECT_EQ(paths.shortPath(QStringLiteral("/a long/name.txt")), QStringLiteral("/a long/name.txt"));
}

TEST(TempPaths, EveryFolderLivesUnderTheRoot) {
    QTemporaryDir dir;
    TempPaths paths(dir.path());
    for (const QString& p :
         {paths.appPath(), paths.tempPath(), paths.configPath(), paths.systemPath(), paths.cachePath()}) {
        // The prefix includes the slash, so a sibling folder whose name only starts with the
        // root's name would fail.
        EXPECT_TRUE(p.startsWith(dir.path() + QLatin1Char('/'))) << p.toStdString();
        EXPECT_TRUE(QFileInfo(p).isDir()) << p.toStdString();
    }
    // Only tempPath is checked exactly: the root plus "tmp/", with its trailing slash.
    EXPECT_EQ(paths.tempPath(), dir.path() + QStringLiteral("/tmp/"));
}

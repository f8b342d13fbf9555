/*
 * Tests how outside programs are started. splitCommandLine breaks a line at blanks outside double
 * quotes and gives shell characters no meaning. QProcessStarter runs and starts real processes and
 * times its runs with a Clock from a factory. RecordingProcessStarter records each start and run,
 * and its answers come from the test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Clock.h"
#include "platform/QProcessStarter.h"
#include "tests/doubles/RecordingProcessStarter.h"
#include "tests/doubles/VirtualClock.h"
#include "tests/support/TestSupport.h"

TEST(ProcessStarter, CommandLinesSplitAtQuotedBlanksWithoutAShell) {
    // Quotes group words and are dropped. "$(", ";" and backquotes stay plain text. Leading,
    // trailing and repeated blanks make no empty parts, and an empty line gives no parts.
    const std::pair<const char*, QStringList> cases[] = {
        {"\"C:\\Program Files\\Netscape\\netscape.exe\" -compose",
         {"C:\\Program Files\\Netscape\\netscape.exe", "-compose"}},
        {"/usr/bin/mailer -compose /tmp/report one.htm", {"/usr/bin/mailer", "-compose", "/tmp/report", "one.htm"}},
        {"  msimn.exe   /mailurl:test ", {"msimn.exe", "/mailurl:test"}},
        {"notes \"a;b\" $(rm -rf x) `id`", {"notes", "a;b", "$(rm", "-rf", "x)", "`id`"}},
        {"", {}},
    };
    for (const auto& [line, parts] : cases)
        EXPECT_EQ(ProcessStarter::splitCommandLine(QString::fromLatin1(line)), parts) << line;
}

TEST(QProcessStarter, RunPassesEachArgumentAsItIsAndGivesTheExitCode) {
    ensureApplication();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("arg.txt"));
    VirtualClock clock;
    // The factory hands over the VirtualClock, so the test can read how long the starter waited.
    QProcessStarter starter([&] { return static_cast<Clock*>(&clock); });
    const QString tricky = QStringLiteral("a b;c $(id) 'q' \"d\"");
    // The script writes $1 into the file named by $2 and exits 3. Reading tricky back unchanged
    // shows each argument reached the program as one untouched string.
    EXPECT_EQ(starter.run(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$2\"; exit 3"),
                           QStringLiteral("sh"), tricky, out}),
              3);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), tricky);
    // A program that cannot be started gives -1.
    EXPECT_EQ(starter.run(dir.filePath(QStringLiteral("missing")), {}), -1);
}

TEST(QProcessStarter, ARunThatOutlivesItsLimitIsKilled) {
    ensureApplication();
    VirtualClock clock;
    QProcessStarter starter([&] { return static_cast<Clock*>(&clock); });
    // With a 2000 ms limit, the sleep is killed and the run returns -1, and the clock shows at
    // least the limit was waited.
    EXPECT_EQ(starter.run(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, 2000), -1);
    EXPECT_GE(clock.waited(), 2000);
}

TEST(QProcessStarter, StartGivesATaskIdOrZero) {
    ensureApplication();
    QProcessStarter starter;
    EXPECT_GT(starter.startTask(QStringLiteral("/bin/true"), {}, ProcessStarter::NormalFocus), 0);
    // startTask returns a positive task id on success and 0 when the program cannot start. start
    // with an empty program returns false.
    EXPECT_EQ(starter.startTask(QStringLiteral("/no/such/program"), {}, ProcessStarter::NormalFocus), 0);
    EXPECT_FALSE(starter.start(QString(), {}));
}

TEST(RecordingProcessStarter, RecordsStartsAndFailsForMissingPaths) {
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("msinfo32"));
    // An empty file at the path is enough for the recorder to count the program as present.
    QFile(exe).open(QIODevice::WriteOnly);
    RecordingProcessStarter starter;
    starter.unstartable = {QStringLiteral("notes")};
    // run() answers with the number of arguments, so the ftp run below gives 2.
    starter.onRun = [](const QString&, const QStringList& args) { return args.size(); };

    // Ids grow with each start, so the second start's id is greater than the first.
    const qint64 first = starter.startCommandLine(QStringLiteral("mailer -compose"), ProcessStarter::NormalFocus);
    EXPECT_GT(first, 0);
    EXPECT_GT(starter.startTask(exe, {}, ProcessStarter::MinimizedFocus), first);
    EXPECT_EQ(starter.startTask(dir.filePath(QStringLiteral("missing.exe")), {}, ProcessStarter::NormalFocus), 0);
    EXPECT_FALSE(starter.start(QStringLiteral("notes"), {}));
    EXPECT_EQ(starter.run(QStringLiteral("ftp"), {QStringLiteral("-s:u110149.dat"), QStringLiteral("host")}), 2);

    // All five calls are recorded, failures included: entry 2 is the missing path and entry 4 is
    // the run.
    ASSERT_EQ(starter.started().size(), 5u);
    EXPECT_EQ(starter.started()[1].style, ProcessStarter::MinimizedFocus);
    EXPECT_FALSE(starter.started()[2].started);
    EXPECT_TRUE(starter.started()[4].run);
    // commandLines holds only the three calls that went ahead, each as its program and arguments
    // joined by blanks.
    EXPECT_EQ(starter.commandLines(), QStringList({"mailer -compose", exe, "ftp -s:u110149.dat host"}));
}

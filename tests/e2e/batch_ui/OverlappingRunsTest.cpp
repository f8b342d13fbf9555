// Two real Swdesk batch runs at once against one hostsim, writing into one
// folder; a run killed in the middle of a report; targets that are no plain
// files. Whatever happens, every report ends whole in a file of its own (or
// added to the one file), or is refused with its message, and an earlier
// file that a failed report would have written is byte for byte as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

#include "tests/e2e/batch_ui/OverlappingRuns.h"

// "Add to file" from two runs into one file: the second waits for the first
// and adds after it, or, when the first is still writing after its wait, is
// refused; lines are never mixed and the file never cut.
TEST(OverlappingRuns, TwoRunsAddingToOneFile) {
    ASSERT_FALSE(wholeInvoice().isEmpty());
    const struct {
        const char* what;
        int firstReplyDelayMs;
        bool secondRefused;
    } cases[] = {// About a second of the host's pauses against the second's wait of ten.
                 {"the first ends within the wait", 100, false},
                 // A dozen replies of 2.5 s each: a slower machine only makes it longer.
                 {"the first writes for longer", 2500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoRuns runs(c.firstReplyDelayMs);
        const QString daily = runs.in(QStringLiteral("daily.txt"));
        writeEarlier(daily);
        for (BatchHost* b : {&runs.first, &runs.second}) b->remember("Add replace", QStringLiteral("False"));
        const auto [a, b] = runs.run({QStringLiteral("Text file=") + daily});
        EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
        EXPECT_EQ(b.exitCode, c.secondRefused ? kExitNotDelivered : 0) << b.err.toStdString();
        if (c.secondRefused) {
            EXPECT_TRUE(b.err.contains(daily + QStringLiteral(" is being written by another program")))
                << b.err.toStdString();
            EXPECT_TRUE(b.out.contains(QStringLiteral("FAILED    INVOICE"))) << b.out.toStdString();
            EXPECT_EQ(readAll(daily), kEarlier + wholeInvoice());
        } else {
            EXPECT_EQ(readAll(daily), kEarlier + wholeInvoice() + wholeInvoice());
        }
        EXPECT_EQ(runs.first.files(), QStringList{QStringLiteral("daily.txt")});
    }
}

// "Replace file" from two runs into one name that the first is still
// writing: the second is refused, and the file holds the first run's report
// whole (the earlier file until then).
TEST(OverlappingRuns, TwoRunsReplacingOneFile) {
    TwoRuns runs(2500);
    const QString daily = runs.in(QStringLiteral("daily.txt"));
    writeEarlier(daily);
    for (BatchHost* b : {&runs.first, &runs.second}) b->remember("Add replace", QStringLiteral("True"));
    const auto [a, b] = runs.run({QStringLiteral("Text file=") + daily});
    EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
    EXPECT_EQ(b.exitCode, kExitNotDelivered) << b.err.toStdString();
    EXPECT_TRUE(b.err.contains(QStringLiteral(" is being written by another program"))) << b.err.toStdString();
    EXPECT_EQ(readAll(daily), wholeInvoice());
    EXPECT_EQ(runs.first.files(), QStringList{QStringLiteral("daily.txt")});
}

// Both runs name the report from its attributes and find the same name free
// (the first name is an earlier file's): each report goes whole into a file of
// its own, the run's line names it, and the earlier file stays.
TEST(OverlappingRuns, TwoRunsChoosingTheSameFreeName) {
    TwoRuns runs(200);
    writeEarlier(runs.in(kInvoice + QStringLiteral(".txt")));
    const auto [a, b] = runs.run({});
    EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
    EXPECT_EQ(b.exitCode, 0) << b.err.toStdString();
    // Beside the earlier file, one numbered name of the report each (the
    // second takes the next free one when it finds the first's taken).
    QStringList names = runs.first.files();
    ASSERT_TRUE(names.removeOne(kInvoice + QStringLiteral(".txt")));
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char('|')).toStdString();
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith(kInvoice + QStringLiteral(" 00")) && name.endsWith(QStringLiteral(".txt")))
            << name.toStdString();
    EXPECT_EQ(runs.first.file(kInvoice + QStringLiteral(".txt")), kEarlier);
    for (const QString& name : names) EXPECT_EQ(runs.first.file(name), wholeInvoice()) << name.toStdString();
    // Each run says which of the two it wrote.
    EXPECT_NE(a.out, b.out);
    for (const RunResult* r : {&a, &b}) {
        const bool one = r->out.contains(QStringLiteral("written   ") + runs.in(names[0]));
        const bool two = r->out.contains(QStringLiteral("written   ") + runs.in(names[1]));
        EXPECT_NE(one, two) << r->out.toStdString();
    }
}

// A long automatic e-mail run (ten reports of three messages each, every
// report from a work file that goes when its messages have gone) with short
// runs of the same user starting and ending beside it, into the same "Save
// Path": each works in a folder of its own, so no short run's end takes the
// folder from under the long one between two of its work files. Every run
// delivers everything, every message goes, the user's file stays and no work
// folder is left.
TEST(OverlappingRuns, ALongMailRunBesideShortRunsOfTheSameUserLosesNoMessage) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    constexpr int kReports = 10, kLists = 3;
    const QTemporaryDir spool;
    for (int n = 1; n <= kReports; ++n) {
        std::string report = "name=REGIONS\njob=NIGHTLY\nuser=SWUSER\njobnumber=2000" + std::to_string(10 + n) +
                             "\nnumber=1\nwidth=80\nformtype=*STD\ndate=2024-06-30\ntime=23:59:01\n"
                             "userdata=JUNE\n[records]\n001 SALES BY REGION\n";
        for (int i = 1; i <= kLists; ++i)
            report += "   1MAILTO:r" + std::to_string(i) + "@x.org REPORT:" + std::to_string(i) + "\n   1REGION " +
                      std::to_string(i) + " widgets 12\n";
        HostSimFixture::writeSpooledFile(spool.path(), QStringLiteral("QGPL"), QStringLiteral("MAILQ"),
                                         QStringLiteral("R%1.splf").arg(n), report);
    }
    HostSimFaults slow;
    slow.replyDelayMs = 40;  // each report's work file comes a while after the last one went
    BatchHost mail(slow, spool.path());
    mail.remember("Mail server", sink.url());
    mail.remember("Mail TLS", QStringLiteral("No"));
    mail.remember("Mail sender", QStringLiteral("reports@acme.example"));
    mail.remember("Company name", QStringLiteral("ACME"));
    const QString daily = QDir(mail.outDir).filePath(QStringLiteral("daily.txt"));
    writeEarlier(daily);
    const QString mailSets = mail.settingsFile("m.spw", QStringLiteral("Outlook e-mail"), "MAILQ",
                                               {QStringLiteral("Email=False"), QStringLiteral("Auto send=1")});
    BatchHost shortRuns;
    shortRuns.remember("Save Path", mail.outDir);
    const QStringList shortArgs = invoiceOnly(shortRuns.settingsFile("t.spw", QStringLiteral("Text file")));

    QProcess longRun;
    mail.start(longRun, {QStringLiteral("SETS:") + mailSets, QStringLiteral("FILE:*ALL")});
    int shortOnes = 0;
    while (longRun.state() != QProcess::NotRunning && shortOnes < 12) {
        const RunResult r = shortRuns.run(shortArgs);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        ++shortOnes;
    }
    const RunResult r = mail.finish(longRun);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_GE(shortOnes, 2) << "the long run was over before the short ones could run beside it";
    EXPECT_EQ(sink.messages().size(), size_t(kReports * kLists)) << r.err.toStdString();
    EXPECT_EQ(readAll(daily), kEarlier);
    EXPECT_FALSE(QFileInfo::exists(QDir(mail.outDir).filePath(QStringLiteral("SWUSER")))) << "a work folder was left";
}

// The folder of the file a run adds to or replaces is renamed while the
// report arrives (and a link to it put at its old name): the addition ends
// whole in the file found at open, the replacement fails and leaves the file
// as it was, and neither leaves its lock, record or hidden file in the
// folder, so the next run into it, once it is back, cuts nothing back.
namespace {
// A run has opened its file in the folder and writes it: the hidden file
// beside the target is there, or the lock holds the record of an addition.
// (The lock alone is taken before the run checks that the folder is still
// where its name leads: a folder moved in between is one it never opened.)
bool aFileIsOpenForWriting(const QString& dir) {
    const QDir d(dir);
    if (!d.entryList({QStringLiteral(".swdl-*")}, QDir::Files | QDir::Hidden).isEmpty()) return true;
    for (const QFileInfo& lock : d.entryInfoList({QStringLiteral(".swlk-*")}, QDir::Files | QDir::Hidden))
        if (lock.size() > 0) return true;
    return false;
}
}  // namespace

TEST(OverlappingRuns, AFolderMovedWhileItsFileIsWrittenKeepsNothingOfTheRun) {
    const LongSpool longSpool;
    // Every pairing of the two is in SafeOutputFileTest; here the two runs' ends.
    for (const auto& [adds, linkBack] : {std::pair(true, true), std::pair(false, false)}) {
        SCOPED_TRACE(std::string(adds ? "adding" : "replacing") + (linkBack ? ", a link at the old name" : ""));
        HostSimFaults faults;
        faults.replyDelayMs = 10;
        BatchHost b(faults, longSpool.path());
        const QString sub = QDir(b.home.path()).filePath(QStringLiteral("reports"));
        const QString moved = sub + QStringLiteral(".old");
        QDir().mkpath(sub);
        const QString daily = sub + QStringLiteral("/daily.txt");
        writeEarlier(daily);
        b.remember("Add replace", adds ? QStringLiteral("False") : QStringLiteral("True"));
        const QString sets =
            b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
        QProcess run;
        b.start(run, invoiceOnly(sets));
        ASSERT_TRUE(serveUntil([&] { return aFileIsOpenForWriting(sub); })) << "the report never began";
        ASSERT_TRUE(QDir().rename(sub, moved));
        if (linkBack) {
            ASSERT_TRUE(QFile::link(moved, sub));
        }
        const RunResult r = b.finish(run);
        EXPECT_EQ(r.exitCode, adds ? 0 : kExitNotDelivered) << r.out.toStdString() << r.err.toStdString();
        const QByteArray left = readAll(moved + QStringLiteral("/daily.txt"));
        if (adds)
            EXPECT_TRUE(left.startsWith(kEarlier) && left.size() > kEarlier.size());
        else
            EXPECT_EQ(left, kEarlier);
        EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("daily.txt")});

        // Back in its place, the folder takes another run's file; the first file stays as the run left it.
        QFile::remove(sub);
        ASSERT_TRUE(QDir().rename(moved, sub));
        b.host.faults() = {};
        const QString other = sub + QStringLiteral("/other.txt");
        const RunResult next = b.run(invoiceOnly(
            b.settingsFile("o.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + other})));
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_EQ(readAll(daily), left);
    }
}

// A run killed (SIGKILL) in the middle of a report, then another run at
// once: a file being replaced is byte for byte as it was; one being added to
// (also through the user's own link) is cut back by the next run, which
// leaves it as it was or adds exactly its own report; the killed run's file
// beside the target and its lock are gone after the next run.
TEST(OverlappingRuns, ARunKilledInTheMiddleOfAReportLeavesTheEarlierFileAsItWas) {
    const LongSpool longSpool;
    const struct {
        const char* what;
        bool adds;
        const char* nextFile;  // the second run's file
        bool throughLink;      // the target is the user's link to a file in another folder
    } cases[] = {{"adding, the next run adds to the same file", true, "daily.txt", false},
                 {"adding, the next run writes another file of the folder", true, "other.txt", false},
                 {"adding through the user's own link, the next run adds through it", true, "daily.txt", true},
                 {"replacing, the next run replaces the same file", false, "daily.txt", false},
                 {"replacing, the next run writes another file of the folder", false, "other.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoRuns runs(20, longSpool.path());
        QTemporaryDir elsewhere;
        const QString daily = runs.in(QStringLiteral("daily.txt"));
        // The folder of the file written: the link's or the one of the file it names.
        const QString folder = c.throughLink ? elsewhere.path() : runs.first.outDir;
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("kept.txt")), daily));
        }
        writeEarlier(daily);
        const QString replace = c.adds ? QStringLiteral("False") : QStringLiteral("True");
        for (BatchHost* b : {&runs.first, &runs.second}) b->remember("Add replace", replace);
        const auto hidden = [&] {
            return QDir(folder).entryInfoList({QStringLiteral(".swdl-*"), QStringLiteral(".swlk-*")},
                                              QDir::Files | QDir::Hidden);
        };
        // What the killed run has handed to the disk: added to the file, or in
        // the new file beside it.
        auto arrived = [&] {
            if (c.adds) return QFileInfo(daily).size() - kEarlier.size();
            qint64 n = 0;
            for (const QFileInfo& f : hidden())
                if (f.fileName().startsWith(QLatin1String(".swdl-"))) n += f.size();
            return n;
        };
        QProcess killed;
        runs.first.start(killed, runs.args(runs.first, {QStringLiteral("Text file=") + daily}));
        ASSERT_TRUE(serveUntil([&] { return arrived() > 1000; })) << "the report never began to arrive";
        killed.kill();
        ASSERT_TRUE(killed.waitForFinished(5000));
        EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
        ASSERT_LT(arrived(), 10 * wholeInvoice().size()) << "the killed run was not in the middle of its report";
        if (!c.adds) {
            EXPECT_EQ(readAll(daily), kEarlier);
        }
        ASSERT_FALSE(hidden().isEmpty()) << "the killed run left nothing beside the file";

        const RunResult next = runs.second.run(
            runs.args(runs.second, {QStringLiteral("Text file=") + runs.in(QString::fromLatin1(c.nextFile))}));
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        const bool sameFile = std::string(c.nextFile) == "daily.txt";
        EXPECT_EQ(readAll(daily), !sameFile ? kEarlier : c.adds ? kEarlier + wholeInvoice() : wholeInvoice());
        if (!sameFile) {
            EXPECT_EQ(readAll(runs.in(QString::fromLatin1(c.nextFile))), wholeInvoice());
        }
        EXPECT_TRUE(hidden().isEmpty()) << hidden().size() << " files of the killed run are left";
        EXPECT_FALSE(aFileIsBeingWritten(runs.first.outDir));
        if (c.throughLink) {
            EXPECT_TRUE(QFileInfo(daily).isSymLink());
        }
    }
}

// A pipe or a device at the target is refused before anything is sent to the
// host; no open blocks, and it stays what it was.
TEST(OverlappingRuns, ATargetThatIsNoPlainFileIsRefusedBeforeTheHostIsAsked) {
    struct Case {
        const char* name;
        mode_t type;
        const char* what;
    };
    std::vector<Case> cases{{"pipe", S_IFIFO, "a pipe (FIFO)"}};
    if (::geteuid() == 0) cases.push_back({"device", S_IFCHR, "a device"});
    for (const Case& c : cases) {
        for (const char* replace : {"True", "False"}) {
            SCOPED_TRACE(std::string(c.name) + (std::string(replace) == "True" ? " replace" : " add"));
            BatchHost b;
            b.remember("Add replace", QString::fromLatin1(replace));
            const QString target = QDir(b.outDir).filePath(QString::fromLatin1(c.name));
            const QByteArray native = QFile::encodeName(target);
            ASSERT_EQ(::mknod(native.constData(), c.type | 0600, c.type == S_IFCHR ? makedev(1, 3) : 0), 0);
            const RunResult r = b.run(invoiceOnly(b.settingsFile("t.spw", QStringLiteral("Text file"), "QPRINT",
                                                                 {QStringLiteral("Text file=") + target})));
            EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(target + QStringLiteral(" is ") + QString::fromLatin1(c.what) +
                                       QStringLiteral(", not a plain file")))
                << r.err.toStdString();
            for (const std::string& frame : b.host.jobFrames())
                EXPECT_FALSE(frame.size() > 10 && frame[10] == 'W') << "a download was asked for";
            struct stat st {};
            ASSERT_EQ(::lstat(native.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        }
    }
    if (::geteuid() != 0) GTEST_SKIP() << "the pipe was checked; a device node needs root";
}

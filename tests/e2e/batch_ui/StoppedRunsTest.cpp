// A real batch run stopped by a signal or its time limit, wherever it is: it
// ends as a cancel does, says what it kept, and an earlier file stays byte
// for byte as it was.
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

namespace {
// A log nobody reads: a pipe with a reader that never reads, filled to the brim.
struct FullLog {
    explicit FullLog(const QString& home) : fifo(QFile::encodeName(QDir(home).filePath(QStringLiteral("log.fifo")))) {
        if (::mkfifo(fifo.constData(), 0600) != 0) return;
        reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int filler = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (filler < 0) return;
        const std::string block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
        filled = true;
    }
    ~FullLog() {
        if (reader >= 0) ::close(reader);
        ::unlink(fifo.constData());
    }
    FullLog(const FullLog&) = delete;
    FullLog& operator=(const FullLog&) = delete;
    bool ready() const { return reader >= 0 && filled; }
    QString path() const { return QFile::decodeName(fifo); }
    QByteArray fifo;
    int reader = -1;
    bool filled = false;
};
}  // namespace

// The program with windows, connected (its work folder made) and left
// alone, is ended by SIGHUP (a desktop session that logs out) through its
// stop sequence: status 128 and the signal's number, the work folder gone,
// the user's file in "Save Path" as it was. (Each signal during a download:
// SplfDownload.AStopSignalDuringAnAdditionEndsTheProgramAsTheCloseBoxDoes.)
TEST(OverlappingRuns, TheProgramWithWindowsEndsAtAStopSignalThroughItsStopSequence) {
    for (const int signal : {SIGHUP}) {
        BatchHost b;
        b.limitMs = 20000;
        b.moreEnvironment.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        b.remember("Auto connect", QStringLiteral("True"));
        const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
        writeEarlier(daily);
        const QString work = QDir(b.outDir).filePath(QStringLiteral("SWUSER"));
        QProcess windows;
        b.start(windows, {});
        ASSERT_TRUE(serveUntil([&] { return !QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(); }))
            << "the program never connected";
        ::kill(static_cast<pid_t>(windows.processId()), signal);
        const RunResult r = b.finish(windows);
        EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 128 + signal) << r.err.toStdString();
        EXPECT_EQ(readAll(daily), kEarlier);
        EXPECT_FALSE(QFileInfo::exists(work)) << "the work folder was left";
    }
}

// A run told to stop (SIGTERM from cron's end or a service manager) in the
// middle of a report, on a host that is sending and on one that stopped
// answering: it ends within seconds as a cancel does, the file it was
// replacing or adding to is byte for byte as it was, nothing of the run is
// left in the folder, its line says why, and the next run goes on as usual.
TEST(OverlappingRuns, ARunStoppedBySigtermEndsAsACancelDoes) {
    const LongSpool longSpool;
    for (const bool adds : {false, true}) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(adds ? "adding" : "replacing") + (silent ? ", the host silent" : ""));
            HostSimFaults faults;
            faults.replyDelayMs = 20;
            // The outq check, the list and three blocks of the report; then nothing.
            if (silent) faults.silentAfter = 5;
            BatchHost b(faults, longSpool.path());
            b.limitMs = 10000;
            const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
            writeEarlier(daily);
            b.remember("Add replace", adds ? QStringLiteral("False") : QStringLiteral("True"));
            const QString sets =
                b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
            QProcess stopped;
            b.start(stopped, invoiceOnly(sets));
            ASSERT_TRUE(serveUntil([&] { return b.host.jobFrames().size() >= 7; })) << "the report never began";
            stopped.terminate();
            const RunResult r = b.finish(stopped);
            EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
            EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    INVOICE")) &&
                        r.out.contains(QStringLiteral("The run was stopped (SIGTERM) in this report.")))
                << r.out.toStdString();
            // Told as what it was, not as a user's cancel.
            EXPECT_TRUE(r.err.contains(QStringLiteral("Tolvane: The run was stopped (SIGTERM).")))
                << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("by request of the user"))) << r.err.toStdString();
            expectOnlyTheEarlierFile(b.outDir, daily);

            b.host.faults() = {};
            const RunResult next = b.run(invoiceOnly(sets));
            EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
            EXPECT_EQ(readAll(daily).startsWith(kEarlier), adds);
        }
    }
}

// A run whose log nobody reads (standard output or error a pipe that is
// full) is still stopped by SIGTERM: the line it cannot write is dropped,
// never waited for, the report in hand ends as a cancel does (the file added
// to byte for byte as it was), the work folder goes, and the status is 143.
TEST(OverlappingRuns, ARunWhoseLogIsAFullPipeStillEndsAtItsSignal) {
    const LongSpool longSpool;
    for (const bool output : {true, false}) {
        SCOPED_TRACE(output ? "standard output full" : "standard error full");
        HostSimFaults faults;
        faults.replyDelayMs = 20;
        BatchHost b(faults, longSpool.path());
        b.limitMs = 10000;
        const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
        writeEarlier(daily);
        b.remember("Add replace", QStringLiteral("False"));
        const QString sets =
            b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
        const FullLog log(b.home.path());
        ASSERT_TRUE(log.ready());
        QProcess stopped;
        if (output)
            stopped.setStandardOutputFile(log.path());
        else
            stopped.setStandardErrorFile(log.path());
        b.start(stopped, invoiceOnly(sets));
        ASSERT_TRUE(serveUntil([&] { return b.host.jobFrames().size() >= 7; })) << "the report never began";
        stopped.terminate();
        const RunResult r = b.finish(stopped);
        EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err.toStdString();
        expectOnlyTheEarlierFile(b.outDir, daily);
    }
}

// The toolkit's own notes (QT_LOGGING_RULES set by the user) go to a log
// that is a full pipe from the start: the run is held at its first note, and
// SIGTERM still ends it, before it has sent anything to the host, with 143
// and the earlier file as it was.
TEST(OverlappingRuns, ARunHeldByTheToolkitsNotesInAFullLogStillEndsAtItsSignal) {
    BatchHost b;
    b.limitMs = 10000;
    b.moreEnvironment.emplace_back(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.*=true"));
    const FullLog log(b.home.path());
    ASSERT_TRUE(log.ready());
    QProcess stopped;
    stopped.setStandardErrorFile(log.path());
    const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
    writeEarlier(daily);
    const QString sets =
        b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
    b.start(stopped, invoiceOnly(sets));
    // The run waits on the pipe, in a write or a wait for room (the kernel names the wait).
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(stopped.processId()));
    ASSERT_TRUE(serveUntil(
        [&] {
            wchan.close();
            const QByteArray in = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
            return in.contains("pipe_write") || in.contains("poll");
        },
        5000))
        << "the run never waited on its log";
    stopped.terminate();
    const RunResult r = b.finish(stopped);
    EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    EXPECT_TRUE(b.host.jobFrames().empty());
    expectOnlyTheEarlierFile(b.outDir, daily);
}

// `timeout`, the usual guard of a cron job, signals the run and then its
// whole process group: two SIGTERMs at once. On a host slow enough that the
// report is still arriving at the end of the time (it cannot be whole in
// less than some seconds), every run ends as one SIGTERM ends it: the earlier
// file byte for byte, a FAILED line, nothing of the run left in the folder.
TEST(OverlappingRuns, ARunEndedByTimeoutEndsAsACancelDoesEveryTime) {
    const LongSpool longSpool;
    HostSimFaults faults;
    faults.replyDelayMs = 50;
    BatchHost b(faults, longSpool.path());
    b.startedBy = {QStringLiteral("timeout"), QStringLiteral("2")};
    b.limitMs = 20000;
    const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
    const QString sets =
        b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
    for (const bool adds : {false, true}) {
        b.remember("Add replace", adds ? QStringLiteral("False") : QStringLiteral("True"));
        for (int trial = 0; trial < 10; ++trial) {
            SCOPED_TRACE(std::string(adds ? "adding" : "replacing") + ", run " + std::to_string(trial + 1));
            writeEarlier(daily);
            const RunResult r = b.run(invoiceOnly(sets));
            EXPECT_EQ(r.exitCode, 124) << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    INVOICE")) &&
                        r.out.contains(QStringLiteral("The run was stopped (SIGTERM)")))
                << r.out.toStdString();
            expectOnlyTheEarlierFile(b.outDir, daily);
        }
    }
}

// `timeout -k 1 2` on a host that stops answering in the middle of a report:
// the run does not wait for an answer to its cancel that never comes, and
// ends as one SIGTERM ends it before the SIGKILL a second later. The report
// after it is named as stopped, not as lost with the link.
TEST(OverlappingRuns, ARunEndedByTimeoutOnASilentHostEndsBeforeItsKill) {
    const LongSpool longSpool;
    longSpool.put(QStringLiteral("02-statements.splf"),
                  readAll(HostSimFixture::samples() + QStringLiteral("/QGPL/QPRINT/02-statements.splf")).toStdString());
    HostSimFaults faults;
    faults.silentAfter = 5;  // the outq check, the list and three blocks; then nothing
    BatchHost b(faults, longSpool.path());
    b.startedBy = {QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("1"), QStringLiteral("2")};
    b.limitMs = 20000;
    b.remember("Add replace", QStringLiteral("False"));
    const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
    const QString sets =
        b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("run " + std::to_string(trial + 1));
        writeEarlier(daily);
        const RunResult r = b.run({QStringLiteral("SETS:") + sets, QStringLiteral("FILE:*ALL")});
        EXPECT_EQ(r.exitCode, 124) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    INVOICE")) &&
                    r.out.contains(QStringLiteral("The run was stopped (SIGTERM) in this report.")) &&
                    r.out.contains(QStringLiteral("FAILED    STATEMENT")) &&
                    r.out.contains(QStringLiteral("The run was stopped (SIGTERM) before this report.")))
            << r.out.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("Tolvane: The run was stopped (SIGTERM).\n"));
        expectOnlyTheEarlierFile(b.outDir, daily);
    }
}

// The log of a long run shows each report's line as the report ends, not
// at the run's end: a run killed later has told what it delivered.
TEST(OverlappingRuns, EachLineReachesTheLogWhileTheRunGoesOn) {
    // The statements, then the long invoice, which cannot be whole in less than its blocks' delays, some seconds.
    const LongSpool spool("02-statements.splf");
    HostSimFaults faults;
    faults.replyDelayMs = 50;
    BatchHost b(faults, spool.path());
    QProcess run;
    b.start(run, {QStringLiteral("SETS:") + b.settingsFile("q.spw", QStringLiteral("Text file")),
                  QStringLiteral("FILE:*ALL")});
    QByteArray out;
    const bool lineSeen = serveUntil([&] {
        out += run.readAllStandardOutput();
        return out.contains('\n') || run.state() == QProcess::NotRunning;
    });
    const bool stillGoing = run.state() != QProcess::NotRunning;
    run.terminate();
    b.finish(run);
    ASSERT_TRUE(lineSeen);
    EXPECT_TRUE(stillGoing) << "the run ended before its first line was read";
    EXPECT_TRUE(out.startsWith("written   ")) << out.toStdString();
    EXPECT_EQ(out.count('\n'), 1) << out.toStdString();
}

// Stopped in a report that had no earlier file: what arrived stays under the
// report's name, and the line says that it is only a part.
TEST(OverlappingRuns, ARunStoppedInANewFileNamesThePartItKept) {
    const LongSpool longSpool;
    HostSimFaults faults;
    faults.replyDelayMs = 20;
    faults.silentAfter = 5;  // the outq check, the list and three blocks; then nothing
    BatchHost b(faults, longSpool.path());
    b.limitMs = 10000;
    const QString other = QDir(b.outDir).filePath(QStringLiteral("other.txt"));
    writeEarlier(other);
    const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
    const QString sets =
        b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT", {QStringLiteral("Text file=") + daily});
    QProcess stopped;
    b.start(stopped, invoiceOnly(sets));
    ASSERT_TRUE(serveUntil([&] { return b.host.jobFrames().size() >= 7; })) << "the report never began";
    stopped.terminate();
    const RunResult r = b.finish(stopped);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err.toStdString();
    const QByteArray part = readAll(daily);
    ASSERT_FALSE(part.isEmpty());
    EXPECT_TRUE(wholeInvoice().startsWith(part) && part.size() < wholeInvoice().size());
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("The run was stopped (SIGTERM) in this report. The part that arrived is kept in ") + daily +
        QLatin1Char('.')))
        << r.out.toStdString();
    EXPECT_EQ(readAll(other), kEarlier);
}

// A run told to stop while a silent host has its sign-on ends at once, not at
// the sign-on's limit, reports no failed connection and says it was stopped.
// TERM, INT and HUP sent at once (a service manager's TERM, Ctrl+C, a closed
// terminal) end it once, named by the first sent, whatever order the system
// hands them over in.
TEST(OverlappingRuns, ARunStoppedWhileTheHostIsSilentAtSignOnEndsAtOnce) {
    const struct {
        const char* what;
        std::vector<int> sent;
    } cases[] = {{"SIGTERM", {SIGTERM}}, {"TERM, INT and HUP at once", {SIGTERM, SIGINT, SIGHUP}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostSimFaults faults;
        faults.silentSignOn = true;
        BatchHost b(faults);
        b.limitMs = 15000;  // well below the sign-on's 60 seconds
        const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
        writeEarlier(daily);
        QProcess stopped;
        b.start(stopped, invoiceOnly(b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT",
                                                    {QStringLiteral("Text file=") + daily})));
        ASSERT_TRUE(serveUntil([&] {
            for (const std::string& frame : b.host.listenerFrames())
                if (frame.rfind("new", 0) == 0) return true;
            return false;
        })) << "the run never signed on";
        for (const int signal : c.sent) ::kill(static_cast<pid_t>(stopped.processId()), signal);
        const RunResult r = b.finish(stopped);
        EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Could not attach"))) << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("Tolvane: The run was stopped (SIGTERM).\n"));
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    INVOICE")) &&
                    r.out.contains(QStringLiteral("The run was stopped (SIGTERM) before this report.")))
            << r.out.toStdString();
        expectOnlyTheEarlierFile(b.outDir, daily);
    }
}

// A run stopped while a host's list still goes on names each report the list
// had given as stopped before it, and the rest of the list that it did not
// read: the log says what was not delivered.
TEST(OverlappingRuns, ARunStoppedInTheListNamesTheReportsListedSoFar) {
    HostSimFaults faults;
    faults.repeatList = true;
    faults.replyDelayMs = 20;
    BatchHost b(faults);
    const QString other = QDir(b.outDir).filePath(QStringLiteral("other.txt"));
    writeEarlier(other);
    QProcess stopped;
    b.start(stopped, {QStringLiteral("SETS:") + b.settingsFile("q.spw", QStringLiteral("Text file")),
                      QStringLiteral("FILE:*ALL")});
    // The outq check and three blocks of the list: every report has been listed.
    ASSERT_TRUE(serveUntil([&] { return b.host.jobFrames().size() >= 4; })) << "the list never began";
    stopped.terminate();
    const RunResult r = b.finish(stopped);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("Tolvane: The run was stopped (SIGTERM).\n"));
    const QString stoppedBefore = QStringLiteral(": The run was stopped (SIGTERM) before this report.");
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    INVOICE")) &&
                r.out.contains(QStringLiteral("FAILED    STATEMENT")) && r.out.count(stoppedBefore) == 2 &&
                r.out.endsWith(QStringLiteral("FAILED    the rest of the list: The run was stopped (SIGTERM) before "
                                              "the list was read to its end.\n")) &&
                r.out.count(u'\n') == 3)
        << r.out.toStdString();
    expectOnlyTheEarlierFile(b.outDir, other);
}

// A run told to stop while it waits for a file another program is writing
// names the stop first, on standard error and in its report's line, and then
// the wait it cut short; the file stays as it was.
TEST(OverlappingRuns, ARunStoppedWhileItWaitsForAnotherRunsFileNamesTheStopFirst) {
    BatchHost b;
    b.limitMs = 15000;
    const QString daily = QDir(b.outDir).filePath(QStringLiteral("daily.txt"));
    writeEarlier(daily);
    b.remember("Add replace", QStringLiteral("False"));
    // Another program adds to the file, and goes on for longer than the run waits.
    SafeOutputFile other;
    SafeOutputFile::Options adding;
    adding.mode = SafeOutputFile::Mode::Add;
    other.open(daily, adding);
    QProcess stopped;
    b.start(stopped, invoiceOnly(b.settingsFile("d.spw", QStringLiteral("Text file"), "QPRINT",
                                                {QStringLiteral("Text file=") + daily})));
    // The host has answered the report's request: the run opens the file and waits.
    ASSERT_TRUE(serveUntil([&] {
        for (const std::string& frame : b.host.jobFrames())
            if (frame.substr(10, 1) == "W") return true;
        return false;
    })) << "the report was never asked for";
    QElapsedTimer waited;
    waited.start();
    serveUntil([&] { return waited.elapsed() > 1000; });
    stopped.terminate();
    const RunResult r = b.finish(stopped);
    other.abandon();
    EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Tolvane: The run was stopped (SIGTERM).\n"))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("was stopped")), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    INVOICE")) &&
                r.out.contains(QStringLiteral(": The run was stopped (SIGTERM) in this report.  ") + daily +
                               QStringLiteral(" is being written by another program")))
        << r.out.toStdString();
    expectOnlyTheEarlierFile(b.outDir, daily);
}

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
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "BatchHost.h"
#include "client/batch/BatchRun.h"
#include "platform/SafeOutputFile.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
const QString kInvoice = QStringLiteral("INVOICE BILLING SWUSER 104211 0001 2004-03-15 14-22-07");
const QByteArray kEarlier = "AN EARLIER REPORT\r\n";

QStringList invoiceOnly(const QString& sets) {
    return {QStringLiteral("SETS:") + sets,
            QStringLiteral("FILE:INVOICE"),
            QStringLiteral("JOB:BILLING"),
            QStringLiteral("USER:SWUSER"),
            QStringLiteral("NBR:104211"),
            QStringLiteral("SEQ:1"),
            QStringLiteral("DATE:2004/03/15 14:22:07")};
}

// Serves hostsim until cond() holds; false after the limit.
bool serveUntil(const std::function<bool()>& cond, int limitMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A run holds the lock of some file in the folder.
bool aFileIsBeingWritten(const QString& dir) {
    return !QDir(dir).entryList({QStringLiteral(".swlk-*")}, QDir::Files | QDir::Hidden).isEmpty();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeEarlier(const QString& path) { WriteFileBytes(path, kEarlier.toStdString()); }

// What a stopped run leaves: the earlier file byte for byte, and nothing else
// in its folder (no hidden file, no lock, no work folder).
void expectOnlyTheEarlierFile(const QString& folder, const QString& file) {
    EXPECT_EQ(readAll(file), kEarlier) << file.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
}

// Two runs, each against a host of its own, writing into one folder: the
// first on a slow host (so that it is still writing when the second comes),
// the second on a quick one. `extra`: lines of both settings files.
struct TwoRuns {
    // `firstSpool`: the first run's host serves this folder (empty: the samples).
    explicit TwoRuns(int firstReplyDelayMs, const QString& firstSpool = {})
        : first(slow(firstReplyDelayMs), firstSpool) {
        second.remember("Save Path", first.outDir);
    }
    static HostSimFaults slow(int ms) {
        HostSimFaults f;
        f.replyDelayMs = ms;
        return f;
    }
    QString in(const QString& name) const { return QDir(first.outDir).filePath(name); }
    QStringList args(BatchHost& b, const QStringList& extra) {
        return invoiceOnly(b.settingsFile("t.spw", QStringLiteral("Text file"), "QPRINT", extra));
    }
    // Starts the first, then the second once the first is writing its file.
    std::pair<RunResult, RunResult> run(const QStringList& extra) {
        QProcess a, b;
        first.start(a, args(first, extra));
        EXPECT_TRUE(serveUntil([&] { return aFileIsBeingWritten(first.outDir); })) << "the first run never wrote";
        second.start(b, args(second, extra));
        RunResult rb = second.finish(b);
        RunResult ra = first.finish(a);
        return {ra, rb};
    }
    BatchHost first;
    BatchHost second;
};

// The invoice as one undisturbed run writes it.
QByteArray wholeInvoice() {
    static const QByteArray whole = [] {
        BatchHost b;
        const RunResult r = b.run(invoiceOnly(b.settingsFile("t.spw", QStringLiteral("Text file"))));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return b.file(kInvoice + QStringLiteral(".txt"));
    }();
    return whole;
}
}  // namespace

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

namespace {
// The invoice ten times over (40 pages), in a spool folder of its own: more
// than a run hands to the disk at a time, so that a run killed half-way has
// left part of it there.
std::string longInvoice() {
    QFile sample(HostSimFixture::samples() + QStringLiteral("/QGPL/QPRINT/01-invoice.splf"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    const qsizetype records = text.indexOf("[records]\n") + 10;
    QByteArray head = text.left(records);
    head.replace("pages=4\n", "pages=40\n");
    std::string out = head.toStdString();
    for (int i = 0; i < 10; ++i) out += text.mid(records).toStdString();
    return out;
}

// A spool folder whose QGPL/QPRINT holds the long invoice, after the sample `first` when given.
struct LongSpool : QTemporaryDir {
    explicit LongSpool(const char* first = nullptr) {
        if (first)
            put(QStringLiteral("00-") + QLatin1String(first),
                readAll(HostSimFixture::samples() + QStringLiteral("/QGPL/QPRINT/") + QLatin1String(first))
                    .toStdString());
        put(QStringLiteral("01-invoice.splf"), longInvoice());
    }
    void put(const QString& name, const std::string& text) const {
        HostSimFixture::writeSpooledFile(path(), QStringLiteral("QGPL"), QStringLiteral("QPRINT"), name, text);
    }
};
}  // namespace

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

// The folder of the file a run adds to or replaces is renamed while the
// report arrives (and a link to it put at its old name): the addition ends
// whole in the file found at open, the replacement fails and leaves the file
// as it was, and neither leaves its lock, record or hidden file in the
// folder, so the next run into it, once it is back, cuts nothing back.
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
        ASSERT_TRUE(serveUntil([&] { return aFileIsBeingWritten(sub); })) << "the report never began";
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

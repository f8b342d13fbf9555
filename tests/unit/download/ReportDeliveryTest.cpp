/*
 * Drives DeliverReport through a fixture whose procedure writes, or fails at, one file in a
 * scratch folder, and checks the outcome each report gets. RunDeliveries holds what the run has
 * written so far, and NameSource supplies the target name. Each check either calls deliver, which
 * also shows the messages the outcome carries, or calls DeliverReport and TellAll separately to
 * see when a message appears. The counter of procedure calls shows whether a report ever reached
 * its procedure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "client/download/ReportDelivery.h"
#include "client/download/SpoolFileRow.h"
#include "tests/support/core/CoreTestSupport.h"

// One report's way to its destination, as the screen and the batch run both
// take it: the name it gets, what it must not overwrite, and why it failed.
namespace {
// An unreadable file yields an empty array, so a content check fails rather than throwing.
QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ReportDeliveryTest : ::testing::Test {
    CoreTestContext t;
    // Created in SetUp; every target the tests name lives here.
    QString folder = QDir(t.dir.path()).filePath(QStringLiteral("out"));
    int runs = 0;
    // The procedure: writes the report's file, or fails with its failure
    // among the messages it hands back, or hands its failure back untold.
    bool failWith = false;
    bool failAsValue = false;
    // Declared before run, because run is built from progress and names, and members initialise in
    // declaration order.
    StatusRecorder progress{t.ctx.link};
    // Every file named alike; none: the report is skipped.
    struct Names : NameSource {
        std::optional<ChosenName> given;
        std::optional<ChosenName> name(SaveDialogKind, const SpoolFileRow&) override { return given; }
    } names;
    // writtenThisRun lives here, so it is what decides whether an unchosen name would overwrite
    // this run's own file.
    RunDeliveries run{t.ctx, progress, &names};

    // procedure is static and has no fixture object, so it reaches the running test through this
    // pointer, which SetUp sets before any delivery.
    static ReportDeliveryTest* current;
    void SetUp() override {
        QDir().mkpath(folder);
        current = this;
    }
    static ReportResult procedure(ReportJob& job) { return current->write(job.fileName, job.row); }
    ReportResult write(const QString& fileName, const SpoolFileRow& row) {
        ++runs;
        // The failure is queued in the outcome's own telling, so it shows once TellAll runs in
        // deliver.
        if (failWith) {
            const Failure failure{QStringLiteral("Unable to open file ") + fileName};
            ReportResult told{Outcome::Told(failure)};
            told.outcome.telling.message(failure);
            return told;
        }
        // The failure comes back as a value; nothing is shown until the caller tells the outcome.
        if (failAsValue)
            return ReportResult{Outcome::Failed(Failure{QStringLiteral("Unable to open file ") + fileName,
                                                        MsgIcon::Exclamation, QStringLiteral("Tolvane"), 75}),
                                {},
                                fileName};
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly)) return ReportResult{Outcome::Told()};
        // The file starts with the row's file name, so later checks can tell FIRST's output from
        // SECOND's.
        f.write(QByteArray::fromStdString(row.fileName()));
        return ReportResult{Outcome::Done(), {}, fileName};
    }
    // One report, told as the run that delivers it tells it.
    ReportOutcome deliver(const DownloadOptions& o, const SpoolFileRow& row) {
        ReportOutcome out = DeliverReport(run, procedure, o, row);
        TellAll(out.telling, t.ctx.services, t.ctx.link);
        return out;
    }
    QString path(const char* name) const { return QDir(folder).filePath(QString::fromLatin1(name)); }
    DownloadOptions options(Destination d) const {
        DownloadOptions o;
        o.destination = d;
        return o;
    }
    // An earlier file, as yesterday's run left it.
    static bool writeEarlier(const QString& file) {
        QFile f(file);
        // True only if all nine bytes of "yesterday" were written.
        return f.open(QIODevice::WriteOnly) && f.write("yesterday") == 9;
    }
    void nameAll(const QString& name, bool chosenByUser) { names.given = ChosenName{name, chosenByUser}; }
};
ReportDeliveryTest* ReportDeliveryTest::current = nullptr;

SpoolFileRow report(const char* file) { return SpoolFileRow::fromFields({.file = file}); }
}  // namespace

TEST_F(ReportDeliveryTest, ANameNobodyChoseNeverReplacesWhatTheRunWroteButAChosenOneDoes) {
    struct Case {
        const char* name;
        bool chosenByUser;
        DownloadOptions::AddReplace textFile;
        bool secondKeepsTheName;
    };
    const Case cases[] = {
        {"the batch rule", false, DownloadOptions::AddReplace::Replace, false},
        {"neither Replace nor Add", false, DownloadOptions::AddReplace::None, false},
        {"Add to file", false, DownloadOptions::AddReplace::Add, true},
        {"the user's choice", true, DownloadOptions::AddReplace::Replace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so the previous case's file does not count as written this run.
        run.writtenThisRun.clear();
        const QString target = path("night.txt");
        QFile::remove(target);
        nameAll(target, c.chosenByUser);
        DownloadOptions o = options(Destination::TextFile);
        o.textFile = c.textFile;
        const ReportOutcome first = deliver(o, report("FIRST"));
        ASSERT_EQ(first.status, ReportOutcome::Delivered);
        EXPECT_EQ(first.target, target);
        const ReportOutcome second = deliver(o, report("SECOND"));
        ASSERT_EQ(second.status, ReportOutcome::Delivered);
        EXPECT_EQ(second.target == target, c.secondKeepsTheName) << second.target.toStdString();
        // When the name is not kept, the second report went elsewhere: the first file still starts
        // with FIRST, and the new target starts with SECOND.
        if (!c.secondKeepsTheName) {
            EXPECT_TRUE(contentsOf(target).startsWith("FIRST"));
            EXPECT_TRUE(contentsOf(second.target).startsWith("SECOND"));
        }
        // Empties the folder so the next case starts with no night.txt and no renamed copy.
        for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(QDir(folder).filePath(f));
    }
}

TEST_F(ReportDeliveryTest, AFailedReportSaysWhyAndLeavesTheFileThatWasThere) {
    const QString target = path("kept.txt");
    ASSERT_TRUE(writeEarlier(target));
    nameAll(target, false);
    failWith = true;
    // The box is expected before delivery, because deliver shows it straight away through TellAll.
    t.boxes->expect(QStringLiteral("Unable to open file"));
    const ReportOutcome out = deliver(options(Destination::TextFile), report("R1"));
    EXPECT_EQ(out.status, ReportOutcome::Failed);
    EXPECT_EQ(out.reason, QStringLiteral("Unable to open file ") + target);
    // The failing procedure never opened the target, so yesterday's contents remain.
    EXPECT_EQ(contentsOf(target), "yesterday");
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ReportDeliveryTest, AFailureHandedBackIsToldOnceAndIsTheReason) {
    const QString target = path("kept.txt");
    ASSERT_TRUE(writeEarlier(target));
    nameAll(target, false);
    failAsValue = true;
    // Handed back to the run that delivers the report, which tells it once.
    ReportOutcome out = DeliverReport(run, procedure, options(Destination::TextFile), report("R1"));
    // DeliverReport alone shows nothing; the box appears only when the outcome's telling is shown.
    EXPECT_TRUE(t.boxes->shown().empty());
    t.boxes->expect(QStringLiteral("Unable to open file ") + target);
    TellAll(out.telling, t.ctx.services, t.ctx.link);
    EXPECT_EQ(out.status, ReportOutcome::Failed);
    EXPECT_EQ(out.reason, QStringLiteral("Unable to open file ") + target);
    // Exactly one box: the failure is shown once, not once by the procedure and again by the run.
    ASSERT_EQ(t.boxes->shown().size(), 1u);
    EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(contentsOf(target), "yesterday");
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ReportDeliveryTest, AReportThatCannotStartIsNotDeliveredAndItsProcedureNeverRuns) {
    struct Case {
        const char* name;
        std::optional<Destination> destination;
        const char* message;  // empty: none, the report is skipped
        ReportOutcome::Status status;
    };
    // A work-folder destination with no work folder; no such destination; a name nobody gave.
    const Case cases[] = {
        {"no work folder", Destination::MicrosoftExcel, "There is no work directory for", ReportOutcome::Failed},
        {"no destination", std::nullopt, "Please select a valid application or format", ReportOutcome::Failed},
        {"a cancelled dialog", Destination::PdfDocument, "", ReportOutcome::Skipped},
    };
    // Clearing the work folder makes the Excel case fail before its procedure; with names.given
    // reset, the name source returns none, so the PDF case is skipped.
    t.ctx.connection.gWorkDir.clear();
    names.given.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty message marks the skipped case, which expects no box and an empty reason.
        if (*c.message) t.boxes->expect(QString::fromLatin1(c.message));
        DownloadOptions o;
        o.destination = c.destination;
        const ReportOutcome out = deliver(o, report("R1"));
        EXPECT_EQ(out.status, c.status);
        if (*c.message)
            EXPECT_TRUE(out.reason.startsWith(QString::fromLatin1(c.message))) << out.reason.toStdString();
        else
            EXPECT_TRUE(out.reason.isEmpty()) << out.reason.toStdString();
        EXPECT_TRUE(t.boxes->done());
    }
    // Checked after all three cases: none of them started the procedure.
    EXPECT_EQ(runs, 0);
}

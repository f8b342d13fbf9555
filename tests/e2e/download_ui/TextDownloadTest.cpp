/*
 * Drives text downloads of three month-end spooled reports from start to finish. SetUp writes the
 * spooled files into a simulated host's spool, mirrors them as rows on the plain-spool screen,
 * points the save path at a temporary folder and connects the job port. Each test calls
 * RunSelectedDownloads, then checks the per-report outcomes, the saved bytes, the message boxes it
 * queued beforehand and the screen's status text. Host faults are set through host->faults()
 * before a run. Tests that loop over cases reset the faults and reconnect first, because an
 * earlier case may have closed the link.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "client/control/ui/DownloadDriver.h"
#include "client/download/ui/DownloadWindows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// A month-end report of `records` lines, 80 columns, spooled file `number`
// of job 100001/SWUSER/MONTHEND.
std::string monthEnd(const std::string& name, int number, int records) {
    // Key=value header lines come first, then the "[records]" marker, then one line per record.
    std::string s = "name=" + name + "\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\nnumber=" + std::to_string(number) +
                    "\nwidth=80\nformtype=*STD\ndate=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n";
    for (int i = 1; i <= records; ++i) s += (i == 1 ? "001 " : "   1") + name + " LINE " + std::to_string(i) + "\n";
    return s;
}

// The fixture holds three 30-record reports, REPORTA to REPORTC, with spooled file numbers 1 to 3.
// Grid row i+1 holds report number i+1.
class TextDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"REPORTA", "REPORTB", "REPORTC"};
        for (int i = 0; i < 3; ++i) {
            // The spooled files must exist before the HostSimFixture is built below on the same
            // spool folder.
            HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QString::fromLatin1(names[i]) + ".splf",
                                             monthEnd(names[i], i + 1, 30));
            // The second column reads "MONTHEND/0001" to "MONTHEND/0003" and matches the number
            // written into each spooled file.
            AddGridRow(screen, QString::fromLatin1(names[i]), QStringLiteral("MONTHEND/000%1").arg(i + 1));
            SplfGrid& g = screen.grdSplf();
            // These cells hold the user, job number and timestamp that appear in the file names
            // nameOf expects.
            g.setCellValue(i + 1, QStringLiteral("User"), QStringLiteral("SWUSER"));
            g.setCellValue(i + 1, QStringLiteral("JobNumber"), QStringLiteral("100001"));
            g.setCellValue(i + 1, QStringLiteral("Date"), QStringLiteral("2024/06/30 23:59:01"));
            g.setCellValue(i + 1, QStringLiteral("UserData"), QStringLiteral("JUNE      "));
        }
        screen.setText(ScreenText::PageLength, QStringLiteral("Variable"));
        // With these settings the first test expects the proposed targets to be exactly the names
        // nameOf builds inside out.
        StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
        StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), out.path());
        host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.spool = spool.path(), .clock = t.clock});
        // An assertion failure here ends the test before its body runs, so no test works on an
        // unconnected link.
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
        // This is the default answer to the save-as window: Open All. The first test shows the
        // window opens only once for all three reports.
        presenter->onModal = [](QWidget* w) { static_cast<frmSaveAs*>(w)->cmdOpenAll->click(); };
    }
    // For example, ("REPORTB", 2) gives "<out>/REPORTB MONTHEND SWUSER 100001 0002 2024-06-30
    // 23-59-01.txt". The date's slashes and the time's colons from the grid come out as dashes.
    // The "000%1" pattern keeps four digits only for numbers below 10.
    QString nameOf(const char* report, int number) {
        return out.path() + QLatin1Char('/') + QString::fromLatin1(report) +
               QStringLiteral(" MONTHEND SWUSER 100001 000%1 2024-06-30 23-59-01.txt").arg(number);
    }
    // Builds the expected saved text for records first to last, both inclusive, each ending in
    // CRLF.
    static std::string lines(const char* report, int first, int last) {
        std::string s;
        for (int i = first; i <= last; ++i) s += std::string(report) + " LINE " + std::to_string(i) + "\r\n";
        return s;
    }
    // Counts job-port frames with 'W' at offset 10. The tests count these as block requests: a
    // 30-record report takes three of them.
    int downloadRequests() {
        int n = 0;
        for (const std::string& f : host->jobFrames()) n += f.size() > 10 && f[10] == 'W';
        return n;
    }

    // Members are initialised in declaration order. screen and presenter are bound from t, so t
    // must stay declared before them.
    TestContext t;
    QTemporaryDir spool, out;
    PlainSplfScreen& screen = TextFileScreen(t.ctx);
    TestPresenter* presenter = t.presenter;
    // The host is created in SetUp, after the spooled files it serves exist.
    std::unique_ptr<HostSimFixture> host;
};
}  // namespace

TEST_F(TextDownloadTest, ThreeReportsSavedAllUnderTheirAttributeNames) {
    const auto outcomes = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(outcomes.size(), 3u);
    const char* names[] = {"REPORTA", "REPORTB", "REPORTC"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].status, ReportOutcome::Delivered);
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].target, nameOf(names[i], i + 1));
        EXPECT_EQ(ReadFileBytes(nameOf(names[i], i + 1)), lines(names[i], 1, 30)) << names[i];
    }
    // Open All answered the single save-as window for every selected report.
    EXPECT_EQ(presenter->shownNames().size(), 1);
    EXPECT_EQ(downloadRequests(), 9);  // 11 + 11 + 8 records each
    // The status names only the last report delivered, with its own record count.
    EXPECT_EQ(screen.status(), QStringLiteral("Transfer is complete to ") + nameOf("REPORTC", 3) +
                                   QStringLiteral(".  30 records transferred."));
}

TEST_F(TextDownloadTest, ACancelAfterTheFirstBlockDeliversNoFurtherReport) {
    // "&Cancel" is pressed while the second block arrives.
    qint64 arrived = 0;
    // The flag makes sure the cancel is pressed only once, although dataArrival keeps firing as
    // bytes arrive.
    bool pressed = false;
    QObject::connect(t.ctx.run.link.socketIfOpen(), &HostSocket::dataArrival, [&](qint64 n) {
        arrived += n;
        // Going past 1024 bytes means the first block's reply has been received and the next block
        // has started.
        if (arrived > 1024 && !pressed) {
            pressed = true;
            CancelSelectedDownloads(t.ctx.windows);
        }
    });
    // Message boxes are queued before the run. done() at the end confirms that each queued box was
    // shown.
    t.boxes->expect(QStringLiteral("Operation has been canceled by request of the user.  "));
    const auto outcomes = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto& o : outcomes) EXPECT_EQ(o.status, ReportOutcome::Canceled);
    // The block received before the cancel stays in the file: 11 records of REPORTA.
    EXPECT_EQ(ReadFileBytes(nameOf("REPORTA", 1)), lines("REPORTA", 1, 11));
    EXPECT_FALSE(QFileInfo::exists(nameOf("REPORTB", 2)));
    EXPECT_FALSE(QFileInfo::exists(nameOf("REPORTC", 3)));
    // Two requests went out: the one in flight when the cancel was pressed, and the first.
    EXPECT_EQ(downloadRequests(), 2);
    const std::vector<std::string> frames = host->jobFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().find_first_not_of(' '), 99u);  // the cancel request
    EXPECT_EQ(frames.back()[99], 'X');
    EXPECT_TRUE(screen.statusHistory.contains(QStringLiteral("Cancel in progress...  Please wait.")));
    EXPECT_TRUE(screen.statusHistory.contains(QStringLiteral("Canceling...")));
    EXPECT_EQ(screen.status(), QStringLiteral("Last operation was canceled by user request."));
    EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Close"));
    EXPECT_TRUE(t.boxes->done());
}

// The host refuses every block after the first.
TEST_F(TextDownloadTest, AHostThatRefusesLaterBlocksLeavesTheReportIncomplete) {
    host->faults().invalidAfterBlocks = 1;
    // Rows 2 and 3 are deselected so that only REPORTA runs.
    for (int i = 2; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, false);
    t.boxes->expect(QStringLiteral("Access denied.  Possible authority problem."));
    const auto outcomes = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, ReportOutcome::Failed);
    // The 11 records received before the refusal stay on disk, and the status reports that count.
    EXPECT_EQ(ReadFileBytes(nameOf("REPORTA", 1)), lines("REPORTA", 1, 11));
    EXPECT_EQ(screen.status(), QStringLiteral("Transfer to file ") + nameOf("REPORTA", 1) +
                                   QStringLiteral(" is incomplete.  11 records transferred."));
}

TEST_F(TextDownloadTest, NoFailureOfTheHostCostsAnEarlierFile) {
    for (int i = 2; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, false);
    // The save-as answer below targets this already existing file on every pass.
    const QString file = nameOf("REPORTA", 1);
    // The user names the earlier file in the save-as window.
    presenter->onModal = [&](QWidget* w) {
        auto* d = static_cast<frmSaveAs*>(w);
        d->txtSave->setText(file);
        d->OKButton->click();
    };
    // Each case has a fault to set, the one message box it must raise, and the outcome it must end
    // with.
    const struct {
        const char* what;
        std::function<void(HostSimFaults&)> fault;
        const char* box;
        ReportOutcome::Status status;
    } cases[] = {
        {"a refusal after the first block", [](HostSimFaults& f) { f.invalidAfterBlocks = 1; },
         "Access denied.  Possible authority problem.", ReportOutcome::Failed},
        {"the link dropped", [](HostSimFaults& f) { f.dropAfter = 1; }, "Error in SendReceive procedure.",
         ReportOutcome::Failed},
        {"the link dropped within a reply",
         [](HostSimFaults& f) {
             f.dropAfter = 1;
             // The link drops after 500 bytes of a reply have been sent, not between replies.
             f.dropPartialBytes = 500;
         },
         "Error in SendReceive procedure.", ReportOutcome::Failed},
        {"a host that stops answering", [](HostSimFaults& f) { f.silentAfter = 1; }, "Error in SendReceive procedure.",
         ReportOutcome::Failed},
        {"a host that sends a byte every 200 ms", [](HostSimFaults& f) { f.byteEveryMs = 200; },
         "Error in SendReceive procedure.", ReportOutcome::Failed},
        {"\"(MORE)\" for ever", [](HostSimFaults& f) { f.endlessMore = true; },
         "The host keeps saying that more of the report follows, but sends nothing more.", ReportOutcome::Failed},
        {"a cancel", [](HostSimFaults&) {}, "Operation has been canceled by request of the user.  ",
         ReportOutcome::Canceled},
    };
    for (const auto& c : cases) {
        // Every fault is tried with both Replace and Add chosen. Neither choice may change the
        // earlier file.
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", replace" : ", add"));
            screen.setChosen(ScreenChoice::TextAddReplace, 0, replace);
            screen.setChosen(ScreenChoice::TextAddReplace, 1, !replace);
            // Row 1 is reselected on every pass, whatever the previous pass left, so that REPORTA
            // is downloaded again.
            screen.grdSplf().setCellSelected(1, 1, true);
            WriteFileBytes(file, "EARLIER REPORT\r\n");
            // Faults are cleared before reconnecting, because a previous case may have dropped the
            // link. The new fault applies only after the connection is made.
            host->faults() = HostSimFaults{};
            ASSERT_TRUE(host->connectJobPort(t.ctx.run));
            c.fault(host->faults());
            QMetaObject::Connection pressCancel;
            if (c.status == ReportOutcome::Canceled) {
                pressCancel = QObject::connect(t.ctx.run.link.socketIfOpen(), &HostSocket::dataArrival, [&](qint64) {
                    // This fires on every arrival past 1024 bytes, so the cancel may be requested
                    // more than once.
                    if (t.ctx.run.link.receivedBytes() >= 1024) CancelSelectedDownloads(t.ctx.windows);
                });
            }
            t.boxes->expect(QString::fromLatin1(c.box));
            const auto outcomes = RunSelectedDownloads(t.ctx.windows);
            // Disconnecting stops a lingering handler from cancelling a later pass. For a
            // connection that was never made it only returns false.
            QObject::disconnect(pressCancel);
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0].status, c.status);
            EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
            // The output folder must hold the earlier file and nothing else: no partial or extra
            // file is left behind.
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
            EXPECT_TRUE(t.boxes->done());
        }
    }
}

// One message for a lost link: the reports after it are not tried on the
// closed link, and their earlier files stay as they were.
TEST_F(TextDownloadTest, ALinkLostDuringOneReportFailsTheRestWithoutAnotherMessage) {
    // The fault counts start at 4, so REPORTA completes before the link is lost.
    const struct {
        const char* what;
        std::function<void(HostSimFaults&)> fault;
    } cases[] = {
        {"the link dropped", [](HostSimFaults& f) { f.dropAfter = 4; }},
        {"a host that stops answering", [](HostSimFaults& f) { f.silentAfter = 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows are reselected, because the previous case may have changed the selection.
        for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, true);
        WriteFileBytes(nameOf("REPORTB", 2), "EARLIER B\r\n");
        WriteFileBytes(nameOf("REPORTC", 3), "EARLIER C\r\n");
        host->faults() = HostSimFaults{};
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
        c.fault(host->faults());
        t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
        // Only the boxes shown during this run are counted, not those from the previous case.
        const size_t boxesBefore = t.boxes->shown().size();
        const auto outcomes = RunSelectedDownloads(t.ctx.windows);
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_EQ(outcomes[0].status, ReportOutcome::Delivered);
        EXPECT_EQ(outcomes[1].status, ReportOutcome::Failed);
        EXPECT_EQ(outcomes[2].status, ReportOutcome::Failed);
        EXPECT_EQ(t.boxes->shown().size() - boxesBefore, 1u) << t.boxes->texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(t.boxes->done());
        EXPECT_EQ(ReadFileBytes(nameOf("REPORTA", 1)), lines("REPORTA", 1, 30));
        EXPECT_EQ(ReadFileBytes(nameOf("REPORTB", 2)), "EARLIER B\r\n");
        EXPECT_EQ(ReadFileBytes(nameOf("REPORTC", 3)), "EARLIER C\r\n");
        // The unfinished report's row stays selected.
        EXPECT_TRUE(screen.grdSplf().rowSelected(3));  // to try again once connected
        // The screen is the user's again, and says what became of the run.
        EXPECT_TRUE(screen.controlEnabled(ScreenControl::OK));
        EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Close"));
    }
}

// A link lost in an earlier run, and the user presses Open again without
// connecting: the first report finds it lost and says so once; the others
// fail without another message and their earlier files stay.
TEST_F(TextDownloadTest, ALinkLostInAnEarlierRunIsReportedOnceForTheNextRun) {
    // A drop count of 0 loses the link on the first frame of the first run.
    host->faults().dropAfter = 0;
    for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, i == 1);
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    ASSERT_EQ(RunSelectedDownloads(t.ctx.windows).size(), 1u);
    // After the failed run the link is closed, and the next run starts on it without reconnecting.
    ASSERT_EQ(t.ctx.run.link.socketIfOpen(), nullptr);

    for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, true);
    WriteFileBytes(nameOf("REPORTB", 2), "EARLIER B\r\n");
    WriteFileBytes(nameOf("REPORTC", 3), "EARLIER C\r\n");
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    const size_t boxesBefore = t.boxes->shown().size();
    // All three reports fail; the first report's failure raises the one box.
    const auto outcomes = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(outcomes.size(), 3u);
    for (const ReportOutcome& o : outcomes) EXPECT_EQ(o.status, ReportOutcome::Failed);
    EXPECT_EQ(t.boxes->shown().size() - boxesBefore, 1u) << t.boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(ReadFileBytes(nameOf("REPORTB", 2)), "EARLIER B\r\n");
    EXPECT_EQ(ReadFileBytes(nameOf("REPORTC", 3)), "EARLIER C\r\n");
    EXPECT_TRUE(screen.grdSplf().rowSelected(3));
}

TEST_F(TextDownloadTest, AReportWithoutRecordsIsDeliveredAsAnEmptyFile) {
    // REPORTA's spooled file is rewritten in place with a header and no records.
    HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("REPORTA.splf"),
                                     monthEnd("REPORTA", 1, 0));
    for (int i = 2; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, false);
    // The earlier content must be gone afterwards, replaced by an empty file.
    WriteFileBytes(nameOf("REPORTA", 1), "EARLIER REPORT\r\n");
    presenter->onModal = [&](QWidget* w) {
        auto* d = static_cast<frmSaveAs*>(w);
        d->txtSave->setText(nameOf("REPORTA", 1));
        d->OKButton->click();
    };
    const auto outcomes = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, ReportOutcome::Delivered);
    EXPECT_EQ(ReadFileBytes(nameOf("REPORTA", 1)), "");
    EXPECT_EQ(screen.status(), QStringLiteral("Transfer is complete to ") + nameOf("REPORTA", 1) +
                                   QStringLiteral(".  0 records transferred."));
}

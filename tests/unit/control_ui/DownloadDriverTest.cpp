/*
 * Runs the download driver end to end against a scripted host and a test presenter that answers
 * each modal save dialog through its onModal hook. The fixture lists three reports, REPORTA to
 * REPORTC, on the grid and queues one scripted reply for each, in grid order, so each report that
 * asks the host takes the next reply in the queue. Each test sets the dialog answer and any screen
 * texts or settings before calling RunSelectedDownloads. It then checks the per-report outcomes,
 * the file names that were proposed and written, and the file contents. It also checks which grid
 * rows stay selected and whether the screen is locked during the run and unlocked afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "client/control/ui/DownloadDriver.h"
#include "client/download/ui/DownloadWindows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// Builds one scripted host reply that holds a single record with the given text. A report in these
// tests therefore downloads as one block, and its file holds just that text followed by CRLF.
std::string oneRecordReport(const std::string& text) {
    return SpoolReplies::reply({SpoolReplies::slot(80, {"001", ' ', text})}, "(END)", " 80");
}

// Each test gets a fresh context, a fresh scripted host and a fresh temporary save folder, so
// files and queued replies do not carry over between tests.
class DriverTest : public ::testing::Test {
protected:
    TestContext t;
    // Replies are consumed in queue order. A report that never asks the host leaves its reply for
    // the next report.
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx.run);
    PlainSplfScreen& screen = TextFileScreen(t.ctx);
    TestPresenter* presenter = t.presenter;
    // Ends with a slash so that expected paths can be built by appending a bare file name.
    QString dir = t.dir.path() + QLatin1Char('/');

    // FullName "1" makes the dialog propose the long attribute-based name that attributeName
    // rebuilds. Save Path points proposals at the temporary folder. Each row is added together
    // with its reply, so row i and reply i stay paired.
    void SetUp() override {
        screen.setText(ScreenText::PageLength, QStringLiteral("Variable"));
        StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
        StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
        for (const char* file : {"REPORTA", "REPORTB", "REPORTC"}) {
            AddGridRow(screen, QString::fromLatin1(file), QStringLiteral("QPADEV0001/0003"));
            host->reply(oneRecordReport(std::string("CONTENT OF ") + file));
        }
    }
    frmSaveAs& textDialog() { return SaveDialog(t.ctx.windows, frmSaveAs::Kind::Text); }
    // Expected long name under FullName "1": the spool file name followed by the fixed attribute
    // text of the test rows. For example, "REPORTB" gives dir + "REPORTB QPADEV0001 JSMITH 004711
    // 0003 2024-01-31 14-05-09.txt".
    QString attributeName(const char* file) {
        return dir + QString::fromLatin1(file) +
               QStringLiteral(" QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09.txt");
    }
    // Reduces a run's outcomes to their statuses so a whole run compares in one expectation.
    std::vector<ReportOutcome::Status> statuses(const std::vector<ReportOutcome>& out) {
        std::vector<ReportOutcome::Status> s;
        for (const auto& o : out) s.push_back(o.status);
        return s;
    }
    // Grid rows are 1-based. The vector's index 0 holds row 1, so it shows which rows the run left
    // selected.
    std::vector<bool> selection() {
        std::vector<bool> s;
        for (int i = 1; i <= screen.grdSplf().rowCount(); ++i) s.push_back(screen.grdSplf().rowSelected(i));
        return s;
    }
};
using S = ReportOutcome::Status;
}  // namespace

TEST_F(DriverTest, ThreeTextReportsEachWithItsDialogAndName) {
    std::vector<bool> saveAllEnabled;
    QStringList proposed;
    // Called once per dialog. It records whether Save All was offered and which name was proposed,
    // checks that the screen is locked at that moment, and then accepts the dialog with OK.
    presenter->onModal = [&](QWidget* w) {
        auto* d = static_cast<frmSaveAs*>(w);
        saveAllEnabled.push_back(d->cmdOpenAll->isEnabled());
        proposed << d->txtSave->text();
        // The screen is locked while the run goes on.
        EXPECT_FALSE(screen.controlEnabled(ScreenControl::OK));
        EXPECT_FALSE(screen.controlEnabled(ScreenControl::Grid));
        EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Cancel"));
        d->OKButton->click();
    };
    const auto out = RunSelectedDownloads(t.ctx.windows);
    EXPECT_EQ(statuses(out), (std::vector<S>{S::Delivered, S::Delivered, S::Delivered}));
    // Save All is offered only while further reports follow. The third and last dialog has none
    // left, so it shows it disabled.
    EXPECT_EQ(saveAllEnabled, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(proposed, (QStringList{attributeName("REPORTA"), attributeName("REPORTB"), attributeName("REPORTC")}));
    for (const auto& o : out) EXPECT_TRUE(QFileInfo::exists(o.target)) << o.target.toStdString();
    // Each record is written as a line ending in CRLF.
    EXPECT_EQ(ReadFileBytes(attributeName("REPORTB")), "CONTENT OF REPORTB\r\n");
    // After this run the first two rows are cleared and the third stays selected, which is why
    // selectedCount reads 1.
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(t.ctx.run.download.selectedCount(), 1);
    EXPECT_TRUE(screen.controlEnabled(ScreenControl::OK));
    EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Close"));
    EXPECT_EQ(screen.processTypeClicks, 1);
}

// One Save All press answers the remaining dialogs of the same run without showing them.
TEST_F(DriverTest, SaveAllAtTheFirstReportAcceptsTheOthersAndEndsWithTheRun) {
    presenter->onModal = [&](QWidget* w) { static_cast<frmSaveAs*>(w)->cmdOpenAll->click(); };
    const auto out = RunSelectedDownloads(t.ctx.windows);
    EXPECT_EQ(presenter->shownNames().size(), 1u);
    EXPECT_EQ(statuses(out), (std::vector<S>{S::Delivered, S::Delivered, S::Delivered}));
    EXPECT_EQ(ReadFileBytes(attributeName("REPORTC")), "CONTENT OF REPORTC\r\n");
    // The "save all" choice does not outlast the run: the flag is clear again once the run ends.
    EXPECT_FALSE(t.ctx.run.saveDialogs.text.all);
}

// With short names and a remembered name, reports after the first that nobody named get the stem
// followed by a three-digit counter. For example, report.txt, then report001.txt, then
// report002.txt.
TEST_F(DriverTest, ANameNobodyChoseAgainGetsAFreeVariant) {
    // Short names: the dialog keeps the first report's name for the next.
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("0"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Text file"), dir + QStringLiteral("report.txt"));
    presenter->onModal = [&](QWidget* w) { static_cast<frmSaveAs*>(w)->cmdOpenAll->click(); };
    const auto out = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].target, dir + QStringLiteral("report.txt"));
    EXPECT_EQ(out[1].target, dir + QStringLiteral("report001.txt"));
    EXPECT_EQ(out[2].target, dir + QStringLiteral("report002.txt"));
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("report.txt")), "CONTENT OF REPORTA\r\n");
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("report002.txt")), "CONTENT OF REPORTC\r\n");
}

// With no remembered "Text file" setting, the proposed short name is "Spwrt.txt", and the later
// reports number from it the same way.
TEST_F(DriverTest, WithNoNameRememberedTheShortNumberedOneIsProposed) {
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("0"));
    QStringList proposed;
    presenter->onModal = [&](QWidget* w) {
        auto* d = static_cast<frmSaveAs*>(w);
        proposed << d->txtSave->text();
        d->cmdOpenAll->click();
    };
    const auto out = RunSelectedDownloads(t.ctx.windows);
    EXPECT_EQ(proposed, QStringList{dir + QStringLiteral("Spwrt.txt")});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].target, dir + QStringLiteral("Spwrt001.txt"));
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("Spwrt.txt")), "CONTENT OF REPORTA\r\n");
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("Spwrt002.txt")), "CONTENT OF REPORTC\r\n");
}

// Pressing OK on the same proposed name each time replaces the file, so only REPORTC's text
// remains after the first run.
TEST_F(DriverTest, TheSameNameIsKeptWhenTheUserChoseItOrAddsToTheFile) {
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("0"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Text file"), dir + QStringLiteral("report.txt"));
    presenter->onModal = [&](QWidget* w) { static_cast<frmSaveAs*>(w)->OKButton->click(); };
    auto out = RunSelectedDownloads(t.ctx.windows);
    for (const auto& o : out) EXPECT_EQ(o.target, dir + QStringLiteral("report.txt"));
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("report.txt")), "CONTENT OF REPORTC\r\n");

    // Switches the text destination from replace to add. Setting choice 1 on and choice 0 off
    // selects adding.
    screen.setChosen(ScreenChoice::TextAddReplace, 0, false);
    screen.setChosen(ScreenChoice::TextAddReplace, 1, true);
    // The first run cleared some rows, so all three are selected again and three fresh replies are
    // queued for the second run.
    for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, true);
    for (const char* file : {"A", "B", "C"}) host->reply(oneRecordReport(file));
    presenter->onModal = [&](QWidget* w) { static_cast<frmSaveAs*>(w)->cmdOpenAll->click(); };
    out = RunSelectedDownloads(t.ctx.windows);
    // In add mode Save All keeps the one name for every report instead of numbering variants, and
    // each report's line is appended after the earlier content.
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("report.txt")), "CONTENT OF REPORTC\r\nA\r\nB\r\nC\r\n");
}

TEST_F(DriverTest, ACancelStopsTheRunAndDeliversNoFurtherReport) {
    presenter->onModal = [&](QWidget* w) { static_cast<frmSaveAs*>(w)->cmdOpenAll->click(); };
    // Drops the fixture's three one-block replies and queues one twelve-record report split over
    // several replies, so the first report needs more than one request.
    host->script.clear();
    host->replies(SpoolReplies::report({{"001", ' ', "A1"},
                                        {"   ", '1', "A2"},
                                        {"   ", '1', "A3"},
                                        {"   ", '1', "A4"},
                                        {"   ", '1', "A5"},
                                        {"   ", '1', "A6"},
                                        {"   ", '1', "A7"},
                                        {"   ", '1', "A8"},
                                        {"   ", '1', "A9"},
                                        {"   ", '1', "A10"},
                                        {"   ", '1', "A11"},
                                        {"   ", '1', "A12"}},
                                       " 80"));
    // "&Cancel" pressed while the second block is on its way.
    host->afterReply = [&](int n) {
        // The hook runs after each reply. Requesting cancel after the second reply makes the run
        // stop before it asks for a third block, which is why downloadRequests is 2.
        if (n == 1) CancelSelectedDownloads(t.ctx.windows);
    };
    t.boxes->expect(QStringLiteral("Operation has been canceled by request of the user.  "));
    const auto out = RunSelectedDownloads(t.ctx.windows);
    // The cancel marks every report of the run Canceled, including the two that were never
    // started.
    EXPECT_EQ(statuses(out), (std::vector<S>{S::Canceled, S::Canceled, S::Canceled}));
    EXPECT_TRUE(screen.statusHistory.contains(QStringLiteral("Cancel in progress...  Please wait.")));
    EXPECT_EQ(screen.status(), QStringLiteral("Last operation was canceled by user request."));
    EXPECT_EQ(host->downloadRequests(), 2);
    EXPECT_FALSE(QFileInfo::exists(attributeName("REPORTB")));
    // Only the first row, the one in progress, is cleared; the untouched rows stay selected.
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(t.ctx.run.download.selectedCount(), 2);
    // The cancel request is reset when the run ends, so the next run does not start already
    // canceled.
    EXPECT_FALSE(t.ctx.run.link.cancelRequested());
    EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Close"));
    EXPECT_TRUE(screen.controlEnabled(ScreenControl::Cancel));
    EXPECT_TRUE(t.boxes->done());
}

// Only the second dialog is canceled; the first and third are accepted with OK.
TEST_F(DriverTest, ACancelledDialogSkipsOnlyItsReport) {
    int shown = 0;
    presenter->onModal = [&](QWidget* w) {
        auto* d = static_cast<frmSaveAs*>(w);
        (++shown == 2 ? d->CancelButton : d->OKButton)->click();
    };
    // The skipped report never asks the host, so its reply is left for REPORTC. The last queued
    // reply is dropped so that no reply is left unused. As a result, REPORTC's file holds "CONTENT
    // OF REPORTB".
    host->script.pop_back();
    const auto out = RunSelectedDownloads(t.ctx.windows);
    // A canceled dialog skips its own report and does not stop the run.
    EXPECT_EQ(statuses(out), (std::vector<S>{S::Delivered, S::Skipped, S::Delivered}));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(ReadFileBytes(attributeName("REPORTC")), "CONTENT OF REPORTB\r\n");
}

// From 5 to 3 is refused before any request is sent and without changing the status line.
TEST_F(DriverTest, AReversedPageRangeIsRefusedAndNonNumbersReadAsTheEnds) {
    screen.setText(ScreenText::FromPage, QStringLiteral("5"));
    screen.setText(ScreenText::ToPage, QStringLiteral("3"));
    t.boxes->expect(QStringLiteral("The 'From' page number must be less than or equal to the 'To' page number."));
    EXPECT_TRUE(RunSelectedDownloads(t.ctx.windows).empty());
    EXPECT_TRUE(host->requests.empty());
    EXPECT_EQ(screen.status(), QString());

    presenter->onModal = [](QWidget* w) { static_cast<frmSaveAs*>(w)->OKButton->click(); };
    // For each non-number case, only row 1 is selected and one reply is queued. The 20 characters
    // from offset 51 of the first request are compared with the page text the case expects.
    for (const PageRangeCase& c : kNonNumberPageRanges) {
        host->requests.clear();
        host->reply(oneRecordReport("X"));
        screen.grdSplf().setCellSelected(1, 1, true);
        for (int i = 2; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, false);
        screen.setText(ScreenText::FromPage, QString::fromLatin1(c.from));
        screen.setText(ScreenText::ToPage, QString::fromLatin1(c.to));
        ASSERT_EQ(RunSelectedDownloads(t.ctx.windows).size(), 1u) << c.from;
        ASSERT_FALSE(host->requests.empty());
        EXPECT_EQ(host->requests[0].substr(51, 20), c.pages) << c.from;
    }
    // After the last case, the page fields read "3" and "*End".
    EXPECT_EQ(screen.text(ScreenText::FromPage), QStringLiteral("3"));
    EXPECT_EQ(screen.text(ScreenText::ToPage), QStringLiteral("*End"));
}

// With no row selected, the run shows its message, returns no outcomes, and leaves the screen
// closable.
TEST_F(DriverTest, NothingSelected) {
    for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, false);
    t.boxes->expect(QStringLiteral("Please select a spool file or click 'Close'"));
    EXPECT_TRUE(RunSelectedDownloads(t.ctx.windows).empty());
    EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Close"));
}

// The placeholder entry is no destination. Each selected report fails with its own message before
// any dialog is shown or request sent.
TEST_F(DriverTest, DestinationsThatAreNotThereAreNotDelivered) {
    screen.setText(ScreenText::ProcessType, QStringLiteral("Please select a destination..."));
    for (int i = 0; i < 3; ++i)
        t.boxes->expect(QStringLiteral("Please select a valid application or format to download the spool file to."));
    auto out = RunSelectedDownloads(t.ctx.windows);
    EXPECT_EQ(statuses(out), (std::vector<S>{S::Failed, S::Failed, S::Failed}));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(presenter->shownNames().size(), 0u);
    EXPECT_TRUE(host->requests.empty());
}

// Only row 1 is selected, so each near-miss type produces exactly one Failed outcome.
TEST_F(DriverTest, ANearMissIsNoDestination) {
    // The type is compared whole.
    for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, i == 1);
    for (const char* type : {"Text file ", "microsoft word", "Microsoft Word 6"}) {
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(type));
        t.boxes->expect(QStringLiteral("Please select a valid application or format to download the spool file to."));
        EXPECT_EQ(statuses(RunSelectedDownloads(t.ctx.windows)), std::vector<S>{S::Failed}) << type;
    }
    EXPECT_TRUE(presenter->shownNames().isEmpty());
    EXPECT_TRUE(host->requests.empty());
}

// Each case needs a work folder. Each case queues its own reply and reselects row 1, because the
// previous case's run changed the selection.
TEST_F(DriverTest, OfficeTypesTransferTheReportAndLookForTheirProgram) {
    // No office program in this test's automation: each says so after the transfer.
    const struct {
        const char* type;
        const char* message;
    } cases[] = {
        {"Microsoft Excel", "Excel could not be started."},
        {"Microsoft Word", "Word could not be started."},
        {"Lotus 123", "Lotus 123 could not be started."},
        {"Lotus WordPro", "WordPro could not be started."},
    };
    // A work folder is set, so these types get past the work-folder check and reach the transfer.
    t.ctx.run.connection.gWorkDir = t.dir.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        host->reply(oneRecordReport("OFFICE"));
        for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, i == 1);
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(c.type));
        t.boxes->expect(QString::fromLatin1(c.message));
        EXPECT_EQ(statuses(RunSelectedDownloads(t.ctx.windows)), std::vector<S>{S::Failed});
        // Confirms that the program's "could not be started" message was shown for this case.
        EXPECT_TRUE(t.boxes->done());
    }
}

// With no work folder (none fit was ever chosen) a destination that writes
// its file there stops before the host is asked; nothing is written into the
// folder the program runs in.
TEST_F(DriverTest, DestinationsOfTheWorkFolderStopWhenThereIsNone) {
    // The current directory is moved into an empty temporary folder that holds one earlier
    // "Spwrt.txt". Any file a destination wrote relative to the current directory would therefore
    // show up here.
    QTemporaryDir runningIn;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(runningIn.path()));
    WriteFileBytes(runningIn.filePath(QStringLiteral("Spwrt.txt")), "EARLIER REPORT\r\n");
    // Clearing the work folder is what makes every listed type stop.
    t.ctx.run.connection.gWorkDir.clear();
    for (const char* type : {"Microsoft Excel", "Microsoft Word", "Lotus 123", "Microsoft Word 6/95", "Lotus WordPro",
                             "Outlook e-mail", "Netscape e-mail", "View entire report"}) {
        SCOPED_TRACE(type);
        for (int i = 1; i <= 3; ++i) screen.grdSplf().setCellSelected(i, 1, i == 1);
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(type));
        t.boxes->expect(QStringLiteral("There is no work directory for \"") + QString::fromLatin1(type) +
                        QStringLiteral("\", so the report was not delivered.  Please specify a valid directory in "
                                       "Naming Options."));
        EXPECT_EQ(statuses(RunSelectedDownloads(t.ctx.windows)), std::vector<S>{S::Failed});
        EXPECT_TRUE(t.boxes->done());
    }
    // No type reached the host.
    EXPECT_TRUE(host->requests.empty());
    // The earlier file is the only one in the folder and keeps its bytes, so no destination wrote
    // into the current directory.
    EXPECT_EQ(QDir(runningIn.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Spwrt.txt")});
    EXPECT_EQ(ReadFileBytes(runningIn.filePath(QStringLiteral("Spwrt.txt"))), "EARLIER REPORT\r\n");
    // Restores the current directory so later tests resolve relative paths as before.
    QDir::setCurrent(before);
}

// The dialog throws from inside the run. The exception reaches the caller, and the screen must
// still be unlocked afterwards.
TEST_F(DriverTest, AFailureInsideTheRunUnlocksTheScreen) {
    presenter->onModal = [](QWidget*) { throw std::runtime_error("dialog failed"); };
    EXPECT_THROW(RunSelectedDownloads(t.ctx.windows), std::runtime_error);
    EXPECT_EQ(screen.cancelCaption(), QStringLiteral("&Close"));
    EXPECT_TRUE(screen.controlEnabled(ScreenControl::OK));
}

// Without a run in progress, cancel acts as Close: it hides the screen once and leaves no cancel
// request behind.
TEST_F(DriverTest, CloseHidesTheScreenWhenNoRunGoesOn) {
    CancelSelectedDownloads(t.ctx.windows);
    EXPECT_EQ(screen.hides, 1);
    EXPECT_FALSE(t.ctx.run.link.cancelRequested());
}

/*
 * Checks ProcTxt, the download of a spool file into a text file, against a ScriptedHost. The host
 * answers with scripted blocks of record slots ending "(MORE)", "(END)" or "(INVALID)", or it
 * drops the link, falls silent or counts a cancel. Each run() goes through TellingFailure, which
 * shows any failure's message box, and keeps the record width the result reports. The tests check
 * the file's bytes, the host's download and cancel counts, the status lines, and the boxes
 * expected beforehand. Together they show that an earlier file survives a failed run byte for
 * byte, that page-count and quiet-block guards stop an endless host, that arriving lines reach
 * disk in 64 KiB pieces, and that file errors carry PC error numbers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/connection/WorkDirectory.h"
#include "client/download/FileDownload.h"
#include "client/download/ProcTxt.h"
#include "client/download/ReportFile.h"
#include "client/download/SpoolDownload.h"
#include "client/download/SpoolExchange.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/FileSizeLimit.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

using Record = SpoolReplies::Record;

namespace {
class ProcTxtTest : public ::testing::Test {
protected:
    CoreTestContext t;
    // The scripted host is installed into the context, so ProcTxt's exchanges reach it and not a
    // real link.
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx);
    DownloadOptions options = TextFileOptions();
    // Keeps every status line in history; lastStatus() reads the last one.
    StatusRecorder screen{t.ctx.link};
    // The record width from the last run's result; a refused or failed run leaves it empty.
    QString width;

    QString path(const QString& name) { return t.dir.path() + QLatin1Char('/') + name; }
    ReportResult run(const QString& file, ProcessCode code = ProcessCode::Text, const SpoolFileRow& row = SampleRow()) {
        // width is overwritten on every run, so each check sees only its own run's width.
        const ReportResult result = TellingFailure(t.ctx, ProcTxt(t.ctx, options, screen, file, code, row));
        width = result.recordWidth;
        return result;
    }
    QString lastStatus() const { return screen.last(); }
    // "Replace file" (1) or "Add to file" (0).
    void replaceFile(int replace) {
        options.textFile = replace ? DownloadOptions::AddReplace::Replace : DownloadOptions::AddReplace::Add;
    }
    // "Replace file" (1) or "Add to file" (0), and an earlier file of known content.
    QString earlierFile(int replace) {
        // "keep.txt" gets one known line, so a test can tell whether a run touched it.
        replaceFile(replace);
        const QString file = path(QStringLiteral("keep.txt"));
        WriteFileBytes(file, "EARLIER REPORT\r\n");
        return file;
    }
};
}  // namespace

// Under both "Replace file" and "Add to file", an unknown width code " 81" refuses the download.
// The earlier file keeps its bytes and no other file appears in the folder. Because the reply said
// "(MORE)", the host gets one cancel after its one download request.
TEST_F(ProcTxtTest, AnUnknownWidthCodeIsARefusedDownload) {
    for (int replace : {1, 0}) {
        SCOPED_TRACE(replace);
        // Counters are reset on each pass so that the counts belong to that pass's run alone.
        host->requests.clear();
        host->cancelRequests = 0;
        const QString file = earlierFile(replace);
        host->reply(SpoolReplies::reply({SpoolReplies::slot(80, {"001", ' ', "LOST"})}, "(MORE)", " 81"));
        t.boxes->expect(QStringLiteral("The host sent the report with the record width code \" 81\""));
        EXPECT_FALSE(run(file));
        EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
        EXPECT_TRUE(width.isEmpty());
        EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Critical);
        // The host, which still holds the rest, is told to drop it.
        EXPECT_EQ(host->downloadRequests(), 1);
        EXPECT_EQ(host->cancelRequests, 1);
    }
    // With no earlier file none is made; a last block needs no cancel.
    host->reply(SpoolReplies::reply({}, "(END)", "999"));
    t.boxes->expect(QStringLiteral("The host sent the report with the record width code \"999\""));
    EXPECT_FALSE(run(path(QStringLiteral("never.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("never.txt"))));
    // The count stays at the 1 left from the last pass, so the "(END)" reply drew no cancel.
    EXPECT_EQ(host->cancelRequests, 1);
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ProcTxtTest, AReportWithoutRecordsGivesAnEmptyFile) {
    const QString file = path(QStringLiteral("empty.txt"));
    for (int replace : {1, 0}) {
        SCOPED_TRACE(replace);
        replaceFile(replace);
        WriteFileBytes(file, "EARLIER REPORT\r\n");
        host->reply(SpoolReplies::reply({}, "(END)", " 80"));
        EXPECT_TRUE(run(file));
        // Replaced by the empty report, or nothing added to it.
        EXPECT_EQ(ReadFileBytes(file), replace ? "" : "EARLIER REPORT\r\n");
        EXPECT_EQ(lastStatus(),
                  QStringLiteral("Transfer is complete to ") + file + QStringLiteral(".  0 records transferred."));
    }
    // With no file at all, a report without records still creates an empty file.
    QFile::remove(file);
    host->reply(SpoolReplies::reply({}, "(END)", " 80"));
    EXPECT_TRUE(run(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(ReadFileBytes(file), "");
}

TEST_F(ProcTxtTest, BlocksAreRequestedUntilTheEndAndBlankSlotsSkipped) {
    options.pageLength = QStringLiteral("Variable");
    // 23 records in blocks of 11 make three replies, holding 11, 11 and 1 records.
    std::vector<std::string> replies = SpoolReplies::report(NumberedRecords(23), " 80");
    ASSERT_EQ(replies.size(), 3u);
    // A blank slot between two used ones in the first block.
    std::vector<std::string> first;
    for (int i = 1; i <= 10; ++i)
        first.push_back(SpoolReplies::slot(80, {i == 1 ? "001" : "   ", '1', "RECORD " + std::to_string(i)}));
    // The first block becomes records 1 to 10 with a blank slot of 84 bytes at index 5. Record 11,
    // which the original first block held, never comes, so the file holds 22 records: numbers 1 to
    // 23 without 11.
    first.insert(first.begin() + 5, std::string(84, ' '));
    replies[0] = SpoolReplies::reply(first, "(MORE)", " 80");
    host->replies(replies);
    const QString file = path(QStringLiteral("blocks.txt"));
    ASSERT_TRUE(run(file));
    EXPECT_EQ(host->downloadRequests(), 3);
    // Every block is asked for with the same request bytes.
    for (const std::string& r : host->requests) EXPECT_EQ(r, host->requests[0]);
    std::string expected;
    for (int i = 1; i <= 23; ++i)
        if (i != 11) expected += "RECORD " + std::to_string(i) + "\r\n";
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Transfer is complete to ") + file + QStringLiteral(".  22 records transferred."));
}

TEST_F(ProcTxtTest, TheRequestCarriesTheScreensOptions) {
    options.minusSignApplicable = true;
    options.fromPage = QStringLiteral("2");
    options.toPage = QStringLiteral("5");
    host->replies(SpoolReplies::report(NumberedRecords(1), " 80"));
    ASSERT_TRUE(run(path(QStringLiteral("a.txt"))));
    // The from page and to page go in as ten-digit zero-padded numbers at offsets 51 and 61,
    // followed by "Y" for minusSignApplicable.
    EXPECT_EQ(host->requests[0].substr(51, 22), "00000000020000000005Y1");
    // With print control the host does not drop overprinting.
    options.printControl = true;
    options.minusSignApplicable = false;
    host->replies(SpoolReplies::report(NumberedRecords(1), " 80"));
    ASSERT_TRUE(run(path(QStringLiteral("b.txt"))));
    // With print control on and no minus sign, offsets 71 and 72 hold two blanks.
    EXPECT_EQ(host->requests[1].substr(71, 2), "  ");
}

// 120 records come in blocks of 11. The progress lines show 55 and 110, counts of whole blocks,
// and none is shown at 120.
TEST_F(ProcTxtTest, ProgressEveryFiftyRecords) {
    options.pageLength = QStringLiteral("Variable");
    host->replies(SpoolReplies::report(NumberedRecords(120), " 80"));
    const QString file = path(QStringLiteral("progress.txt"));
    ASSERT_TRUE(run(file));
    QStringList progress;
    for (const QString& s : screen.history)
        if (s.startsWith(QLatin1String("Records transferred: "))) progress << s;
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Records transferred: 55   "),
                                     QStringLiteral("Records transferred: 110   ")}));
    // The first status line names the file before any record has come.
    EXPECT_EQ(screen.history.first(),
              QStringLiteral("Preparing records for transfer to file ") + file + QStringLiteral(".   "));
}

TEST_F(ProcTxtTest, AddToFileAppendsAfterTheOldLines) {
    replaceFile(0);
    options.pageLength = QStringLiteral("Variable");
    const QString file = path(QStringLiteral("add.txt"));
    WriteFileBytes(file, "OLD LINE\r\n");
    host->replies(SpoolReplies::report(NumberedRecords(2), " 80"));
    ASSERT_TRUE(run(file));
    EXPECT_EQ(ReadFileBytes(file), "OLD LINE\r\nRECORD 1\r\nRECORD 2\r\n");
}

// A first reply of "(INVALID)" refuses the report in both modes: a critical box is shown and width
// stays empty.
TEST_F(ProcTxtTest, ARefusedReportLeavesAnExistingFileUntouched) {
    for (int replace : {1, 0}) {
        SCOPED_TRACE(replace);
        const QString file = earlierFile(replace);
        host->reply(SpoolReplies::reply({}, "(INVALID)", " 80"));
        t.boxes->expect(QStringLiteral(
            "Spool file is not available. The spool file may have been removed from the system, may be empty,"));
        EXPECT_FALSE(run(file));
        EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
        EXPECT_TRUE(width.isEmpty());
        EXPECT_EQ(t.boxes->shown().back().title, QStringLiteral("Tolvane"));
        EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Critical);
    }
    // A whole-queue batch run shows no message; a new name is not created.
    t.ctx.mode.gBatchNoDialogs = true;
    host->reply(SpoolReplies::reply({}, "(INVALID)", " 80"));
    EXPECT_FALSE(run(path(QStringLiteral("never.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("never.txt"))));
    EXPECT_TRUE(t.boxes->done());
}

// A broken link, or a cancel pending before the run starts, stops the exchange before any reply
// arrives. In both modes the earlier file stays untouched and width stays empty.
TEST_F(ProcTxtTest, AnExchangeThatFailsBeforeItsFirstReplyLeavesAnExistingFileUntouched) {
    const struct {
        const char* what;
        bool cancel;
        const char* box;
    } cases[] = {{"a broken link", false, "Error in SendReceive procedure."},
                 {"a cancel", true, "Operation has been canceled by request of the user.  "}};
    for (const auto& c : cases) {
        for (int replace : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? " replace" : " add"));
            const QString file = earlierFile(replace);
            host->script.clear();
            if (c.cancel) {
                host->replies(SpoolReplies::report(NumberedRecords(30), " 80"));
                // The cancel is requested before run(), so the first exchange already sees it.
                t.ctx.link.requestCancel();
            } else {
                host->drop();
            }
            t.boxes->expect(QString::fromLatin1(c.box));
            EXPECT_FALSE(run(file));
            // Cleared after each run so that the next pass starts without a pending cancel.
            t.ctx.link.clearCancel();
            EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
            EXPECT_TRUE(width.isEmpty());
        }
    }
    EXPECT_TRUE(t.boxes->done());
}

// Here there is no earlier file. The 11 records of the first block stay in the new file when the
// second reply is "(INVALID)", and the status calls the transfer incomplete. The box title differs
// from the one for a refusal on the first block.
TEST_F(ProcTxtTest, ALaterRefusalLeavesAnIncompleteReport) {
    options.pageLength = QStringLiteral("Variable");
    std::vector<std::string> replies = SpoolReplies::report(NumberedRecords(15), " 80");
    replies[1] = SpoolReplies::reply({}, "(INVALID)", " 80");
    host->replies(replies);
    t.boxes->expect(QStringLiteral("Access denied.  Possible authority problem."));
    const QString file = path(QStringLiteral("denied.txt"));
    EXPECT_FALSE(run(file));
    EXPECT_EQ(t.boxes->shown().back().title, QStringLiteral("iSeries Spoolwright"));
    const std::string written = ReadFileBytes(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 11);
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Transfer to file ") + file + QStringLiteral(" is incomplete.  11 records transferred."));
}

// Dropping the link after the first block leaves the same 11 lines in the new file.
TEST_F(ProcTxtTest, ABrokenLinkLeavesAnIncompleteReport) {
    options.pageLength = QStringLiteral("Variable");
    host->reply(SpoolReplies::report(NumberedRecords(15), " 80")[0]);
    host->drop();
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    const QString file = path(QStringLiteral("broken.txt"));
    EXPECT_FALSE(run(file));
    const std::string written = ReadFileBytes(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 11);
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Transfer to file ") + file + QStringLiteral(" is incomplete.  11 records transferred."));
}

TEST_F(ProcTxtTest, ACancelAfterTheFirstBlockKeepsTheCancelTexts) {
    options.pageLength = QStringLiteral("Variable");
    host->replies(SpoolReplies::report(NumberedRecords(40), " 80"));
    // The user presses Cancel while the second block is on its way.
    host->afterReply = [&](int n) {
        if (n == 1) t.ctx.link.requestCancel();
    };
    t.boxes->expect(QStringLiteral("Operation has been canceled by request of the user.  "));
    const QString file = path(QStringLiteral("cancel.txt"));
    EXPECT_FALSE(run(file));
    EXPECT_EQ(host->cancelRequests, 1);
    const std::string written = ReadFileBytes(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 11);
    EXPECT_EQ(lastStatus(), QStringLiteral("Last operation was canceled by user request."));
}

// Whatever stops the run after its first block, an earlier file keeps its bytes in both modes and
// nothing else is left in the folder. The status adds "The earlier file is unchanged." unless the
// user canceled.
TEST_F(ProcTxtTest, EveryFailureAfterTheFirstBlockLeavesAnEarlierFileByteForByte) {
    options.pageLength = QStringLiteral("Variable");
    const std::string firstBlock = SpoolReplies::report(NumberedRecords(15), " 80")[0];
    const QString incomplete =
        QStringLiteral(" is incomplete.  11 records transferred.  The earlier file is unchanged.");
    const struct {
        const char* what;
        std::function<void()> script;
        const char* box;
        bool canceled;
    } cases[] = {
        {"a later refusal", [&] { host->reply(SpoolReplies::reply({}, "(INVALID)", " 80")); },
         "Access denied.  Possible authority problem.", false},
        {"a lost link", [&] { host->drop(); }, "Error in SendReceive procedure.", false},
        {"a host that stops answering",
         [&] {
             // The host reads the request and answers nothing.
             host->script.push_back({ScriptedHost::Step::Silence, {}});
         },
         "Error in SendReceive procedure.", false},
        {"a cancel",
         [&] {
             host->reply(SpoolReplies::report(NumberedRecords(15), " 80")[1]);
             host->afterReply = [&](int n) {
                 if (n == 1) t.ctx.link.requestCancel();
             };
         },
         "Operation has been canceled by request of the user.  ", true},
    };
    for (const auto& c : cases) {
        for (int replace : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? " replace" : " add"));
            const QString file = earlierFile(replace);
            host->script.clear();
            host->requests.clear();
            host->afterReply = nullptr;
            // The script, requests and hook are cleared and the socket discarded, so a link left
            // dropped or silent by the previous case doesn't carry over.
            t.ctx.link.discardSocket();
            host->reply(firstBlock);
            c.script();
            t.boxes->expect(QString::fromLatin1(c.box));
            EXPECT_FALSE(run(file));
            t.ctx.link.clearCancel();
            EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
            EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
            EXPECT_EQ(lastStatus(), c.canceled ? QStringLiteral("Last operation was canceled by user request.")
                                               : QStringLiteral("Transfer to file ") + file + incomplete);
        }
    }
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ProcTxtTest, AHostThatKeepsSayingMoreIsStoppedAtWhatThePagesCanHold) {
    SpoolFileRow::Fields onePage = SampleRowFields();
    onePage.pages = "     1";
    options.pageLength = QStringLiteral("Variable");
    const QString file = path(QStringLiteral("keep.txt"));
    WriteFileBytes(file, "EARLIER REPORT\r\n");
    // One page holds 255 lines: 24 blocks of 11 lines fill more. The 25th was
    // asked for while the 24th was written; its reply is read and dropped.
    host->replies(SpoolReplies::report(NumberedRecords(11 * 40), " 80"));
    t.boxes->expect(QStringLiteral("The host keeps sending lines beyond what the report's page count (1) can hold."));
    EXPECT_FALSE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(onePage)));
    EXPECT_EQ(host->downloadRequests(), 25);
    EXPECT_EQ(host->cancelRequests, 1);
    EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
    // 24 blocks of 11 records are counted as transferred, though none of them reach the file.
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Transfer to file ") + file +
                  QStringLiteral(" is incomplete.  264 records transferred.  The earlier file is unchanged."));
    EXPECT_TRUE(t.boxes->done());
}

// The guard counts the lines of the host's pages, not what a layout makes of
// them: records that each skip to line 200 of a new page (the spacing after
// the skip moves the host below it) fill ten pages' 2,550 lines with the 13th
// record, in the second block, however few lines a page length or "Remove
// blank lines" leaves in the file.
TEST_F(ProcTxtTest, TheGuardCountsTheSameLinesWhateverTheLayout) {
    SpoolFileRow::Fields tenPages = SampleRowFields();
    tenPages.pages = "    10";
    std::vector<Record> records;
    for (int i = 1; i <= 11 * 40; ++i) records.push_back({"200", '1', "RECORD " + std::to_string(i)});
    const struct {
        const char* what;
        const char* pageLength;
        bool removeBlank, printControl;
    } cases[] = {{"variable pages", "Variable", false, false},
                 {"pages of 66 lines", "66", false, false},
                 {"blank lines removed", "Variable", true, false},
                 {"print control", "66", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->requests.clear();
        host->cancelRequests = 0;
        options.pageLength = QString::fromLatin1(c.pageLength);
        options.removeBlankLines = c.removeBlank;
        options.printControl = c.printControl;
        // Replace mode, so the check shows whether the earlier file was kept.
        const QString file = earlierFile(1);
        host->replies(SpoolReplies::report(records, " 80"));
        t.boxes->expect(
            QStringLiteral("The host keeps sending lines beyond what the report's page count (10) can hold."));
        EXPECT_FALSE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(tenPages)));
        // Records 1 to 11 fill the first block. The 13th, in the second block, passes the guard,
        // and the third block had been asked for ahead; this is the same for every layout.
        EXPECT_EQ(host->downloadRequests(), 3);
        EXPECT_EQ(host->cancelRequests, 1);
        EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
        EXPECT_TRUE(t.boxes->done());
    }
}

// A total struck again by skips to its own line is printed over, on the
// host's page: ten pages of it are no more lines than ten pages hold.
TEST_F(ProcTxtTest, ALineStruckAgainBySkipsToItIsNoOverrun) {
    SpoolFileRow::Fields tenPages = SampleRowFields();
    tenPages.pages = "    10";
    options.pageLength = QStringLiteral("66");
    std::vector<Record> records;
    for (int page = 1; page <= 10; ++page) {
        records.push_back({"001", ' ', "TITLE " + std::to_string(page)});
        for (int strike = 0; strike < 5; ++strike) records.push_back({"066", ' ', "TOTAL"});
    }
    host->replies(SpoolReplies::report(records, " 80"));
    const QString file = earlierFile(1);
    EXPECT_TRUE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(tenPages)));
    EXPECT_EQ(host->cancelRequests, 0);
    // Each page's total and its four strikes on lines 66 to 70: pages of 70 lines.
    const std::string text = ReadFileBytes(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10 * 70);
    // Page 1 is "TITLE 1" (7 bytes plus CR LF), then 64 empty lines of 2 bytes, then five "TOTAL"
    // lines of 7 bytes: 9 + 128 + 35 = 172, where page 2 begins.
    EXPECT_EQ(text.find("TITLE 2"), size_t(7 + 2 + 64 * 2 + 5 * 7));
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ProcTxtTest, AOnePageReportOfBlankSlotsBetweenItsRecordsDownloadsWhole) {
    SpoolFileRow::Fields onePage = SampleRowFields();
    onePage.pages = "     1";
    options.pageLength = QStringLiteral("Variable");
    // 40 records, each alone in its block of 11 slots: 440 slots, 40 lines.
    std::string expected;
    for (int i = 1; i <= 40; ++i) {
        const std::string text = "RECORD " + std::to_string(i);
        host->reply(SpoolReplies::reply({SpoolReplies::slot(80, {i == 1 ? "001" : "   ", '1', text})},
                                        i == 40 ? "(END)" : "(MORE)", " 80"));
        expected += text + "\r\n";
    }
    const QString file = path(QStringLiteral("whole.txt"));
    EXPECT_TRUE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(onePage)));
    EXPECT_EQ(ReadFileBytes(file), expected);
    // No cancel was sent: 440 slots but only 40 lines never trip the page guard.
    EXPECT_EQ(host->cancelRequests, 0);
    EXPECT_TRUE(t.boxes->done());
}

// A page holds 255 lines: a one-page report that writes its last line there
// is whole, also when the host sends its "(END)" in a block of its own; a
// line more is beyond the page.
TEST_F(ProcTxtTest, AOnePageReportFilledToItsLastLineDownloadsWhole) {
    SpoolFileRow::Fields onePage = SampleRowFields();
    onePage.pages = "     1";
    options.pageLength = QStringLiteral("Variable");
    const QString file = path(QStringLiteral("keep.txt"));
    for (const bool lineMore : {false, true}) {
        SCOPED_TRACE(lineMore ? "a line beyond the page" : "the page filled");
        host->script.clear();
        host->requests.clear();
        host->cancelRequests = 0;
        WriteFileBytes(file, "EARLIER REPORT\r\n");
        std::vector<std::string> blockSlots{SpoolReplies::slot(80, SpoolReplies::Record{"001", ' ', "TOP"}),
                                            SpoolReplies::slot(80, SpoolReplies::Record{"255", ' ', "FOOTER"})};
        if (lineMore) blockSlots.push_back(SpoolReplies::slot(80, SpoolReplies::Record{"   ", '1', "BEYOND"}));
        host->reply(SpoolReplies::reply(blockSlots, "(MORE)", " 80"));
        host->reply(SpoolReplies::reply({}, "(END)", " 80"));
        if (lineMore) {
            t.boxes->expect(
                QStringLiteral("The host keeps sending lines beyond what the report's page count (1) can hold."));
            EXPECT_FALSE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(onePage)));
            EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
        } else {
            EXPECT_TRUE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(onePage)));
            std::string expected = "TOP\r\n";
            for (int i = 2; i < 255; ++i) expected += "\r\n";
            EXPECT_EQ(ReadFileBytes(file), expected + "FOOTER\r\n");
            EXPECT_EQ(host->cancelRequests, 0);
        }
    }
    EXPECT_TRUE(t.boxes->done());
}

// A slow host takes seconds for each block; a page of empty lines between two
// records (23 empty blocks of 11 slots: at most 255 lines) is still a report, an endless run of
// empty blocks is not, however slowly it comes.
TEST_F(ProcTxtTest, RunsOfEmptyBlocksFromASlowHostAreAReportUntilNoPageCouldHoldThem) {
    const struct {
        const char* name;
        qint64 replyMs;
        int emptyBlocks;  // after each of the three records; -1: for ever
    } cases[] = {
        {"quick host, a page of empty lines", 0, 23},     {"3 s a block, a few empty lines", 3000, 3},
        {"3 s a block, a page of empty lines", 3000, 23}, {"30 s a block, a page of empty lines", 30000, 23},
        {"3 s a block, empty blocks for ever", 3000, -1},
    };
    SpoolFileRow::Fields noCount = SampleRowFields();
    // A blank page count names no pages, so only the quiet-block guard can stop these runs.
    noCount.pages = "      ";
    options.pageLength = QStringLiteral("Variable");
    const QString file = path(QStringLiteral("keep.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->script.clear();
        host->requests.clear();
        host->cancelRequests = 0;
        WriteFileBytes(file, "EARLIER REPORT\r\n");
        std::string expected;
        for (int i = 1; i <= 3; ++i) {
            const std::string text = "RECORD " + std::to_string(i);
            host->reply(SpoolReplies::reply({SpoolReplies::slot(80, {i == 1 ? "001" : "   ", '1', text})},
                                            i == 3 && c.emptyBlocks >= 0 ? "(END)" : "(MORE)", " 80"));
            expected += text + "\r\n";
            if (i == 3) break;
            // Between records the host sends the case's number of empty "(MORE)" blocks. The third
            // record's block ends the script with "(END)" unless the case runs for ever.
            for (int b = 0; b < std::max(c.emptyBlocks, 0); ++b) host->reply(SpoolReplies::reply({}, "(MORE)", " 80"));
        }
        if (c.emptyBlocks < 0)
            for (qint64 b = 0; b < kQuietBlocks + 10; ++b) host->reply(SpoolReplies::reply({}, "(MORE)", " 80"));
        // The test clock moves on by the case's delay after every reply, so each block seems to
        // take that long. Results are the same at 0, 3 and 30 seconds a block.
        host->afterReply = [&](int) { t.clock->advance(c.replyMs); };
        if (c.emptyBlocks < 0) {
            t.boxes->expect(
                QStringLiteral("The host keeps saying that more of the report follows, but sends nothing more."));
            EXPECT_FALSE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(noCount)));
            EXPECT_LT(host->downloadRequests(), 2 + 2 * 24 + 40);
            EXPECT_EQ(host->cancelRequests, 1);
            EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
        } else {
            EXPECT_TRUE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(noCount)));
            EXPECT_EQ(ReadFileBytes(file), expected);
            EXPECT_EQ(host->cancelRequests, 0);
        }
        host->afterReply = nullptr;
    }
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ProcTxtTest, AHostThatSaysMoreAndSendsNothingIsStoppedSoonAfterItsLastRecord) {
    // No page count: the row names none.
    SpoolFileRow::Fields noCount = SampleRowFields();
    noCount.pages = "      ";
    const QString file = path(QStringLiteral("keep.txt"));
    WriteFileBytes(file, "EARLIER REPORT\r\n");
    host->reply(SpoolReplies::report(NumberedRecords(12), " 80")[0]);  // 11 records and "(MORE)"
    for (qint64 i = 0; i < kQuietBlocks + 10; ++i) host->reply(SpoolReplies::reply({}, "(MORE)", " 80"));
    t.boxes->expect(QStringLiteral("The host keeps saying that more of the report follows, but sends nothing more."));
    EXPECT_FALSE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(noCount)));
    EXPECT_EQ(host->downloadRequests(), kQuietBlocks + 2);  // one asked for ahead
    EXPECT_EQ(host->cancelRequests, 1);
    EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
    EXPECT_TRUE(t.boxes->done());
}

// What arrives goes to the disk whenever it fills the writer's 64 KiB, never
// held whole: read while the report is on its way, the new file beside the
// earlier one (replacing) or the addition holds the report's first lines,
// each whole, and less than 64 KiB of what had arrived is still held.
TEST_F(ProcTxtTest, WhatArrivedGoesToTheDiskIn64KiBPieces) {
    options.pageLength = QStringLiteral("Variable");
    const QString file = path(QStringLiteral("report.txt"));
    std::vector<Record> records;
    std::string report;
    // 3000 records, each over 60 bytes of text.
    for (int i = 1; i <= 3000; ++i) {
        const std::string text = "RECORD " + std::to_string(i) + std::string(60, '.');
        records.push_back({"   ", '1', text});
        report += text + "\r\n";
    }
    // 80 columns: 11 records a block.
    auto firstLines = [&](int n) {
        // Byte offset just past the first n lines of the report text.
        size_t at = 0;
        for (int i = 0; i < n; ++i) at = report.find("\r\n", at) + 2;
        return at;
    };
    for (int replace : {1, 0}) {
        SCOPED_TRACE(replace);
        replaceFile(replace);
        WriteFileBytes(file, "EARLIER REPORT\r\n");
        const std::string before = replace ? "" : "EARLIER REPORT\r\n";
        host->replies(SpoolReplies::report(records, " 80"));
        // Read as the 201st block is asked for: before the 200th is written,
        // so 199 blocks have arrived.
        std::string seen;
        // host->requests keeps the first pass's requests, so the reply number to read at is
        // counted from how many are already there.
        const int read = static_cast<int>(host->requests.size()) + 200;
        host->afterReply = [&](int n) {
            if (n != read) return;
            // Replacing, the lines go to the one new file beside the earlier one.
            QString beside = file;
            // When replacing, the run writes a new file next to the earlier one. Names starting
            // ".swlk-" are skipped, which leaves the file being written as the only other name.
            for (const QString& name : QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden))
                if (replace && name != QLatin1String("report.txt") && !name.startsWith(QLatin1String(".swlk-")))
                    beside = path(name);
            seen = ReadFileBytes(beside);
        };
        SpoolFileRow::Fields pages = SampleRowFields();
        // Twelve pages hold 3060 lines, room for the 3000 records, so the page-count guard stays
        // quiet.
        pages.pages = "    12";
        ASSERT_TRUE(run(file, ProcessCode::Text, SpoolFileRow::fromFields(pages)));
        host->afterReply = nullptr;
        // Once the run is done, the file is the earlier content (when adding) followed by the
        // whole report.
        EXPECT_EQ(ReadFileBytes(file), before + report);
        ASSERT_GT(seen.size(), before.size());
        const std::string added = seen.substr(before.size());
        EXPECT_EQ(seen.substr(0, before.size()), before);
        EXPECT_EQ(added, report.substr(0, added.size()));
        EXPECT_TRUE(added.ends_with("\r\n"));
        // 199 blocks of 11 records had arrived when the read was made.
        const size_t arrived = firstLines(199 * 11);
        EXPECT_LE(added.size(), arrived);
        EXPECT_LT(arrived - added.size(), size_t(64 * 1024));
    }
}

// The missing folder is found before any request is sent. The box gives error 76 with the path,
// and the naming options open with the stored "FullName" value 1.
TEST_F(ProcTxtTest, AMissingFolderIsReportedBeforeTheHostIsAskedAndOpensTheNamingOptions) {
    struct NamingOptionsSeen : RunWindows {
        QStringList& shown;
        explicit NamingOptionsSeen(QStringList& s) : shown(s) {}
        // Records the "FullName" value the window is opened with, or an empty string when there is
        // none.
        void showNamingOptions(std::optional<int> fullName) override {
            shown << (fullName ? QString::number(*fullName) : QString());
        }
    };
    QStringList namingOptionsShown;
    StoreSetting(t.ctx.services, QStringLiteral("FullName"), QStringLiteral("1"));
    t.ctx.installRunWindows(std::make_unique<NamingOptionsSeen>(namingOptionsShown));
    const QString file = path(QStringLiteral("missing/out.txt"));
    t.boxes->expect(QStringLiteral("PC level file error: 76  File may already be in use or the default directory for "
                                   "saving files is invalid.  Please specify a valid directory in Naming Options.  "
                                   "Description: Path not found  Path and file: ") +
                    file + QLatin1Char(' '));
    EXPECT_FALSE(run(file));
    EXPECT_EQ(t.boxes->shown().back().title, QStringLiteral("iSeries Spoolwright - ProcTxt"));
    EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(namingOptionsShown, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(host->requests.empty());

    // A batch run opens no window.
    t.ctx.mode.gBatchMode = true;
    t.boxes->expect(QStringLiteral("PC level file error: 76"));
    EXPECT_FALSE(run(file));
    // The message still comes in batch mode, but the window count stays at one.
    EXPECT_EQ(namingOptionsShown.size(), 1);
}

// ApplyWorkDirectoryRule creates gWorkDir for the user. A file downloaded into it gets mode 0600
// and is listed in createdFiles.
TEST_F(ProcTxtTest, FilesInTheWorkFolderAreNewAndTheUsersAlone) {
    StoreSetting(t.ctx.services, QStringLiteral("Save Path"), t.dir.path());
    StoreSetting(t.ctx.services, QStringLiteral("User"), QStringLiteral("JSMITH"));
    ASSERT_TRUE(ApplyWorkDirectoryRule(t.ctx.services, t.ctx.connection));
    options.pageLength = QStringLiteral("Variable");
    const QString mine = t.ctx.connection.gWorkDir + QStringLiteral("/Spwrt.txt");
    host->replies(SpoolReplies::report(NumberedRecords(2), " 80"));
    ASSERT_TRUE(run(mine));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(t.ctx.connection.createdFiles().contains(mine));

    // A link planted at a name there is never written through, nor replaced.
    const QString victim = path(QStringLiteral("victim.txt"));
    WriteFileBytes(victim, "NOT YOURS\r\n");
    const QString planted = t.ctx.connection.gWorkDir + QStringLiteral("/Spwrt001.txt");
    // A symbolic link at the next numbered name, pointing at a file outside the work folder.
    ASSERT_TRUE(QFile::link(victim, planted));
    t.ctx.mode.gBatchMode = true;
    for (int replace : {1, 0}) {
        replaceFile(replace);
        t.boxes->expect(QStringLiteral("PC level file error: 58  "));
        // Both modes refuse with error 58 before any request; the only download request is the
        // first run's.
        EXPECT_FALSE(run(planted));
    }
    EXPECT_EQ(host->downloadRequests(), 1);
    EXPECT_EQ(ReadFileBytes(victim), "NOT YOURS\r\n");
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    EXPECT_TRUE(t.boxes->done());
}

// A folder given as the file, or an empty name, is error 75. A path through an existing file,
// "a.txt/b.txt", is error 76. None of these reaches the host, and batch mode opens no window.
TEST_F(ProcTxtTest, FileErrorsCarryTheirNumbers) {
    QDir(t.dir.path()).mkdir(QStringLiteral("folder"));
    const struct {
        QString file;
        const char* text;
    } cases[] = {{path(QStringLiteral("folder")), "PC level file error: 75  "},
                 {QString(), "PC level file error: 75  "},
                 {path(QStringLiteral("a.txt/b.txt")), "PC level file error: 76  "}};
    WriteFileBytes(path(QStringLiteral("a.txt")), "");
    t.ctx.mode.gBatchMode = true;
    for (const auto& c : cases) {
        t.boxes->expect(QString::fromLatin1(c.text));
        EXPECT_FALSE(run(c.file)) << c.file.toStdString();
    }
    EXPECT_TRUE(t.boxes->done());
    EXPECT_TRUE(host->requests.empty());
}

namespace {
// A writer whose disk fills up after `room` records.
struct FillingSink : FileSink {
    int room = 0;
    void accepted(const std::string&) override {}
    void record(const SpoolRecordSlot&) override {
        // room is tested before it is decremented: with room 3, three records pass and the fourth
        // throws error 61.
        if (room-- == 0) throw PcFileError{61, QStringLiteral("Disk full")};
    }
    // finish, abandon and replacesEarlierFile do nothing, so only record() affects the run.
    void finish(bool) override {}
    void abandon() noexcept override {}
    bool replacesEarlierFile() const override { return false; }
};
}  // namespace

// RunFileDownload is given the sink directly. The failure comes back in the result's outcome with
// its number and text, along with the name the file was written as, and no box has been shown yet.
TEST_F(ProcTxtTest, AFileErrorComesBackToTheCallerWithItsNumberAndIsNotYetShown) {
    const QString earlier = earlierFile(1);
    const struct {
        const char* what;
        QString file;
        int number;
        const char* description;
        int downloads, cancels;  // the next block is asked for before a block is written
    } cases[] = {{"a missing folder", path(QStringLiteral("missing/out.txt")), 76, "Path not found", 0, 0},
                 {"a disk that fills up", earlier, 61, "Disk full", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->requests.clear();
        host->cancelRequests = 0;
        host->replies(SpoolReplies::report(NumberedRecords(200), " 80"));
        FillingSink sink;
        sink.room = 3;
        const ReportResult result =
            RunFileDownload(t.ctx, options, ExchangeStyle{}, screen, c.file, false, SampleRow(), sink);
        EXPECT_FALSE(result);
        ASSERT_TRUE(result.outcome.failure.has_value());
        EXPECT_EQ(result.outcome.failure->number, c.number);
        EXPECT_EQ(result.outcome.failure->text, QString::fromLatin1(c.description));
        EXPECT_EQ(result.writtenAs, c.file);
        // The caller words the message: nothing was shown yet.
        EXPECT_TRUE(t.boxes->shown().empty());
        // The missing folder asks nothing of the host. The fourth record, in the first block,
        // fails after the second block was asked for, so the host gets one cancel.
        EXPECT_EQ(host->downloadRequests(), c.downloads);
        EXPECT_EQ(host->cancelRequests, c.cancels);
        EXPECT_EQ(ReadFileBytes(earlier), "EARLIER REPORT\r\n");
        // The script is cleared so that the next case's replies start fresh.
        host->script.clear();
    }
}

// Records of 980 bytes at width 990 reach the size limit long before 200 records. In add mode the
// earlier file still keeps its bytes, the host gets one cancel, and fewer than 200 blocks are
// asked for.
TEST_F(ProcTxtTest, ADiskThatFillsUpStopsTheHostToo) {
    std::vector<Record> records;
    for (int i = 0; i < 200; ++i) records.push_back({"   ", '1', std::string(980, 'x')});
    host->replies(SpoolReplies::report(records, "990"));
    const QString file = path(QStringLiteral("keep.txt"));
    WriteFileBytes(file, "EARLIER REPORT\r\n");
    replaceFile(0);
    t.ctx.mode.gBatchMode = true;
    t.boxes->expect(QStringLiteral("PC level file error: 61  "));
    {
        // The disk takes some 70 records, then no more.
        FileSizeLimit full(70 * 1024);
        // The size limit holds only inside the braces, so the file is read afterwards without it.
        EXPECT_FALSE(run(file));
    }
    EXPECT_EQ(host->cancelRequests, 1);
    EXPECT_LT(host->downloadRequests(), 200);
    EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
}

// A disk that fills up while the next block is on its way, and a host that
// then falls silent: the message comes within the second a cancel allows for
// a reply on its way, not after the reply limit; the earlier file stays as it
// was, and the link, out of step now, is closed.
TEST_F(ProcTxtTest, ADiskThatFillsUpBeforeAHostFallsSilentIsToldWithinASecond) {
    std::vector<Record> records;
    for (int i = 0; i < 200; ++i) records.push_back({"   ", '1', std::string(980, 'x')});
    const std::vector<std::string> replies = SpoolReplies::report(records, "990");
    t.ctx.mode.gBatchMode = true;
    for (int replace : {1, 0}) {
        SCOPED_TRACE(replace);
        const QString file = earlierFile(replace);
        host->script.clear();
        host->requests.clear();
        host->cancelRequests = 0;
        t.ctx.link.discardSocket();
        // The disk takes less than the writer's first 64 KiB (66 records): the
        // 67th record fails it while the 68th block is asked for, which the
        // host never sends.
        for (int i = 0; i < 67; ++i) host->reply(replies[static_cast<size_t>(i)]);
        host->script.push_back({ScriptedHost::Step::Silence, {}});
        t.boxes->expect(QStringLiteral("PC level file error: 61  "));
        // Measured on the test clock, so waits inside the run count toward the 1500 ms bound.
        const qint64 start = t.clock->nowMs();
        {
            FileSizeLimit full(30 * 1024);
            EXPECT_FALSE(run(file));
        }
        EXPECT_LE(t.clock->nowMs() - start, 1500);
        // 67 blocks are answered and the 68th is asked for. The host counts no cancel, and the
        // link ends up closed.
        EXPECT_EQ(host->downloadRequests(), 68);
        EXPECT_EQ(host->cancelRequests, 0);
        EXPECT_EQ(t.ctx.link.socketIfOpen(), nullptr);
        EXPECT_EQ(ReadFileBytes(file), "EARLIER REPORT\r\n");
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    }
    EXPECT_TRUE(t.boxes->done());
}

TEST(PcFileErrors, NumbersAsTheMessagesShowThem) {
    // A read-only file or a folder closed to the user is 75 (path/file access
    // error); 70 (permission denied) is a write-protected disk or a locked file.
    const std::pair<int, int> cases[] = {{ENOENT, 76},  {ENOTDIR, 76}, {EACCES, 75}, {EPERM, 75},        {EROFS, 70},
                                         {ETXTBSY, 70}, {ENOSPC, 61},  {EISDIR, 75}, {ENAMETOOLONG, 52}, {EMFILE, 67}};
    for (const auto& [err, number] : cases) EXPECT_EQ(PcFileErrorFromErrno(err, true).number, number) << err;
    // With false as the second argument, ENOENT is error 53, "File not found", instead of 76.
    EXPECT_EQ(PcFileErrorFromErrno(ENOENT, false).number, 53);
    EXPECT_EQ(PcFileErrorFromErrno(ENOENT, false).description, QStringLiteral("File not found"));
}

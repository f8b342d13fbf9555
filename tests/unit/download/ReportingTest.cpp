/*
 * Tests the reporting services of a core test context. A failure becomes an OK box with the
 * program's title unless the run covers a whole queue and the failure is marked quiet. A question
 * nobody can answer takes the answer that ends the run. Once ReportOnStandardError is installed,
 * failures and unanswered questions become prefixed lines on standard error instead of boxes.
 */
#include <gtest/gtest.h>

#include "client/batch/BatchRun.h"
#include "client/download/DocumentDownload.h"
#include "client/download/ProcTxt.h"
#include "tests/support/core/CoreTestSupport.h"

namespace {
Failure refusal() {
    Failure f{QStringLiteral("Spool file is not available."), MsgIcon::Critical};
    f.quietInQueueRun = true;
    return f;
}

// A question whose "Yes" would ask again.
Question retry() {
    return Question{QStringLiteral("Signon to the iSeries has timed out.  Would you like to retry?"),
                    MsgButtons::YesNo,
                    MsgIcon::None,
                    QStringLiteral("Tolvane"),
                    1,
                    2};
}
}  // namespace

TEST(Reporting, AFailureIsShownAsItsBoxUnlessAWholeQueueRunKeepsItQuiet) {
    const struct {
        bool quiet, wholeQueue, shown;
    } cases[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quiet " << c.quiet << ", whole queue " << c.wholeQueue);
        CoreTestContext t;
        // Lets the fake boxes return their default answer at once, so nothing waits for a click.
        t.boxes->answerAllWithDefault = true;
        t.ctx.mode.gBatchNoDialogs = c.wholeQueue;
        Failure f = refusal();
        f.quietInQueueRun = c.quiet;
        t.ctx.services.report(f);
        // ASSERT rather than EXPECT, so the [0] lookups below never read an empty list.
        ASSERT_EQ(t.boxes->shown().size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(t.boxes->shown()[0].text, f.text);
        EXPECT_EQ(t.boxes->shown()[0].title, QStringLiteral("Tolvane"));
        EXPECT_EQ(t.boxes->shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(t.boxes->shown()[0].buttons, MsgButtons::OK);
    }
}

TEST(Reporting, AQuestionNobodyCanAnswerTakesTheAnswerThatEndsTheRun) {
    const struct {
        bool batch;
        int unattendedButton;
        int answer;
    } cases[] = {{false, 2, vbYes}, {true, 2, vbNo}, {true, 0, vbYes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "batch " << c.batch << ", unattended button " << c.unattendedButton);
        CoreTestContext t;
        t.boxes->answerAllWithDefault = true;
        t.ctx.mode.gBatchMode = c.batch;
        Question q = retry();
        q.unattendedButton = c.unattendedButton;
        // Here nobodyAnswers follows gBatchMode alone.
        EXPECT_EQ(t.ctx.services.nobodyAnswers(), c.batch);
        EXPECT_EQ(t.ctx.services.ask(q), c.answer);
        // Even in batch mode the question still reaches the box layer once, with its YesNo
        // buttons.
        ASSERT_EQ(t.boxes->shown().size(), 1u);
        EXPECT_EQ(t.boxes->shown()[0].buttons, MsgButtons::YesNo);
    }
}

// One prefix for every line, whatever the box's title; a question nobody
// answers is not printed, its answer is; a file error gives its reason first.
TEST(Reporting, ARunNobodyWatchesWritesFailuresAndQuestionsOnStandardError) {
    CoreTestContext t;
    QStringList lines;
    ReportOnStandardError(t.ctx, [&](const QString& l) { lines << l; });
    t.ctx.services.report(Failure{QStringLiteral("iSeries library or outq not found.")});
    EXPECT_EQ(t.ctx.services.ask(retry()), vbNo);
    EXPECT_TRUE(t.ctx.services.nobodyAnswers());
    EXPECT_EQ(t.ctx.services.ask(
                  Question{QStringLiteral("Please note:  No iSeries TCP/IP host name or IP address has been "
                                          "specified.  Would you like to enter a host name or IP address now?"),
                           MsgButtons::YesNo, MsgIcon::Information, QStringLiteral("Tolvane"), 1, 2}),
              vbNo);
    // Expected line: the reason, the path, then two spaces and "(PC level file error 75)".
    t.ctx.services.report(
        TextFileError(75, QStringLiteral("Permission denied"), QStringLiteral("/srv/reports/daily.txt")));
    // The procedure name passed first does not appear in the written line; only the message and
    // the error number do.
    t.ctx.services.report(DocumentFileError(QStringLiteral("ProcPDF"), 70,
                                            QStringLiteral("/srv/a.pdf is being written by another program"),
                                            QStringLiteral("/srv/a.pdf")));
    // A whole queue keeps its refusals to the batch lines.
    t.ctx.mode.gBatchNoDialogs = true;
    t.ctx.services.report(refusal());
    EXPECT_EQ(
        lines,
        (QStringList{
            QStringLiteral("Tolvane: iSeries library or outq not found."),
            QStringLiteral("Tolvane: Signon to the iSeries has timed out.  Nobody answers this run: it takes \"No\"."),
            QStringLiteral("Tolvane: Please note:  No iSeries TCP/IP host name or IP address has been specified.  "
                           "Nobody answers this run: it takes \"No\"."),
            QStringLiteral("Tolvane: Permission denied: /srv/reports/daily.txt  (PC level file error 75)"),
            QStringLiteral("Tolvane: /srv/a.pdf is being written by another program  (PC level file error 70)")}));
    // With the sink installed, nothing in this test reached a box.
    EXPECT_TRUE(t.boxes->shown().empty());
}

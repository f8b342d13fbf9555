// The output-queue and spooled-file lists against hostsim, into a recorded
// chooser and a widgetless grid.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "client/connection/HostLink.h"
#include "client/connection/Lists.h"
#include "client/connection/OpenSelection.h"
#include "client/connection/PlainSplfScreen.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/RecordingConnectView.h"

namespace {
// Builds the text that writeSpooledFile stores for one spooled file: key=value header lines, then
// one record under [records]. The number field differs per call, so each file in a queue is
// distinct.
std::string report(const std::string& name, int number) {
    return "name=" + name + "\njob=PAYROLL\nuser=SWUSER\njobnumber=200001\nnumber=" + std::to_string(number) +
           "\npages=3\nformtype=*STD\ndate=2009-03-14\ntime=08:05:09\nuserdata=\nwidth=80\n[records]\n001 line\n";
}

// Each test writes its spool files into the temporary directory before calling start, because the
// host is built over that directory inside start.
struct HostLists : ::testing::Test {
    CoreTestContext t;
    RunContext& ctx = t.ctx;
    RecordingConnectView view{ctx.connection};
    // linkNews counts how often the link reports itself lost; the failure tests expect exactly
    // one.
    StatusRecorder linkNews{ctx.link};
    PlainSplfGrid grid;
    QTemporaryDir spool;
    std::unique_ptr<HostSimFixture> host;

    // An ASSERT inside this helper returns only from start, not from the test. The grid columns
    // are defined here, and listFiles needs them because rows are read by column key such as
    // "Outq".
    void start(HostSimFaults faults = {}) {
        host = std::make_unique<HostSimFixture>(
            HostSimFixtureOptions{.spool = spool.path(), .faults = faults, .clock = t.clock, .listener = false});
        ASSERT_TRUE(host->connectJobPort(ctx));
        defineSplfGridColumns(grid);
    }
    // The list call runs through Told, and only its Outcome is kept. Any message box it raises
    // must match what the test told t.boxes to expect.
    Outcome listQueues(const QString& library) {
        return Told(ctx, ListOutputQueues(ctx.link, ctx.services, ctx.connection, library, view)).outcome;
    }
    // shown is the queue name the main window displays; the test at 76 checks how it decides each
    // row's Outq column.
    Outcome listFiles(const QString& outq, const QString& library, const QString& shown) {
        return Told(ctx, GetSpoolFiles(ctx.link, ctx.services, ctx.connection, grid, outq, library,
                                       QStringLiteral("*ALL"), shown))
            .outcome;
    }
};
}  // namespace

TEST_F(HostLists, QueuesArriveBlockByBlockInHostOrder) {
    // More queues than one block holds.
    QStringList names;
    // The names are zero-padded to two digits, so i=7 gives "Q07", and string order matches
    // creation order from Q01 to Q20.
    for (int i = 1; i <= 20; ++i) {
        names << QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0'));
        HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", names.last(), "a.splf", report("R", i));
    }
    start();
    EXPECT_TRUE(listQueues("MYLIB"));
    ASSERT_EQ(view.outqs.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(view.outqs[i].startsWith(names[i])) << view.outqs[i].toStdString();
    // Two frames: twenty queues do not fit in one reply block, so the list asks the host a second
    // time.
    EXPECT_EQ(host->jobFrames().size(), 2u);
    EXPECT_EQ(view.statuses,
              (QStringList{"Retrieving a list of outqs.  ", "Please specify a user, an outq or both.  "}));
    // gNoOutqs stays false when queues come back; the empty library in the next test sets it.
    EXPECT_FALSE(ctx.connection.gNoOutqs);
    EXPECT_TRUE(t.boxes->shown().empty());
}

TEST_F(HostLists, ALibraryWithoutQueuesSaysSo) {
    start();
    t.boxes->expect("No output queues selected.  There may be none present in the library.");
    EXPECT_FALSE(listQueues("NOLIB"));
    EXPECT_TRUE(t.boxes->done());
    EXPECT_TRUE(view.outqs.isEmpty());
    EXPECT_TRUE(ctx.connection.gNoOutqs);
}

TEST_F(HostLists, EachRowNamesTheQueueTheMainWindowShowsUnlessItIsAll) {
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "a.splf", report("FIRST", 1));
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT02", "b.splf", report("SECOND", 2));
    start();
    const struct {
        const char* outq;
        const char* shown;
        QStringList queues;
    } cases[] = {
        {"PRT01", "PRT01", {"PRT01"}},
        {"*ALL", "*ALL", {"PRT01", "PRT02"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outq);
        // The library is empty for "*ALL" and MYLIB otherwise. "*ALL" yields two rows, PRT01 then
        // PRT02, and a named queue yields only its own row.
        EXPECT_TRUE(listFiles(c.outq, QString::fromLatin1(*c.outq == '*' ? "" : "MYLIB"), c.shown));
        QStringList queues;
        // Grid rows are numbered from 1, so the loop runs to rowCount inclusive.
        for (int row = 1; row <= grid.rowCount(); ++row) queues << grid.cellValue(row, "Outq");
        EXPECT_EQ(queues, c.queues);
        EXPECT_TRUE(grid.rowSelected(1));
    }
}

TEST_F(HostLists, AHostThatStopsAnsweringEndsTheListAndTheLink) {
    for (int i = 1; i <= 20; ++i)
        HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", QString("%1.splf").arg(i), report("R", i));
    // The first block comes, the second never does.
    start(HostSimFaults{.silentAfter = 1});
    t.boxes->expect("Error in SendReceive procedure.");
    const Outcome listed = listFiles("PRT01", "MYLIB", "PRT01");
    EXPECT_FALSE(listed);
    EXPECT_TRUE(t.boxes->done());
    // The list answers with what it told, once.
    EXPECT_EQ(listed.end(), Outcome::End::Told);
    ASSERT_NE(listed.why(), nullptr);
    EXPECT_TRUE(listed.why()->text.startsWith(QStringLiteral("Error in SendReceive procedure.")));
    // The lost link is reported once and its socket is closed.
    EXPECT_EQ(linkNews.lost, 1);
    EXPECT_EQ(ctx.link.socketIfOpen(), nullptr);
    // Two frames were sent: the answered first request and the second, unanswered one.
    EXPECT_EQ(host->jobFrames().size(), 2u);
}

// A host that sends its list a byte every 200 ms (205 s a block) is given up
// when the block is not whole within the reply limit.
TEST_F(HostLists, AHostThatSendsAByteNowAndThenEndsTheListAtTheReplyLimit) {
    for (int i = 1; i <= 20; ++i)
        HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", QString("%1.splf").arg(i), report("R", i));
    start(HostSimFaults{.byteEveryMs = 200});
    t.boxes->expect("Error in SendReceive procedure.");
    const qint64 before = t.clock->nowMs();
    listFiles("PRT01", "MYLIB", "PRT01");
    // The elapsed time is at least wholeReplyMs and less than one second beyond it.
    EXPECT_GE(t.clock->nowMs() - before, ctx.link.wholeReplyMs);
    EXPECT_LT(t.clock->nowMs() - before, ctx.link.wholeReplyMs + 1000);
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(linkNews.lost, 1);
    EXPECT_EQ(ctx.link.socketIfOpen(), nullptr);
    // No rows remain, because the first block never arrives whole.
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST_F(HostLists, AQueueCheckThatGetsNoAnswerStopsWithoutASecondMessage) {
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "a.splf", report("FIRST", 1));
    // silentAfter = 0: not even the first request is answered.
    start(HostSimFaults{.silentAfter = 0});
    t.boxes->expect("Error in SendReceive procedure.");
    const OutqCheck check = Told(ctx, checkOutq(ctx.link, ctx.services, ctx.connection, "PRT01", "*LIBL"));
    EXPECT_FALSE(check.outcome);
    // notFound stays false: a host that gives no answer is not read as a missing queue, and no
    // library is reported.
    EXPECT_FALSE(check.notFound);
    EXPECT_TRUE(t.boxes->done());
    ASSERT_NE(check.outcome.why(), nullptr);
    EXPECT_TRUE(check.outcome.why()->text.startsWith(QStringLiteral("Error in SendReceive procedure.")));
    EXPECT_TRUE(check.library.isEmpty());
    EXPECT_EQ(linkNews.lost, 1);
}

/*
 * Runs ProcTxt on the sales report once per layout and once per record width, against both hosts
 * that the test parameter selects. For the scripted host, SetUp installs the scripted socket; for
 * hostsim, it starts hostsim on a temporary spool folder and connects its job port. Next, serve
 * either queues the report's replies or writes the spool file, and run downloads into out.txt and
 * keeps the record width that the result reports. Every pass compares the file with one golden
 * file, so both hosts must produce identical bytes.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "client/download/ProcTxt.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

// One report in every layout and every record width gives the same files
// whichever host sends it: the scripted socket, which answers with the
// replies it is given, or hostsim over loopback, which serves the report from
// its spool folder and reads the request's options itself.
namespace {
enum class Host { Scripted, Hostsim };
const char* hostName(Host h) { return h == Host::Scripted ? "ScriptedSocket" : "Hostsim"; }
// Lets gtest print a parameter by its host name in failure messages, matching the instance names
// given at the bottom.
void PrintTo(Host h, std::ostream* os) { *os << hostName(h); }

class ReportLayouts : public ::testing::TestWithParam<Host> {
protected:
    void SetUp() override {
        if (GetParam() == Host::Scripted) {
            scripted = UseScriptedHost(t.ctx);
            // The scripted host keeps the options as TextFileOptions sets them; only the hostsim
            // run turns overprint suppression off.
            return;
        }
        // The report as the host holds it: overprint records kept.
        options.suppressOverprinting = false;
        hostsim = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.spool = spool.path(), .clock = t.clock});
        ASSERT_TRUE(hostsim->connectJobPort(t.ctx));
    }
    void serve(const std::vector<SpoolReplies::Record>& records, int width) {
        if (scripted) {
            // The width goes to the scripted host as a three-character code: 80 becomes " 80",
            // while 132 stays "132".
            scripted->replies(SpoolReplies::report(records, QString::number(width).rightJustified(3).toStdString()));
        } else {
            HostSimFixture::writeSpooledFile(spool.path(), QStringLiteral("QGPL"), QStringLiteral("QPRINT"),
                                             QStringLiteral("sales.splf"), SampleSplf(records, width));
        }
    }
    ReportResult run(ProcessCode code) {
        const ReportResult result = ProcTxt(t.ctx, options, progress, file, code, SampleRow());
        // Kept so each test can check the width code that the download reports.
        width = result.recordWidth;
        return result;
    }

    CoreTestContext t;
    QTemporaryDir spool;
    std::shared_ptr<ScriptedHost> scripted;
    std::unique_ptr<HostSimFixture> hostsim;
    DownloadOptions options = TextFileOptions();
    StatusRecorder progress{t.ctx.link};
    QString file = t.dir.path() + QStringLiteral("/out.txt");
    QString width;
};
}  // namespace

TEST_P(ReportLayouts, OneReportInEveryLayout) {
    for (const LayoutCase& c : EveryLayout()) {
        SCOPED_TRACE(c.golden);
        // Served again on each pass so that every layout gets its own replies, or its own spool
        // file.
        serve(SalesReport(), 80);
        ApplyLayout(options, c);
        ASSERT_TRUE(run(c.code));
        EXPECT_EQ(width, QStringLiteral(" 80"));
        EXPECT_EQ(progress.last(),
                  QStringLiteral("Transfer is complete to ") + file + QStringLiteral(".  21 records transferred."));
        ExpectGolden(ReadFileBytes(file), QString::fromLatin1(c.golden));
    }
    if (scripted) {
        // Every queued reply was used: none is left over once all layouts have run.
        EXPECT_TRUE(scripted->script.empty());
    }
}

TEST_P(ReportLayouts, EveryRecordWidth) {
    for (int w : {132, 198, 990}) {
        SCOPED_TRACE(w);
        serve(WideSalesReport(w), w);
        ASSERT_TRUE(run(LayoutOf(Destination::ViewEntireReport)));
        EXPECT_EQ(width, QString::number(w));
        ExpectGolden(ReadFileBytes(file), QStringLiteral("transfer/full_view_%1.txt").arg(w));
    }
}

// The second argument names each instance ScriptedSocket or Hostsim rather than by its index.
INSTANTIATE_TEST_SUITE_P(EitherHost, ReportLayouts, ::testing::Values(Host::Scripted, Host::Hostsim),
                         [](const ::testing::TestParamInfo<Host>& info) { return std::string(hostName(info.param)); });

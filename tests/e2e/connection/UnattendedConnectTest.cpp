/*
 * Runs ConnectAndTell with an UnattendedConnectView against a simulated host in batch mode. A run
 * with saved or given credentials must sign on with no box and nothing told, while a missing
 * password or a silent host must end the run through ProgramEnd with one told sentence and no open
 * socket. UnattendedRun holds the context, the host and the captured sentences; the first test
 * makes a fresh one per loop pass, the others get it through the fixture.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "client/connection/Connect.h"
#include "client/connection/UnattendedConnectView.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/HostSimFixture.h"

// The connect of a run nobody watches: it signs on with what was saved or
// given, shows nothing and asks nothing, and says on its error stream why it
// ends.
namespace {
// Not a test itself, so the first test can build a fresh one for each loop pass.
struct UnattendedRun {
    CoreTestContext t;
    RunContext& ctx = t.ctx;
    QStringList told;
    std::unique_ptr<HostSimFixture> host;

    // Batch mode is set together with the host address and save path; every test calls this before
    // making a view.
    void startHost(HostSimFaults faults = {}) {
        host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.faults = faults, .clock = t.clock});
        StoreSetting(ctx.services, "URL", host->address());
        QDir().mkpath(t.dir.path() + "/save");
        StoreSetting(ctx.services, "Save Path", t.dir.path() + "/save/");
        ctx.mode.gBatchMode = true;
    }
    // Given credentials go to the view; without them it relies on what was saved. Told sentences
    // are collected in told.
    std::unique_ptr<UnattendedConnectView> view(std::optional<SignOnAnswer> given = std::nullopt) {
        auto v = std::make_unique<UnattendedConnectView>(ctx.connection, ctx.link, std::move(given));
        v->tell = [this](const QString& text) { told << text; };
        return v;
    }
    // The status a connect that ends the run ends it with; 0 when it went on.
    int connectEnds(UnattendedConnectView& v) {
        try {
            ConnectAndTell(ctx.link, ctx.services, ctx.connection, v);
        } catch (const ProgramEnd& e) {
            return e.exitStatus;
        }
        return 0;
    }
    // Counts the listener frames that begin with "new 128", which the tests treat as sign-ons.
    int signOnsSent() const {
        int n = 0;
        for (const std::string& f : host->listenerFrames()) n += f.compare(0, 7, "new 128") == 0;
        return n;
    }
};
struct UnattendedConnectRun : ::testing::Test, UnattendedRun {};
}  // namespace

TEST(UnattendedConnect, SavedOrGivenCredentialsSignOnWithNothingShown) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved password" : "given credentials");
        UnattendedRun r;
        r.startHost();
        if (saved) rememberSignOn(r.ctx.services, "SWUSER", "SWPASS");
        auto v = saved ? r.view() : r.view(SignOnAnswer{"SWUSER", "SWPASS"});
        ASSERT_TRUE(ConnectAndTell(r.ctx.link, r.ctx.services, r.ctx.connection, *v));
        EXPECT_EQ(v->connectionLine(), QStringLiteral("Connected to %1, Job:SWR17851").arg(r.host->address()));
        EXPECT_TRUE(r.t.boxes->shown().empty());
        EXPECT_TRUE(r.told.isEmpty()) << r.told.join('\n').toStdString();
        // Given credentials are used, never saved.
        EXPECT_EQ(saved, r.t.setting("century") != "None");
        EXPECT_EQ(r.signOnsSent(), 1);
    }
}

TEST_F(UnattendedConnectRun, NoSavedPasswordEndsTheRunWithoutASignOn) {
    startHost();
    StoreSetting(ctx.services, "User", "SWUSER");
    auto v = view();
    EXPECT_EQ(connectEnds(*v), kExitSignOnCancelled);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("There is no saved password for user SWUSER, and an unattended run cannot ask"));
    EXPECT_EQ(signOnsSent(), 0);
    // Ending the run for lack of a password leaves the stored user in place.
    EXPECT_EQ(t.setting("User"), "SWUSER");
    EXPECT_EQ(ctx.link.socketIfOpen(), nullptr);
}

TEST_F(UnattendedConnectRun, SilentHostEndsTheRunAndTheOptionsAreNotOffered) {
    HostSimFaults f;
    f.silentSignOn = true;
    startHost(f);
    rememberSignOn(ctx.services, "SWUSER", "SWPASS");
    t.boxes->expect("Could not attach to the server program on the iSeries.");
    // Even a "Yes" to changing the address opens no window: the run says so and ends.
    t.boxes->expect("Would you like to modify the URL name?", vbYes);
    auto v = view();
    EXPECT_EQ(connectEnds(*v), kExitConnectFailed);
    EXPECT_TRUE(t.boxes->done());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("The connection options (host name, wait time) cannot be changed"));
    // The URL setting is unchanged even though the question was answered yes.
    EXPECT_EQ(t.setting("URL"), host->address());
    EXPECT_EQ(ctx.link.socketIfOpen(), nullptr);
    EXPECT_TRUE(v->connectionLine().isEmpty());
}

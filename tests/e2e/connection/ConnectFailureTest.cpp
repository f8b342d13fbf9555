#include <gtest/gtest.h>

#include "client/connection/Connect.h"
#include "platform/FtpClientRunner.h"
#include "platform/MousePointer.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/RecordingConnectView.h"
#include "tests/support/core/ScriptedHost.h"

// Connection failures that need no host: nothing listens on the address.
namespace {
struct NoHostFixture : ::testing::Test {
    CoreTestContext t;
    RunContext& ctx = t.ctx;
    RecordingConnectView view{ctx.connection};
    int endStatus = 0;
    void expectEnd() {
        try {
            ConnectAndTell(ctx.link, ctx.services, ctx.connection, view);
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramEnd& e) {
            endStatus = e.exitStatus;
        }
        EXPECT_EQ(mousePointer(), MousePointer::Normal) << "the busy pointer outlived the end";
    }
};
}  // namespace

TEST_F(NoHostFixture, NoAddressDeclinedEndsTheProgram) {
    t.boxes->expect(
        "Please note:  No iSeries TCP/IP host name or IP address has been specified.  Would you like to "
        "enter a host name or IP address now?",
        vbNo);
    expectEnd();
    EXPECT_NE(endStatus, 0);
    EXPECT_EQ(t.boxes->shown().front().icon, MsgIcon::Information);
    EXPECT_EQ(t.setting("Auto connect"), "False");
}

TEST_F(NoHostFixture, NoAddressIsAskedUntilOneIsEntered) {
    const QString addr = uniqueLoopbackAddress();
    // The first showing of the options is left without an address; the second enters one.
    view.onConnectionOptions = [&] {
        if (view.connectionOptionsShown == 2) StoreSetting(ctx.services, "URL", addr);
    };
    t.boxes->expect("No iSeries TCP/IP host name", vbYes);
    t.boxes->expect("No iSeries TCP/IP host name", vbYes);
    // Nothing listens there: the offer to start the server follows.
    t.boxes->expect("may not be active.", vbNo);
    t.boxes->expect("Please key 'SPWLB/STRSPWRT' from an iSeries command line to start the server.");
    expectEnd();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(view.connectionOptionsShown, 2);
    EXPECT_EQ(ctx.connection.gHostAddress, addr);
}

TEST_F(NoHostFixture, ListenerNotAnsweringOffersTheServerStart) {
    const QString addr = uniqueLoopbackAddress();
    StoreSetting(ctx.services, "URL", addr);
    t.boxes->expect(
        "Please note:  The Spoolwright server program on the iSeries may not be active. Would you like to "
        "attempt to start the server from this program?  (FTP must be active on the iSeries and you'll be "
        "asked for your password.)  (Connection refused.) ",
        vbNo);
    t.boxes->expect("Please key 'SPWLB/STRSPWRT' from an iSeries command line to start the server.");
    expectEnd();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.boxes->shown().front().buttons, MsgButtons::YesNo);
    EXPECT_EQ(t.setting("Auto connect"), "False");
    EXPECT_EQ(ctx.link.socketIfOpen(), nullptr);
    // The connect failed at once: the 20 seconds of waiting for it were not spent.
    EXPECT_LT(t.clock->waited(), 5000);
}

// The connect tells nobody: its message comes back with what follows it, and
// the caller that tells it ends the program after it.
TEST_F(NoHostFixture, AStoppedConnectHandsItsMessageBackForItsCallerToTell) {
    StoreSetting(ctx.services, "URL", uniqueLoopbackAddress());
    t.boxes->expect("may not be active.", vbNo);
    ConnectResult stopped = ConnectToHost(ctx.link, ctx.services, ctx.connection, view);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(t.boxes->shown().size(), 1u) << "only the question, which decides the next step, was asked";
    ASSERT_TRUE(stopped.telling.last());
    EXPECT_TRUE(stopped.telling.last()->text.startsWith(QStringLiteral("Please key 'SPWLB/STRSPWRT'")));
    EXPECT_NE(t.setting("Auto connect"), "False") << "what follows the message waits for it";

    t.boxes->expect("Please key 'SPWLB/STRSPWRT' from an iSeries command line to start the server.");
    try {
        TellAll(stopped.telling, ctx.services, ctx.link, &view);
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitStatus, kExitConnectFailed);
        EXPECT_EQ(e.reason, QStringLiteral("The host server is not active"));
    }
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.setting("Auto connect"), "False");
    EXPECT_EQ(ctx.link.socketIfOpen(), nullptr);
}

// A listener that takes the connection and closes it at once, as a host
// whose server is ending does: the socket fails on the first test message,
// with no error of its own.
class ClosedAtOnceSocket : public StateOnlySocket {
public:
    void connectToHost() override { state_ = Connected; }
    void sendData(const std::string&) override { state_ = Error; }
};

// The offer says what happened, not the number of a socket state that means
// nothing here.
TEST_F(NoHostFixture, ListenerThatClosesAtOnceOffersTheServerStartWithTheSocketsReason) {
    StoreSetting(ctx.services, "URL", uniqueLoopbackAddress());
    ctx.services.sockets = std::make_unique<TestSocketFactory>([] { return std::make_unique<ClosedAtOnceSocket>(); });
    t.boxes->expect(
        "Please note:  The Spoolwright server program on the iSeries may not be active. Would you like to "
        "attempt to start the server from this program?  (FTP must be active on the iSeries and you'll be "
        "asked for your password.)   -The remote host closed the connection. ",
        vbNo);
    t.boxes->expect("Please key 'SPWLB/STRSPWRT' from an iSeries command line to start the server.");
    expectEnd();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_FALSE(t.boxes->texts().join(QLatin1Char('\n')).contains(QStringLiteral("socket state")));
}

TEST_F(NoHostFixture, ServerStartThatFailsEndsTheProgram) {
    StoreSetting(ctx.services, "URL", uniqueLoopbackAddress());
    t.boxes->expect("may not be active.", vbYes);
    view.serverStartAnswers.push_back(SignOnAnswer{"QPGMR", "SECRET"});
    ctx.services.ftp = std::make_unique<FtpClientRunner>();
    // Nothing serves FTP there either.
    t.boxes->expect("Could not reach the FTP server on");
    expectEnd();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.setting("Auto connect"), "False");
}

TEST_F(NoHostFixture, UnattendedRunAnswersTheOfferWithNo) {
    StoreSetting(ctx.services, "URL", uniqueLoopbackAddress());
    ctx.mode.gBatchMode = true;
    t.boxes->answerAllWithDefault = true;
    expectEnd();
    ASSERT_EQ(t.boxes->shown().size(), 2u);
    EXPECT_EQ(t.boxes->shown()[0].answer, vbNo);
}

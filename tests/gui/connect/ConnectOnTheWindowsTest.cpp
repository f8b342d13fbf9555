// A connection as the main window and the sign-on dialog show it, against
// hostsim on loopback.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "client/app/ConnectionWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/ui/frmOptions.h"
#include "platform/Codec.h"
#include "tests/support/HookPresenter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/HostSimFixture.h"

namespace {
// Each test gets its own host simulator sharing the test clock, and SetUp points URL at it and
// sets Save Path to a freshly made folder.
struct ConnectOnTheWindows : ::testing::Test {
    TestContext t;
    AppContext& ctx = t.ctx;
    HookPresenter& presenter = installHookPresenter(ctx);
    // Declared after t, because the simulator is built with t.clock.
    HostSimFixture host{HostSimFixtureOptions{.clock = t.clock}};
    void SetUp() override {
        StoreSetting(ctx.run.services, "URL", host.address());
        QDir().mkpath(t.dir.path() + "/save");
        StoreSetting(ctx.run.services, "Save Path", t.dir.path() + "/save/");
    }
};
}  // namespace

TEST_F(ConnectOnTheWindows, TheMainWindowShowsTheConnection) {
    // Scripts the sign-on dialog's answer; the user is typed lower-case.
    answerSignOn(presenter, "swuser", "SWPASS");
    ASSERT_TRUE(ConnectToHost(ctx));
    frmMain& m = ctx.mainWindow();
    EXPECT_EQ(m.lblStatus->text(), QStringLiteral("Connected to %1, Job:SWR17851").arg(host.address()));
    EXPECT_EQ(m.statusPanel(), "Please specify a user, an outq or both.  ");
    EXPECT_FALSE(m.itmConnect->isEnabled());
    EXPECT_TRUE(m.itmConnect->isChecked());
    EXPECT_TRUE(m.itmDisconnect->isEnabled());
    EXPECT_FALSE(m.itmChangeAddress->isEnabled());
    EXPECT_FALSE(m.itmWaitTime->isEnabled());
    EXPECT_TRUE(m.picDisConnect->isHidden());
    EXPECT_FALSE(m.picConnect->isHidden());
    EXPECT_TRUE(m.cmdOK->isEnabled());
    EXPECT_TRUE(m.mnuConnect->isEnabled());
    EXPECT_TRUE(m.mnuOptions->isEnabled());
    EXPECT_TRUE(ctx.optionsWindow().fraIPAddress[0]->isHidden());
    // The dialog's OK remembered the user plain, and the work folder is named after it.
    EXPECT_EQ(t.setting("User"), "SWUSER");
    EXPECT_EQ(QFileInfo(ctx.run.connection.gWorkDir).path(), t.dir.path() + "/save/SWUSER");
    // With Save password unticked the stored password setting is "None".
    EXPECT_EQ(t.setting("century"), "None");
    EXPECT_TRUE(t.boxes->shown().empty());
}

// The stored password is the typed one padded to kPasswordLength, scrambled and converted to
// Unicode, never the plain text.
TEST_F(ConnectOnTheWindows, SavePasswordInTheDialogKeepsOnlyTheScrambledForm) {
    answerSignOn(presenter, "SWUSER", "SWPASS", true);
    ASSERT_TRUE(ConnectToHost(ctx));
    const std::string field = HostWire::field("SWPASS", SignOnScrambling::kPasswordLength);
    EXPECT_EQ(t.setting("century"), Codec::toUnicode(SignOnScrambling::scrambleField(field)));
}

TEST_F(ConnectOnTheWindows, DisconnectAndConnectAgainFromTheMenu) {
    answerSignOn(presenter, "SWUSER", "SWPASS");
    ASSERT_TRUE(ConnectToHost(ctx));
    frmMain& m = ctx.mainWindow();
    // Disconnect clears the job port to 0, and the menu connect then signs on again to the same
    // job.
    m.itmDisconnect_Click();
    EXPECT_TRUE(m.isNotConnected());
    EXPECT_EQ(ctx.run.connection.gJobPort(), 0);
    m.itmConnect_Click();
    EXPECT_EQ(m.lblStatus->text(), QStringLiteral("Connected to %1, Job:SWR17851").arg(host.address()));
    // Across both connects the presenter recorded exactly one modeless window, the sign-on dialog.
    EXPECT_EQ(presenter.shownNames("modeless"), QStringList{"frmLogin"});
}

// A connection as the main window and the sign-on dialog show it, against
// hostsim on loopback.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "client/app/ConnectionWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/ui/frmLogin.h"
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
    // The user is typed lower-case; the stored User and the work folder below show it upper-cased.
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

TEST_F(ConnectOnTheWindows, SavePasswordInTheDialogKeepsOnlyTheScrambledForm) {
    answerSignOn(presenter, "SWUSER", "SWPASS", true);
    ASSERT_TRUE(ConnectToHost(ctx));
    const std::string field = HostWire::field("SWPASS", SignOnScrambling::kPasswordLength);
    // Expected form: "SWPASS" padded to kPasswordLength, scrambled, then converted to Unicode.
    EXPECT_EQ(t.setting("century"), Codec::toUnicode(SignOnScrambling::scrambleField(field)));
}

TEST_F(ConnectOnTheWindows, DisconnectAndConnectAgainFromTheMenu) {
    answerSignOn(presenter, "SWUSER", "SWPASS");
    ASSERT_TRUE(ConnectToHost(ctx));
    frmMain& m = ctx.mainWindow();
    m.itmDisconnect_Click();
    EXPECT_TRUE(m.isNotConnected());
    // Disconnect resets the job port to 0 before the menu connect signs on again.
    EXPECT_EQ(ctx.run.connection.gJobPort(), 0);
    m.itmConnect_Click();
    EXPECT_EQ(m.lblStatus->text(), QStringLiteral("Connected to %1, Job:SWR17851").arg(host.address()));
    // Across both connects the presenter recorded exactly one modeless window, the sign-on dialog.
    EXPECT_EQ(presenter.shownNames("modeless"), QStringList{"frmLogin"});
}

// A remembered user ID stands selected in the sign-on: a user who types it
// again replaces it (no "SWUSERSWUSER"), Tab goes on to the password, Enter
// signs on.
TEST_F(ConnectOnTheWindows, TheRememberedUserIdIsSelectedSoTypingItAgainReplacesIt) {
    // Stored before connecting, so the dialog opens with this user already filled in.
    StoreSetting(ctx.run.services, "User", "SWUSER");
    bool typed = false;
    // Runs for each modeless window the presenter is asked to show; windows other than the sign-on
    // dialog are ignored.
    presenter.onModeless = [&](QWidget* w) {
        auto* login = qobject_cast<frmLogin*>(w);
        if (!login) return;
        login->show();
        QApplication::setActiveWindow(login);
        // Key clicks only reach the focused widget once the dialog is really active, so wait up to
        // 5000 ms for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(login, 5000));
        EXPECT_EQ(QApplication::focusWidget(), login->txtUserID);
        EXPECT_EQ(login->txtUserID->selectedText(), "SWUSER");
        // Typing over the selection replaces it; had the text not been selected, the field would
        // hold both copies.
        QTest::keyClicks(QApplication::focusWidget(), "swuser");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "SWPASS");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        typed = true;
    };
    // The hook runs inside ConnectToHost, so typed confirms the keys were sent before sign-on
    // finished.
    ASSERT_TRUE(ConnectToHost(ctx));
    EXPECT_TRUE(typed);
    EXPECT_EQ(t.setting("User"), "SWUSER");
    EXPECT_TRUE(t.boxes->shown().empty()) << t.boxes->texts().join('|').toStdString();
}

// The idle prompt asks for a user or an outq only while one of them is empty.
TEST_F(ConnectOnTheWindows, TheIdlePromptShowsOnlyWhileAFieldIsEmpty) {
    // Both fields are filled before connecting, so the prompt starts empty.
    answerSignOn(presenter, "SWUSER", "SWPASS");
    frmMain& m = ctx.mainWindow();
    m.txtOutq->setText("PRT01");
    m.txtWrkSplf->setText("*ALL");
    ASSERT_TRUE(ConnectToHost(ctx));
    EXPECT_EQ(m.statusPanel(), QString());
    // The prompt follows each edit at once, with no further call to refresh it.
    m.txtWrkSplf->clear();
    EXPECT_EQ(m.statusPanel(), "Please specify a user, an outq or both.  ");
    m.txtWrkSplf->setText("JSMITH");
    EXPECT_EQ(m.statusPanel(), QString());
    // Disconnecting does not bring the prompt back while both fields are still filled.
    m.itmDisconnect_Click();
    EXPECT_EQ(m.statusPanel(), QString()) << "both are still given";
}

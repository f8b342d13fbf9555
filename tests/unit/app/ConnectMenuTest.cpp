/*
 * Tests the main window's Connect, Change password, Change address and Wait time menu handlers,
 * with message boxes and modal windows scripted. MenuFixture fakes a connection by setting the
 * host address and the status text, and the hook presenter runs onModal for each modal window, in
 * place of a person.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/app/ConnectionWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOptions.h"
#include "tests/support/HookPresenter.h"
#include "tests/support/TestSupport.h"

namespace {
// Members are initialised in declaration order: ctx refers into t, and presenter and m are taken
// from ctx, so t must come first.
struct MenuFixture : ::testing::Test {
    TestContext t;
    AppContext& ctx = t.ctx;
    HookPresenter& presenter = installHookPresenter(ctx);
    frmMain& m = ctx.mainWindow();
    // Only the host address and the status label are set, which is what the connected checks in
    // these tests are made to see.
    void connectedTo(const QString& host) {
        ctx.run.connection.gHostAddress = host;
        m.lblStatus->setText("Connected to " + host + ", Job:SWR17851");
    }
};
}  // namespace

// The message box double must receive exactly the queued text, and the box is checked for an OK
// button alone and its title.
TEST_F(MenuFixture, ConnectWhileConnectedSaysSo) {
    connectedTo("as400");
    t.boxes->expect("Already connected.");
    m.itmConnect_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.boxes->shown().back().buttons, MsgButtons::OK);
    EXPECT_EQ(t.boxes->shown().back().title, "Tolvane");
}

// A saved scrambled password and a held user ID and password are set up first. The menu item must
// replace the setting with "-None", clear Save password, and blank the held values at their own
// lengths of 10 and 128.
TEST_F(MenuFixture, ChangePasswordForgetsSavedAndHeldPassword) {
    StoreSetting(ctx.run.services, "century", "scrambled");
    ctx.run.connection.holdScrambled("XXXXXXXXXX", std::string(128, 'x'));
    ctx.loginWindow().chkSavePassword->setChecked(true);
    t.boxes->expect(
        "Any saved password has been removed.  You'll be prompted for a password the next time you connect.");
    m.itmChangePassword_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Information);
    EXPECT_EQ(t.setting("century"), "-None");
    EXPECT_FALSE(ctx.loginWindow().chkSavePassword->isChecked());
    EXPECT_EQ(ctx.run.connection.gUserId(), std::string(10, ' '));
    EXPECT_EQ(ctx.run.connection.gPassword(), std::string(128, ' '));
}

// The options window is driven as a person would drive it: a new address typed, then OK. While not
// connected the new address is only stored.
TEST_F(MenuFixture, ChangedAddressWhileNotConnectedIsKeptForLater) {
    StoreSetting(ctx.run.services, "URL", "old");
    presenter.onModal = [](QWidget* w) {
        auto* o = static_cast<frmOptions*>(w);
        o->cboIPAddress->setEditText("new.example.com");
        o->cmdOK_Click();
    };
    m.itmChangeAddress_Click();
    EXPECT_EQ(presenter.shownNames(), QStringList{"frmOptions"});
    EXPECT_EQ(t.setting("URL"), "new.example.com");
}

// A ProgramEnd escaping the handler is how the end shows here, and reaching the next line means
// the program went on. The checks after it show that the end ran through the stop sequence: the
// new address and the options set were saved, the noted work file was deleted, and no override
// cursor was left.
TEST_F(MenuFixture, ChangedAddressWhileConnectedEndsTheProgram) {
    StoreSetting(ctx.run.services, "URL", "old");
    connectedTo("old");
    presenter.onModal = [](QWidget* w) {
        auto* o = static_cast<frmOptions*>(w);
        o->cboIPAddress->setEditText("new");
        o->cmdOK_Click();
    };
    m.txtOutq->setText("PRT01");
    m.itmSaveSettings->setChecked(true);
    const QString work = t.dir.path() + "/work/SWUSER";
    ASSERT_TRUE(QDir().mkpath(work));
    QFile download(work + "/QSYSPRT.txt");
    ASSERT_TRUE(download.open(QIODevice::WriteOnly));
    download.close();
    ctx.run.connection.gWorkDir = work;
    ctx.run.connection.noteCreatedFile(download.fileName());
    t.boxes->expect(
        "The selected iSeries host name or IP address has been changed while connected.  This utility will "
        "deallocate any conversations and end.  You may then restart.");
    try {
        m.itmChangeAddress_Click();
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitStatus, kExitHostChanged);
    }
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(ctx.run.connection.gHostAddress, "new");
    EXPECT_TRUE(m.isNotConnected());
    // It ended through the stop sequence: nothing the user set is lost, the work files are gone.
    EXPECT_EQ(m.statusPanel(), "Bye...");
    EXPECT_EQ(t.setting("Defaults"), "True");
    EXPECT_EQ(t.setting("Outq"), "PRT01");
    EXPECT_EQ(t.setting("URL"), "new");
    EXPECT_FALSE(QFile::exists(download.fileName()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// OK without editing leaves the stored address equal to the connected one, so the connection
// stays.
TEST_F(MenuFixture, UnchangedAddressWhileConnectedGoesOn) {
    StoreSetting(ctx.run.services, "URL", "same");
    connectedTo("same");
    presenter.onModal = [](QWidget* w) { static_cast<frmOptions*>(w)->cmdOK_Click(); };
    m.itmChangeAddress_Click();
    EXPECT_FALSE(m.isNotConnected());
}

// Cancel closes the window; the test checks only that the options window was shown.
TEST_F(MenuFixture, WaitTimeOpensTheSameWindow) {
    presenter.onModal = [](QWidget* w) { static_cast<frmOptions*>(w)->cmdCancel_Click(); };
    m.itmWaitTime_Click();
    EXPECT_EQ(presenter.shownNames(), QStringList{"frmOptions"});
}

/*
 * Tests the sign-on dialog and SignOn: answers given through HookPresenter are trimmed,
 * upper-cased and padded, then scrambled; the plain user ID is stored in settings; Cancel throws
 * ProgramEnd; and OK checks the entries against the host's rules before accepting them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/app/ConnectionWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/HostLink.h"
#include "client/connection/ui/frmLogin.h"
#include "platform/Codec.h"
#include "tests/support/HookPresenter.h"
#include "tests/support/TestSupport.h"

using HostWire::field;
using SignOnScrambling::scrambleField;

namespace {
struct SignOnFixture : ::testing::Test {
    TestContext t;
    AppContext& ctx = t.ctx;
    // Installs the presenter whose hooks answer or act on the dialog in place of a user.
    HookPresenter& presenter = installHookPresenter(ctx);
};
}  // namespace

TEST_F(SignOnFixture, DialogAnswerIsScrambledAndUserRememberedPlain) {
    answerSignOn(presenter, "  jsmith ", "Secret");
    const SignOnResult signedOn = SignOn(ctx);
    EXPECT_TRUE(signedOn.outcome);
    // The user ID is trimmed, upper-cased and padded to ten characters before scrambling; the
    // password keeps its case and is padded to 128 by field.
    EXPECT_EQ(signedOn.userId, scrambleField("JSMITH    "));
    EXPECT_EQ(signedOn.password, scrambleField(field("Secret", 128)));
    EXPECT_EQ(t.setting("User"), "JSMITH");
    EXPECT_FALSE(ctx.loginWindow().isVisible());
    // OK hides the dialog but keeps it, with its "Save password" state.
    EXPECT_TRUE(ctx.loginWindowLoaded());
}

TEST_F(SignOnFixture, CancelClosesTheLinkAndEndsTheProgram) {
    // The hook clicks Cancel when the dialog is shown modeless.
    presenter.onModeless = [](QWidget* w) { static_cast<frmLogin*>(w)->cmdCancel->click(); };
    ctx.mainWindow().lblStatus->setText("Connecting...");
    // SignOn ends in ProgramEnd, the status line reads "Not connected." and no user is stored.
    EXPECT_THROW(SignOn(ctx), ProgramEnd);
    EXPECT_EQ(ctx.mainWindow().lblStatus->text(), "Not connected.");
    EXPECT_EQ(t.setting("User"), "None");
}

TEST_F(SignOnFixture, OkRefusesWhatTheHostCannotTake) {
    struct Case {
        const char* name;
        QString user, password;
        const char* message;  // empty: accepted
        const char* focus;
    } cases[] = {
        {"qsecofr, trimmed and upper-cased", "qsecofr ", "x",
         "The main server program is not allowed to submit jobs under user QSECOFR. Please specify another valid user "
         "ID and password.",
         "txtUserID"},
        {"empty user", "   ", "x", "Please specify a valid user ID and password.", "txtUserID"},
        {"quote in user", "A\"B", "x", "The user ID contains the character '\"'", "txtUserID"},
        {"accent in password", "JSMITH", QString::fromUtf8("caf\u00e9"), "The password contains the character '\u00e9'",
         "txtPassword"},
        {"empty password is accepted", "JSMITH", "", "", ""},
    };
    for (const Case& c : cases) {
        frmLogin& login = ctx.loginWindow();
        login.show();
        // Each case reuses the same loaded window and marks it shown before the fields are filled.
        ctx.run.connection.signOnDialogShown();
        login.txtUserID->setText(c.user);
        login.txtPassword->setText(c.password);
        // An empty message means no box is expected and the entry must be accepted.
        if (*c.message) t.boxes->expect(QString::fromUtf8(c.message));
        login.cmdOK_Click();
        EXPECT_TRUE(t.boxes->done()) << c.name;
        if (*c.message) {
            EXPECT_EQ(t.boxes->shown().back().title, "iSeries Security") << c.name;
            EXPECT_FALSE(ctx.run.connection.gSignOnAccepted()) << c.name;
            EXPECT_TRUE(login.isVisible()) << c.name;
            // On refusal, focus goes to the field at fault, compared by object name.
            EXPECT_EQ(login.focusWidget() ? login.focusWidget()->objectName() : QString(), c.focus) << c.name;
        } else {
            EXPECT_TRUE(ctx.run.connection.gSignOnAccepted()) << c.name;
            EXPECT_FALSE(login.isVisible()) << c.name;
        }
    }
    // The stored user ends as JSMITH, the user of the last case, which was accepted.
    EXPECT_EQ(t.setting("User"), "JSMITH");
}

TEST_F(SignOnFixture, DialogShowsTheHostAndItsDesign) {
    ctx.run.connection.gHostAddress = "as400.example.com";
    frmLogin& login = ctx.loginWindow();
    login.show();
    EXPECT_EQ(login.windowTitle(), "iSeries Security");
    EXPECT_EQ(login.lblIPAddress->text(), "as400.example.com");
    // The user ID takes at most ten characters and the password fifty, and the password is masked.
    EXPECT_EQ(login.txtUserID->maxLength(), 10);
    EXPECT_EQ(login.txtPassword->maxLength(), 50);
    EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login.chkSavePassword->isChecked());
    EXPECT_EQ(login.Label1->text(), "Note:  Passwords are case-sensetive");
    EXPECT_EQ(login.lblLabels[1]->text(), "&User ID:");
}

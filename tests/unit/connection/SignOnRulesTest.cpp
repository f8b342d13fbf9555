// Where the credentials of a sign-on come from, and what becomes of them,
// with the sign-on dialog as a recorded view.
#include <gtest/gtest.h>

#include "client/connection/Connect.h"
#include "client/connection/HostLink.h"
#include "client/connection/SignOn.h"
#include "platform/Codec.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/RecordingConnectView.h"

using HostWire::field;
using SignOnScrambling::scrambleField;

namespace {
// The presenter of an unattended run: nothing is shown, nobody answers.
class NobodyPresenter : public Presenter {
public:
    // Marks the run unattended, makes showing a widget do nothing, and answers every file prompt
    // with an empty name.
    NobodyPresenter() { unattended = true; }
    void showModal(QWidget*) override {}
    void showModeless(QWidget*) override {}
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// Each signOn() runs one full SignOn against the recording view and keeps the user and password it
// returned, so a test can compare them with what the connection then holds.
struct SignOnRules : ::testing::Test {
    CoreTestContext t;
    RunContext& ctx = t.ctx;
    RecordingConnectView view{ctx.connection};
    StatusRecorder linkNews{ctx.link};
    std::string user, password;
    Outcome signOn() {
        SignOnResult r = Told(ctx, SignOn(ctx.services, ctx.connection, ctx.link, view), &view);
        user = r.userId;
        password = r.password;
        return r.outcome;
    }
};
}  // namespace

TEST_F(SignOnRules, SavedPasswordIsSentByteExactWithoutDialog) {
    // "0..." scrambles to a leading blank: a trimmed read would shift every character.
    const std::string saved = scrambleField(field("0pen", 128));
    ASSERT_EQ(saved[0], ' ');
    StoreSetting(ctx.services, "User", "JSMITH");
    // The saved password lives in the setting named century, passed through Codec::toUnicode, and
    // must come back byte for byte.
    StoreSetting(ctx.services, "century", Codec::toUnicode(saved));

    EXPECT_TRUE(signOn());
    // A usable saved password means no dialog is opened.
    EXPECT_TRUE(view.signOnUsers.isEmpty());
    EXPECT_EQ(password, saved);
    // The remembered user is sent scrambled in its 10-column field.
    EXPECT_EQ(user, ";(L=7F2#dW");
    EXPECT_EQ(ctx.connection.gUserId(), user);
    EXPECT_EQ(ctx.connection.gPassword(), password);
}

TEST_F(SignOnRules, DamagedSavedPasswordAsksInsteadOfSendingIt) {
    StoreSetting(ctx.services, "User", "JSMITH");
    const std::string saved = scrambleField(field("secret", 128));
    // A saved password one character short, cut to 120, or -None is not used. The dialog opens
    // instead, and the typed password, scrambled in 128 columns, must equal the intact saved form.
    for (const std::string& damaged : {saved.substr(1), saved.substr(0, 120), std::string("-None")}) {
        StoreSetting(ctx.services, "century", Codec::toUnicode(damaged));
        view.signOnUsers.clear();
        view.signOnAnswers.push_back({"JSMITH", "secret"});
        EXPECT_TRUE(signOn());
        EXPECT_EQ(view.signOnUsers, QStringList{"JSMITH"});
        EXPECT_EQ(password, saved);
    }
}

TEST_F(SignOnRules, TheDialogsAnswerIsScrambledInItsFields) {
    view.signOnAnswers.push_back({"JSMITH", "Secret"});
    EXPECT_TRUE(signOn());
    EXPECT_EQ(user, scrambleField("JSMITH    "));
    EXPECT_EQ(password, scrambleField(field("Secret", 128)));
    EXPECT_EQ(ctx.connection.gUserId(), user);
    EXPECT_EQ(ctx.connection.gPassword(), password);
}

TEST_F(SignOnRules, DialogStartsWithTheRememberedUser) {
    const struct {
        const char* remembered;
        const char* shown;
    } cases[] = {{"QPGMR ", "QPGMR"}, {"-None", ""}};
    for (const auto& c : cases) {
        StoreSetting(ctx.services, "User", c.remembered);
        StoreSetting(ctx.services, "century", "-None");
        view.signOnUsers.clear();
        // Queues an answer so the dialog returns; only the user it was opened with is checked.
        view.signOnAnswers.push_back({"X", ""});
        signOn();
        EXPECT_EQ(view.signOnUsers, QStringList{c.shown}) << c.remembered;
    }
}

TEST_F(SignOnRules, UnansweredDialogTimesOutClosingTheLink) {
    // The timeout runs on the test clock, whose waited() must reach it.
    ctx.connection.signOnDialogTimeoutMs = 30000;
    // Yes makes signOn return false, and No ends the program. signOnDiscarded keeps counting
    // across the two passes, hence 1 then 2.
    for (int answer : {vbYes, vbNo}) {
        const int closedBefore = linkNews.closed;
        t.boxes->expect("Signon to the iSeries has timed out.  Would you like to retry?", answer);
        if (answer == vbYes) {
            EXPECT_FALSE(signOn());
        } else {
            EXPECT_THROW(signOn(), ProgramEnd);
        }
        EXPECT_TRUE(t.boxes->done());
        EXPECT_EQ(view.signOnDiscarded, answer == vbYes ? 1 : 2);
        // Each timeout closes the link exactly once.
        EXPECT_EQ(linkNews.closed, closedBefore + 1);
        EXPECT_GE(t.clock->waited(), ctx.connection.signOnDialogTimeoutMs);
        // The next pass asks again: a sign-on that timed out holds no credentials.
        EXPECT_EQ(ctx.connection.gUserId(), std::string(10, ' '));
        EXPECT_EQ(ctx.connection.gPassword(), std::string(128, ' '));
    }
}

TEST_F(SignOnRules, UnattendedRunWithoutSavedPasswordSaysSoAndEnds) {
    // An unattended presenter with a remembered user but no saved password.
    ctx.services.presenter = std::make_unique<NobodyPresenter>();
    StoreSetting(ctx.services, "User", "JSMITH");
    t.boxes->answerAllWithDefault = true;
    try {
        signOn();
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitStatus, kExitSignOnCancelled);
    }
    ASSERT_EQ(t.boxes->shown().size(), 1u);
    EXPECT_EQ(t.boxes->shown()[0].text.toStdString(),
              "There is no saved password for user JSMITH, and an unattended run cannot ask for one.  Sign on once "
              "in the program's window with \"Save password\" ticked.");
    EXPECT_TRUE(view.signOnUsers.isEmpty()) << "no dialog for nobody";
    // No dialog is opened, so nothing waits on the clock.
    EXPECT_EQ(t.clock->waited(), 0);
}

TEST_F(SignOnRules, CancelEndsTheProgramWithItsStatus) {
    view.cancelSignOn = true;
    try {
        signOn();
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitStatus, kExitSignOnCancelled);
    }
    // A cancelled sign-on leaves the password as 128 blanks.
    EXPECT_EQ(ctx.connection.gPassword(), std::string(128, ' '));
}

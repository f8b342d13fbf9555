// The settings of outgoing mail: the password is kept only scrambled.
#include <gtest/gtest.h>

#include "client/delivery/MailSetup.h"
#include "tests/support/TestSupport.h"

// Each password is saved and must differ from the stored setting, yet come back unchanged from
// serverSettings. The passwords include one with a leading space and one of exactly
// kMaxPasswordLength characters. The server URL, stored with spaces around it, is read back
// trimmed. TLS is required when nothing says otherwise, and the user stays empty when unset.
TEST(MailSetup, PasswordIsStoredScrambledAndReadBackInClear) {
    TestContext t;
    StoreSetting(t.ctx.run.services, QStringLiteral("Mail server"), QStringLiteral(" smtp://mail.example.org:587 "));
    StoreSetting(t.ctx.run.services, QStringLiteral("Mail sender"), QStringLiteral("reports@example.org"));
    const QString longest = QString(MailSetup::kMaxPasswordLength, QLatin1Char('~'));
    for (const QString& password : {QStringLiteral("s3cr%t pass"), QStringLiteral(" lead"), longest}) {
        ASSERT_TRUE(MailSetup::savePassword(t.ctx.run.services, password));
        const QString stored = t.setting(QStringLiteral("Mail password"));
        EXPECT_NE(stored, password);
        EXPECT_EQ(MailSetup::serverSettings(t.ctx.run.services).password, password);
    }
    const SmtpConfig c = MailSetup::serverSettings(t.ctx.run.services);
    EXPECT_EQ(c.url, QStringLiteral("smtp://mail.example.org:587"));
    EXPECT_EQ(c.sender, QStringLiteral("reports@example.org"));
    EXPECT_TRUE(c.requireTls);
    EXPECT_TRUE(c.user.isEmpty());
}

// A password holding é and one a character longer than kMaxPasswordLength are both refused. The
// stored setting stays what the first save left.
TEST(MailSetup, PasswordTheScramblingCannotCarryIsRefusedAndTheStoredOneKept) {
    TestContext t;
    ASSERT_TRUE(MailSetup::savePassword(t.ctx.run.services, QStringLiteral("old")));
    const QString before = t.setting(QStringLiteral("Mail password"));
    EXPECT_FALSE(MailSetup::savePassword(t.ctx.run.services, QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(
        MailSetup::savePassword(t.ctx.run.services, QString(MailSetup::kMaxPasswordLength + 1, QLatin1Char('a'))));
    EXPECT_EQ(t.setting(QStringLiteral("Mail password")), before);
}

// With no setting, the drafts folder is Drafts under the data folder, and a stored Drafts folder
// replaces it. A Mail TLS of "no" turns requireTls off.
TEST(MailSetup, DraftsGoToTheDataFolderUnlessChosen) {
    TestContext t;
    EXPECT_EQ(MailSetup::draftsFolder(t.ctx.run.services), t.paths->dataPath() + QStringLiteral("/Drafts"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Drafts folder"), QStringLiteral("/srv/drafts"));
    EXPECT_EQ(MailSetup::draftsFolder(t.ctx.run.services), QStringLiteral("/srv/drafts"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Mail TLS"), QStringLiteral("no"));
    EXPECT_FALSE(MailSetup::serverSettings(t.ctx.run.services).requireTls);
}

TEST(MailSetup, TimeoutBoundsTheWaitForTheServer) {
    struct Case {
        const char* value;  // null: not set
        long timeout, connect;
    };
    // Only a positive number is taken, trimmed of spaces, and the connect wait never exceeds 20:
    // "3" gives 3 and 3, " 60 " gives 60 and 20. Unset, zero, negative or non-numeric values all
    // give 120 and 20.
    const Case cases[] = {{nullptr, 120, 20}, {"3", 3, 3},     {" 60 ", 60, 20},
                          {"0", 120, 20},     {"-5", 120, 20}, {"soon", 120, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "not set");
        TestContext t;
        if (c.value) StoreSetting(t.ctx.run.services, QStringLiteral("Mail timeout"), QString::fromLatin1(c.value));
        const SmtpConfig config = MailSetup::serverSettings(t.ctx.run.services);
        EXPECT_EQ(config.timeoutSec, c.timeout);
        EXPECT_EQ(config.connectTimeoutSec, c.connect);
    }
}

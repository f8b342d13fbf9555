/*
 * Tests AppContext's services: where remembered settings are stored, how a damaged settings file
 * is reported, that a TestContext holds only doubles, that an exception escaping a handler becomes
 * a message while endProgram still ends the program, and that mail errors name the settings file
 * in use. ConfigHome moves XDG_CONFIG_HOME to a temporary folder for the tests that use a real
 * AppContext.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

#include "client/app/AppContext.h"
#include "client/delivery/MailSetup.h"
#include "platform/SmtpSender.h"
#include "platform/ui/QtMessageBoxes.h"
#include "tests/doubles/ScriptedMessageBoxes.h"
#include "tests/support/TestSupport.h"

namespace {
// Points the user's config folder at a temporary one for the life of the object.
struct ConfigHome {
    // dir is declared before old, so the temporary folder exists before its path is put in
    // XDG_CONFIG_HOME.
    ConfigHome() : old(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit()); }
    // A variable that was set but empty is unset on restore, the same as one that was never set.
    ~ConfigHome() {
        if (old.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", old);
    }
    // The path the tests expect AppContext to write its settings file to under the temporary
    // config folder.
    QString settingsFile() const { return dir.filePath(QStringLiteral("Tolvane/iSeries Spoolwright.ini")); }
    QTemporaryDir dir;
    QByteArray old;
};
}  // namespace

// The first context is destroyed before the file is checked, and a fresh context reads the value
// back. The key is read as "save path" after being stored as "Save Path", and the blanks around
// the value survive. A key never stored reads as "None".
TEST(AppContextServices, RememberedValuesGoToTheUsersConfigFolder) {
    ensureApplication();
    ConfigHome home;
    {
        AppContext ctx;
        StoreSetting(ctx.run.services, QStringLiteral("Save Path"), QStringLiteral(" /spool/ "));
    }
    EXPECT_TRUE(QFile::exists(home.settingsFile()));
    AppContext again;
    EXPECT_EQ(StoredSetting(again.run.services, QStringLiteral("save path")), QStringLiteral(" /spool/ "));
    EXPECT_EQ(StoredSetting(again.run.services, QStringLiteral("User")), QStringLiteral("None"));
}

// The unterminated quote damages the file. The box double is put in after the context is built, so
// the report is expected on the first read, and two reads still give one box. A file with
// ".damaged" added to the settings path must exist afterwards.
TEST(AppContextServices, ADamagedSettingsFileIsShownInOneMessageBox) {
    ensureApplication();
    ConfigHome home;
    QDir().mkpath(QFileInfo(home.settingsFile()).path());
    QFile f(home.settingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\nUser=\"unterminated\n");
    f.close();
    AppContext ctx;
    auto boxes = std::make_unique<ScriptedMessageBoxes>();
    boxes->expect(QStringLiteral("is damaged"));
    // A plain pointer is kept to check what was shown, because ownership of the double moves into
    // services.msg.
    ScriptedMessageBoxes* shown = boxes.get();
    ctx.run.services.msg = std::move(boxes);
    EXPECT_EQ(StoredSetting(ctx.run.services, QStringLiteral("User")), QStringLiteral("None"));
    EXPECT_EQ(StoredSetting(ctx.run.services, QStringLiteral("Host")), QStringLiteral("None"));
    ASSERT_EQ(shown->shown().size(), 1u);
    EXPECT_EQ(shown->shown()[0].title, QStringLiteral("iSeries Spoolwright"));
    EXPECT_EQ(shown->shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(QFile::exists(home.settingsFile() + QStringLiteral(".damaged")));
}

// Each service is checked for its test-double behaviour: a config path inside the test folder, no
// machine registry key, automation refusing to create objects, a started task recorded by
// t.processes, and a printer with a fixed name.
TEST(AppContextServices, ATestContextUsesDoublesOnly) {
    TestContext t;
    EXPECT_TRUE(t.ctx.run.services.paths->configPath().startsWith(t.dir.path()));
    EXPECT_FALSE(t.ctx.run.services.machineRegistry->keyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE")));
    EXPECT_THROW(t.ctx.run.services.automation->createObject(QStringLiteral("excel.application")), AutomationError);
    EXPECT_GT(t.ctx.run.services.processes->startTask(QStringLiteral("mailer"), {}, ProcessStarter::NormalFocus), 0);
    EXPECT_EQ(t.processes->commandLines(), QStringList({"mailer"}));
    EXPECT_EQ(t.ctx.run.services.printer->deviceName(), QStringLiteral("Test Printer"));
}

// Whatever a window's handler lets escape is told to the user and the program
// goes on; the end of the program is kept for the stop sequence.
TEST(AppContextServices, AHandlerThatThrowsIsReportedAndTheProgramGoesOn) {
    // Both cases check that the message text is shown, the handler's exception does not escape,
    // and no program end is recorded.
    ensureApplication();
    TestContext t;
    const struct {
        const char* name;
        std::function<void()> handler;
        const char* told;
    } cases[] = {
        {"a standard exception", [] { throw std::runtime_error("the disk went away"); }, "Error 5 the disk went away"},
        {"anything else", [] { throw 42; }, "Error 5 An unexpected error ended this command."},
    };
    // Lets each error box close without a queued answer.
    t.boxes->answerAllWithDefault = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only texts added by this case are compared: those after the count taken before it.
        const qsizetype before = t.boxes->texts().size();
        EXPECT_NO_THROW(t.ctx.run.services.runHandler(c.handler));
        EXPECT_EQ(t.boxes->texts().mid(before), QStringList{QString::fromLatin1(c.told)});
        EXPECT_FALSE(t.ctx.run.services.programEnded().has_value());
    }
    // endProgram inside a handler is not reported as an error and does not escape runHandler; it
    // leaves exit status 4 for programEnded to return.
    EXPECT_NO_THROW(
        t.ctx.run.services.runHandler([&] { t.ctx.run.services.endProgram(4, QStringLiteral("signed off")); }));
    ASSERT_TRUE(t.ctx.run.services.programEnded().has_value());
    EXPECT_EQ(t.ctx.run.services.programEnded()->exitStatus, 4);
}

// What a mail message asks to be set is asked of the settings file in use,
// wherever XDG_CONFIG_HOME puts it.
TEST(AppContextServices, TheMailMessagesNameTheSettingsFileInUse) {
    // The first message comes from an empty mail server. The second has a server set, so its error
    // is about the empty sender. Both must name the real settings file path, not the "~/.config"
    // default.
    ensureApplication();
    ConfigHome home;
    AppContext ctx;
    StoreSetting(ctx.run.services, QStringLiteral("Mail server"), QString());
    const QString noServer = SmtpSender::send(MailSetup::serverSettings(ctx.run.services),
                                              {QStringLiteral("ann@example.org")}, "Subject: x\r\n\r\n")
                                 .error;
    StoreSetting(ctx.run.services, QStringLiteral("Mail server"), QStringLiteral("smtp://127.0.0.1:1"));
    StoreSetting(ctx.run.services, QStringLiteral("Mail sender"), QString());
    const QString noSender = SmtpSender::send(MailSetup::serverSettings(ctx.run.services),
                                              {QStringLiteral("ann@example.org")}, "Subject: x\r\n\r\n")
                                 .error;
    for (const QString& message : {noServer, noSender}) {
        EXPECT_TRUE(message.contains(QStringLiteral("(") + home.settingsFile() + QStringLiteral("; README")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("~/.config"))) << message.toStdString();
    }
    EXPECT_TRUE(noServer.startsWith(QStringLiteral("No mail server is set")));
    EXPECT_TRUE(noSender.startsWith(QStringLiteral("No sender address is set")));
}

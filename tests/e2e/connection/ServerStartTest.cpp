// Starting the host server through FTP, against hostsim's FTP server and
// spool listener.
#include <gtest/gtest.h>
#include <QDir>

#include <QDirIterator>
#include <QTcpSocket>

#include "client/connection/Connect.h"
#include "client/connection/ServerStart.h"
#include "hostsim/FtpServer.h"
#include "platform/FtpClientRunner.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/RecordingConnectView.h"

namespace {
// A runner that only notes the script it was given.
class RecordingRunner : public FtpScriptRunner {
public:
    // Every script handed to run, in call order; tests read it for the exact text that would reach
    // the FTP client, or to see that none went.
    std::vector<std::string> scripts;
    // Returns a default FtpRunResult without contacting any host, so the start goes on as if the
    // script had run.
    FtpRunResult run(const std::string& script, Clock&) override {
        scripts.push_back(script);
        return {};
    }
};

// t owns the run context, clock and message boxes, and view records what the start and sign-on
// dialogs were shown and answered. host is made only by startHost, so tests that install a
// RecordingRunner themselves never start one.
struct ServerStartE2E : ::testing::Test {
    CoreTestContext t;
    RunContext& ctx = t.ctx;
    RecordingConnectView view{ctx.connection};
    std::unique_ptr<HostSimFixture> host;

    // The host's server is down; its FTP server knows QPGMR / SECRET.
    void startHost(bool ftp = true, bool freshHost = false) {
        // listener = false keeps the listener down at first, so a test can tell that only the FTP
        // script brings it up; the case using ftpFreshHost expects the reply that STRSPWRT in
        // SPWLB is not found.
        host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.clock = t.clock,
                                                                      .listener = false,
                                                                      .user = "QPGMR",
                                                                      .password = "SECRET",
                                                                      .ftp = ftp,
                                                                      .ftpFreshHost = freshHost});
        // The address goes into both the connection state and the stored "URL" setting, so the
        // start reaches the simulated host from either.
        ctx.connection.gHostAddress = host->address();
        StoreSetting(ctx.services, "URL", host->address());
        // The FTP client goes to the test server's port; the script's
        // "open host" line stays as it is. Without one, nothing listens on 21.
        auto runner = std::make_unique<FtpClientRunner>();
        if (ftp) runner->port = host->ftpPort();
        // Each startHost call replaces the runner, so in a loop every case gets a runner aimed at
        // its own host's port.
        ctx.services.ftp = std::move(runner);
    }
    // The answer of the server start's sign-on dialog. What the dialog's own
    // checks would refuse still comes through here.
    void answer(const QString& user, const QString& password) {
        // Clearing first leaves exactly one queued answer, so a loop never replays an earlier
        // case's credentials.
        view.serverStartAnswers.clear();
        view.serverStartAnswers.push_back(SignOnAnswer{user, password});
    }
    // A failure is passed through TellingFailure, and the failure cases then find its message in
    // t.boxes.
    Outcome startServer() { return TellingFailure(ctx, StartHostServerViaFtp(ctx.services, ctx.connection, view)); }
    // Probes port 17850 on the host for up to 5000 ms of the test clock and is true only if the
    // socket ends up connected; a refused probe returns to UnconnectedState and gives false.
    bool listenerUp() {
        QTcpSocket probe;
        probe.connectToHost(host->address(), 17850);
        return ctx.services.clock->waitUntil(
                   [&] {
                       return probe.state() == QAbstractSocket::ConnectedState ||
                              probe.state() == QAbstractSocket::UnconnectedState;
                   },
                   5000) &&
               probe.state() == QAbstractSocket::ConnectedState;
    }
    // The commands the simulated FTP server received; the password appears masked as "PASS ****".
    QStringList ftpLog() { return host->ftp().commandLog(); }
};
}  // namespace

// No host is started; the spaces and lower case in the answer must come out trimmed and
// upper-cased, so "  qpgmr " becomes QPGMR. Every script line ends in CRLF, and the stored User
// setting is what the dialog is offered.
TEST_F(ServerStartE2E, ScriptIsTheSixLinesWithTrimmedCapitals) {
    auto runner = std::make_unique<RecordingRunner>();
    RecordingRunner& rec = *runner;
    ctx.services.ftp = std::move(runner);
    ctx.connection.gHostAddress = "as400.example.com";
    StoreSetting(ctx.services, "User", "QPGMR");
    answer("  qpgmr ", " secret  ");
    ASSERT_TRUE(startServer());
    ASSERT_EQ(rec.scripts.size(), 1u);
    EXPECT_EQ(rec.scripts[0],
              "open as400.example.com\r\nQPGMR\r\nSECRET\r\nquote rcmd SPWLB/STRSPWRT\r\nquit\r\nbye\r\n");
    EXPECT_EQ(view.serverStartUsers, QStringList{"QPGMR"});
    EXPECT_EQ(view.statuses,
              (QStringList{"Attempting to start server program...", "Attempting to run the FTP script...",
                           "Waiting for the main server program to initialize..."}));
    // About 22 seconds for the server to come up and the removal step's 3.
    EXPECT_GE(t.clock->waited(), 25000);
    // The upper bound fails the test if the start waits a second or more longer than expected.
    EXPECT_LT(t.clock->waited(), 26000);
    EXPECT_TRUE(t.boxes->shown().empty());
}

// With no stored "User" setting, the dialog is offered an empty string.
TEST_F(ServerStartE2E, NoRememberedUserLeavesTheBoxEmpty) {
    ctx.services.ftp = std::make_unique<RecordingRunner>();
    ctx.connection.gHostAddress = "host";
    answer("QPGMR", "SECRET");
    ASSERT_TRUE(startServer());
    EXPECT_EQ(view.serverStartUsers, QStringList{""});
}

TEST_F(ServerStartE2E, StartsTheListenerThroughTheHostsFtpServer) {
    startHost();
    // The listener is checked to be down first, so its being up afterwards is the start's doing.
    ASSERT_FALSE(listenerUp());
    answer("qpgmr", "secret");
    ASSERT_TRUE(startServer());
    // The server logs the command without the "quote" that the script puts before it.
    EXPECT_EQ(ftpLog(), (QStringList{"USER QPGMR", "PASS ****", "rcmd SPWLB/STRSPWRT", "QUIT"}));
    EXPECT_TRUE(host->ftp().host().serverActive);
    EXPECT_TRUE(listenerUp());
    EXPECT_TRUE(t.boxes->shown().empty());
    // The script held the password in plain text: no file anywhere under the
    // test's folders holds it.
    for (QDirIterator it(t.dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        // An unreadable file fails the test rather than being skipped.
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("SECRET")) << f.fileName().toStdString();
    }
}

// The box warning that the server may not be active is answered vbYes, which leads the connect
// into the FTP start; the start dialog takes serverStartAnswers and the later sign-on takes
// signOnAnswers.
TEST_F(ServerStartE2E, ConnectToHostStartsTheServerAndSignsOn) {
    startHost();
    QDir().mkpath(t.dir.path() + "/save");
    StoreSetting(ctx.services, "Save Path", t.dir.path() + "/save/");
    answer("QPGMR", "SECRET");
    view.signOnAnswers.push_back({"QPGMR", "SECRET"});
    t.boxes->expect("Please note:  The Spoolwright server program on the iSeries may not be active.", vbYes);
    ASSERT_TRUE(ConnectAndTell(ctx.link, ctx.services, ctx.connection, view));
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(view.serverStartUsers.size(), 1);
    EXPECT_TRUE(ftpLog().contains("rcmd SPWLB/STRSPWRT"));
    EXPECT_EQ(view.connectionLine, QStringLiteral("Connected to %1, Job:SWR17851").arg(host->address()));
}

// Each case builds its own host and drops it at the end, so listenerUp checks this case's host
// only.
TEST_F(ServerStartE2E, HostThatDoesNotStartTheServerIsAFailureWithItsReply) {
    struct Case {
        const char* name;
        bool ftp, freshHost;
        QString password;
        QStringList messageParts;
    };
    const std::vector<Case> cases = {
        {"wrong password",
         true,
         false,
         "wrong",
         {"The FTP server on", "refused the logon of user QPGMR", "530 Log on attempt by user QPGMR rejected."}},
        {"no server library",
         true,
         true,
         "SECRET",
         {"(quote rcmd SPWLB/STRSPWRT)", "550", "CPD0030 Command STRSPWRT in library SPWLB not found."}},
        {"no FTP server", false, false, "SECRET", {"Could not reach the FTP server on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startHost(c.ftp, c.freshHost);
        answer("QPGMR", c.password);
        // Only the first part is given to the box expectation; every part is then checked in the
        // text of the last box shown.
        t.boxes->expect(c.messageParts.front());
        EXPECT_FALSE(startServer());
        ASSERT_TRUE(t.boxes->done());
        const auto& box = t.boxes->shown().back();
        for (const QString& part : c.messageParts) EXPECT_TRUE(box.text.contains(part)) << box.text.toStdString();
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_EQ(box.title, "Tolvane");
        EXPECT_FALSE(listenerUp());
        // Stops this case's host before the next case creates another.
        host.reset();
    }
}

// A RecordingRunner replaces the real one, so any script that got past the checks would show in
// rec.scripts. Embedded line breaks would otherwise add further script lines, and the DEL (0x7f)
// and 0x85 cases show that the check reaches beyond codes below 0x20.
TEST_F(ServerStartE2E, ControlCharactersAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        QString hostSuffix, user, password, what;
    };
    const std::vector<Case> cases = {
        {"LF in password", "", "QPGMR", "SECRET\nRCMD DLTLIB SPWLB", "password"},
        {"CR in user", "", "QP\rGMR", "SECRET", "user ID"},
        {"tab in password", "", "QPGMR", "SEC\tRET", "password"},
        {"DEL in password", "", "QPGMR", QString("SEC") + QChar(0x7f), "password"},
        {"C1 control in user", "", QString("QP") + QChar(0x85) + "GMR", "SECRET", "user ID"},
        {"LF in host", "\nRCMD DLTLIB SPWLB", "QPGMR", "SECRET", "host address"},
    };
    startHost();
    auto runner = std::make_unique<RecordingRunner>();
    RecordingRunner& rec = *runner;
    ctx.services.ftp = std::move(runner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.connection.gHostAddress = host->address() + c.hostSuffix;
        answer(c.user, c.password);
        t.boxes->expect(
            QStringLiteral("The %1 contains a control character and cannot be sent to the iSeries FTP server.")
                .arg(c.what));
        EXPECT_FALSE(startServer());
        EXPECT_TRUE(t.boxes->done());
    }
    // A host with a space and a port after it is refused with its own message, not the
    // control-character one.
    answer("QPGMR", "SECRET");
    t.boxes->expect("is not valid for FTP.");
    ctx.connection.gHostAddress = host->address() + " 2121";
    EXPECT_FALSE(startServer());
    // Across all cases, neither the recording runner nor the simulated server received anything.
    EXPECT_TRUE(rec.scripts.empty());
    EXPECT_TRUE(ftpLog().isEmpty());
}

TEST_F(ServerStartE2E, CancelInTheDialogEndsTheProgramAndSendsNothing) {
    startHost();
    // A std::nullopt answer is the dialog's cancel; startServer must end the program by throwing
    // ProgramEnd, so returning normally is a failure.
    view.serverStartAnswers.push_back(std::nullopt);
    try {
        startServer();
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitStatus, kExitSignOnCancelled);
    }
    EXPECT_TRUE(ftpLog().isEmpty());
}

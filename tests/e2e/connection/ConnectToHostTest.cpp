/*
 * End-to-end tests of connecting and signing on against a simulated host that listens on a real
 * address. Each test seeds settings, scripts the sign-on dialog and the message boxes, calls
 * ConnectAndTell, and then checks the frames the host received, the view's final state, the stored
 * settings and the virtual time spent. LadderClock, PanelBoxes and CountingSocket tag each wait,
 * box and connect with the status text showing at that moment, so a test can count retries per
 * stage. ClientRun installs them in one client's context. ConnectE2E adds the host, which must be
 * started after its ClientRun exists because it measures delays on that run's clock.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "client/connection/Connect.h"
#include "client/connection/HostLink.h"
#include "client/connection/SignOn.h"
#include "platform/Codec.h"
#include "platform/IniSettingsStore.h"
#include "platform/TcpHostSocket.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/RecordingConnectView.h"

namespace {
// Sizes a field as the host wire format does. The expected sign-on frame below is built from a
// 128-character password field inside a 1024-character frame.
std::string pad(const std::string& s, size_t n) { return HostWire::field(s, n); }

// Virtual time that also notes every wait with the status text showing when
// it began and the time it took, so that a test can read the retry ladder back.
class LadderClock : public VirtualClock {
public:
    // One waitUntil call: the limit it was given, the status showing when it began, and the
    // virtual milliseconds it took.
    struct Wait {
        qint64 limitMs;
        QString panel;
        qint64 spentMs;
    };
    // Supplies the current status text. When unset, every wait is recorded under an empty string.
    std::function<QString()> panel;
    // While it holds, time stands still: the answer of a host-name lookup
    // comes from the machine's resolver in real time, and a wait takes it
    // before its limit can pass, however busy the machine.
    std::function<bool()> holdTime;
    // One entry per waitUntil call, in call order.
    std::vector<Wait> waits;
    bool waitUntil(const std::function<bool()>& cond, qint64 limitMs) override {
        // The status is read before waiting, so the entry belongs to the stage that began the wait
        // and not to a status set by code run while it pumps.
        const QString p = panel ? panel() : QString();
        const qint64 start = nowMs();
        // Spins in real time, pumping events, until the lookup ends or the condition already
        // holds. Virtual time stands still meanwhile, so the hold adds nothing to spentMs.
        while (holdTime && holdTime() && !cond()) {
            pumpOnce();
            usleep(1000);
        }
        // The base clock decides the outcome, and its result is returned unchanged.
        const bool held = VirtualClock::waitUntil(cond, limitMs);
        waits.push_back({limitMs, p, nowMs() - start});
        return held;
    }
    // Counts waits that match both the limit and the status text exactly. A status differing by
    // one character is not counted.
    int count(qint64 limitMs, const QString& panelText) const {
        int n = 0;
        for (const Wait& w : waits) n += (w.limitMs == limitMs && w.panel == panelText) ? 1 : 0;
        return n;
    }
    // Sums the time of every wait under one status, whatever its limit. Comparing it with waited()
    // shows whether all waiting happened in that stage.
    qint64 spent(const QString& panelText) const {
        qint64 ms = 0;
        for (const Wait& w : waits) ms += w.panel == panelText ? w.spentMs : 0;
        return ms;
    }
};

// Message boxes that also note the status text showing when each came up.
class PanelBoxes : public ScriptedMessageBoxes {
public:
    std::function<QString()> panel;
    // Grows by one entry before each box is delegated, so panels[i] is the status showing when the
    // i-th entry of shown() came up.
    QStringList panels;
    int show(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title, int defaultButton) override {
        panels << (panel ? panel() : QString());
        return ScriptedMessageBoxes::show(text, buttons, icon, title, defaultButton);
    }
};

// Notes the port of every connect.
class CountingSocket : public TcpHostSocket {
public:
    explicit CountingSocket(std::function<void(int)> onConnect) : onConnect_(std::move(onConnect)) {}
    // The port is reported before the real connect, so attempts that are refused are counted too.
    void connectToHost() override {
        onConnect_(remotePort);
        TcpHostSocket::connectToHost();
    }

private:
    std::function<void(int)> onConnect_;
};

// Listener frames are 1024 characters: 1020 blanks followed by a four-letter word. The job port's
// test frame is 124 characters.
const std::string kTestMessage = std::string(1020, ' ') + "test";
const std::string kAck = std::string(1020, ' ') + "(ok)";
const std::string kJobTest = std::string(120, ' ') + "test";

// One client run. Its clock and boxes pointers do not own their objects; ctx.services owns them,
// so the pointers stay valid only as long as this run.
struct ClientRun {
    CoreTestContext t;
    RunContext& ctx = t.ctx;
    RecordingConnectView view{ctx.connection};
    LadderClock* clock = nullptr;
    PanelBoxes* boxes = nullptr;
    struct Connect {
        int port;
        QString panel;
    };
    std::vector<Connect> connects;

    // Each raw pointer is taken before ownership moves into services. It is also handed to t, so
    // helpers such as t.clock->waited() read the same objects the connect code uses.
    ClientRun() {
        auto c = std::make_unique<LadderClock>();
        clock = c.get();
        ctx.services.clock = std::move(c);
        t.clock = clock;
        auto b = std::make_unique<PanelBoxes>();
        boxes = b.get();
        ctx.services.msg = std::move(b);
        t.boxes = boxes;
        // Reads the view's status lazily, at the moment of each wait.
        clock->panel = [this] { return view.lastStatus(); };
        // True only while an open socket is resolving a host name. With no socket, time runs
        // normally.
        clock->holdTime = [this] {
            const HostSocket* s = ctx.link.socketIfOpen();
            return s && s->state() == HostSocket::ResolvingHost;
        };
        boxes->panel = clock->panel;
        // Every socket the connect code asks for is a CountingSocket that records its port
        // together with the status showing at that moment.
        ctx.services.sockets = std::make_unique<TestSocketFactory>([this] {
            return std::make_unique<CountingSocket>([this](int port) {
                connects.push_back({port, view.lastStatus()});
            });
        });
        // The folder is created before "Save Path" is stored. The stored value ends with a slash,
        // and the work folder is derived from it per user.
        QDir().mkpath(t.dir.path() + "/save");
        StoreSetting(ctx.services, "Save Path", t.dir.path() + "/save/");
    }
    // Remembered values in an INI file of that folder, as a real run keeps them.
    void useSettingsFolder(const QString& folder) {
        // Replaces the settings store, so everything stored earlier in this run is dropped and
        // "Save Path" must be stored again. Two runs given the same folder share their settings
        // through the INI file.
        ctx.services.settings = std::make_unique<IniSettingsStore>(folder);
        QDir().mkpath(t.dir.path() + "/save");
        StoreSetting(ctx.services, "Save Path", t.dir.path() + "/save/");
    }
    Outcome connect() { return ConnectAndTell(ctx.link, ctx.services, ctx.connection, view); }
    bool notConnected() const { return ctx.link.socketIfOpen() == nullptr; }
    // Counts connects to a port under any status. The overload below also requires the status
    // showing when the connect began.
    int connectsTo(int port) const {
        return static_cast<int>(
            std::count_if(connects.begin(), connects.end(), [&](const Connect& c) { return c.port == port; }));
    }
    int connectsTo(int port, const QString& panel) const {
        return static_cast<int>(std::count_if(connects.begin(), connects.end(),
                                              [&](const Connect& c) { return c.port == port && c.panel == panel; }));
    }
    // ConnectToHost that is expected to end the program.
    int expectEnd() {
        try {
            connect();
        } catch (const ProgramEnd& e) {
            return e.exitStatus;
        }
        ADD_FAILURE() << "the program went on";
        return 0;
    }
};

struct ConnectE2E : ::testing::Test {
    ClientRun r;
    std::unique_ptr<HostSimFixture> host;
    // The host measures its delays on the clock of the run that talks to it.
    void startHost(HostSimFaults faults = {}, QString password = QStringLiteral("SWPASS"), ClientRun* run = nullptr) {
        if (!run) run = &r;
        host = std::make_unique<HostSimFixture>(
            HostSimFixtureOptions{.faults = faults, .clock = run->clock, .password = password});
        StoreSetting(run->ctx.services, "URL", host->address());
    }
    // Listener frames that begin with the 7 characters "new 128", one per sign-on attempt.
    std::vector<std::string> signOns() const {
        std::vector<std::string> out;
        for (const std::string& f : host->listenerFrames())
            if (f.compare(0, 7, "new 128") == 0) out.push_back(f);
        return out;
    }
    void expectConnectedOn(ClientRun& run, int port) {
        // The job number shown in the connection line is the job port itself.
        EXPECT_EQ(run.view.connectionLine, QStringLiteral("Connected to %1, Job:SWR%2").arg(host->address()).arg(port));
        EXPECT_EQ(run.view.lastStatus(), "Please specify a user, an outq or both.  ");
        EXPECT_TRUE(run.view.controlsEnabled);
        EXPECT_EQ(run.ctx.connection.gJobPort(), port);
    }
};
}  // namespace

// The host must see exactly two listener test messages, then the sign-on frame, then the
// acknowledgement, followed by one test frame on the job port. The sign-on frame holds the
// scrambled 10-character user and the scrambled 128-character password field, padded to 1024. The
// dialog is shown once.
TEST_F(ConnectE2E, GoodSignOnSendsExactlyTheHandshake) {
    startHost();
    // The dialog starts with the user of an earlier run and takes the password.
    StoreSetting(r.ctx.services, "User", "SWUSER");
    r.view.signOnAnswers.push_back({"SWUSER", "SWPASS"});
    ASSERT_TRUE(r.connect());

    // "SWUSER" and "SWPASS" scrambled by hand from the alphabet.
    const std::string user = "7$gRx*2#dW";
    const std::string password = SignOnScrambling::scrambleField(pad("SWPASS", 128));
    // The expected frame is built with scrambleField itself, so pinning its first 8 characters to
    // a fixed value makes a change in the scrambling show up here.
    EXPECT_EQ(password.substr(0, 8), "7$O{8)2#");
    const std::string signOn = pad("new 128        " + user + password, 1024);
    EXPECT_EQ(host->listenerFrames(), (std::vector<std::string>{kTestMessage, kTestMessage, signOn, kAck}));
    EXPECT_EQ(host->jobFrames(), std::vector<std::string>{kJobTest});

    expectConnectedOn(r, 17851);
    EXPECT_EQ(r.view.signOnUsers, QStringList{"SWUSER"});
    EXPECT_EQ(r.view.openFocused, 1);
    // "Save password" was not ticked, so no password is kept.
    EXPECT_EQ(r.t.setting("century"), "None");
    EXPECT_EQ(QFileInfo(r.ctx.connection.gWorkDir).path(), r.t.dir.path() + "/save/SWUSER");
    EXPECT_TRUE(QDir(r.ctx.connection.gWorkDir).exists());
    EXPECT_TRUE(r.boxes->shown().empty());
}

// Each case plants one kind of unsafe work folder. The run must end with no work folder set, and
// it must leave the planted file and the folder's permissions exactly as they were.
TEST_F(ConnectE2E, AWorkFolderThatIsNotTheUsersAloneIsRefused) {
    const QString work = r.t.dir.path() + "/save/SWUSER";
    const QString elsewhere = r.t.dir.path() + "/elsewhere";
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                     QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"open to all",
         [&] {
             QFile::setPermissions(work,
                                   all | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
         }},
        {"writable by the group", [&] { QFile::setPermissions(work, all); }},
        // Only root can give a folder away.
        {"another user's",
         [&] {
             QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             EXPECT_EQ(::chown(QFile::encodeName(work).constData(), 65534, 65534), 0);
         }},
        {"a link to another folder",
         [&] {
             QDir().mkpath(elsewhere);
             QDir(work).removeRecursively();
             QFile::link(elsewhere, work);
         }},
    };
    startHost();
    rememberSignOn(r.ctx.services, "SWUSER", "SWPASS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root, chown to another owner would fail, so that case is skipped.
        if (std::string(c.what) == "another user's" && ::geteuid() != 0) continue;
        // Removes a link left by an earlier case. mkpath then makes a real folder again.
        QFile::remove(work);
        QDir().mkpath(work);
        c.plant();
        // canonicalFilePath follows the link, so in that case the file lands in the link's target.
        const QString planted = QFileInfo(work).canonicalFilePath() + "/planted.txt";
        QFile f(planted);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SOMEONE ELSE'S\r\n");
        f.close();
        // Captured after planting, so the check compares against the planted state.
        const auto mode = QFileInfo(work).permissions();
        r.boxes->expect("Directory " + work +
                        " not found.  Please specify a valid directory in the following screen and then restart the "
                        "Spoolwright.");
        EXPECT_NE(r.expectEnd(), 0);
        EXPECT_TRUE(r.ctx.connection.gWorkDir.isEmpty());
        // Nothing there is used, changed or cleared.
        EXPECT_EQ(r.ctx.connection.clearWorkDirectory(), 0);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("SOMEONE ELSE'S\r\n"));
        f.close();
        EXPECT_EQ(QFileInfo(work).permissions(), mode);
    }
    EXPECT_TRUE(r.boxes->done());
}

TEST_F(ConnectE2E, TheHostJobIsReachedAsSoonAsItListens) {
    // The waits for the host's job end soon after the job port accepts, not
    // after the 6 + 3 seconds they allow; the connection that ended the wait is
    // the link. (The host notices virtual time a few quarter seconds late.)
    const QString waiting = QStringLiteral("Waiting for iSeries to start submitted job SW17851. (Waiting 6 seconds.)");
    // Each pass uses a fresh run and a fresh host. The whole wait must stay below late + 1000 ms
    // and fall under the waiting status. No connect happens under "Attempting to connect", which
    // shows the job was reached during the first wait.
    for (const int lateMs : {0, 2000}) {
        ClientRun run;
        HostSimFaults f;
        f.lateJobPortMs = lateMs;
        startHost(f, QStringLiteral("SWPASS"), &run);
        StoreSetting(run.ctx.services, "Wait time", "6");
        rememberSignOn(run.ctx.services, "SWUSER", "SWPASS");
        ASSERT_TRUE(run.connect()) << lateMs;
        expectConnectedOn(run, 17851);
        EXPECT_GE(run.clock->waited(), lateMs) << lateMs;
        EXPECT_LT(run.clock->waited(), lateMs + 1000) << lateMs;
        EXPECT_EQ(run.clock->spent(waiting), run.clock->waited()) << lateMs;
        EXPECT_EQ(run.connectsTo(17851, "Attempting to connect to port 17851..."), 0) << lateMs;
        EXPECT_EQ(host->jobFrames(), std::vector<std::string>{kJobTest}) << lateMs;
        EXPECT_TRUE(run.view.signOnUsers.isEmpty());
        host.reset();
    }
}

// The first run saves the scrambled, padded password under "century". The second run reads it back
// from the same INI folder and signs on without the dialog, sending a sign-on frame identical to
// the first.
TEST_F(ConnectE2E, SavedPasswordIsScrambledAndSignsOnAfterARestart) {
    // "0pen" scrambles to a form that begins with a blank.
    for (const QString& pw : {QStringLiteral("SWPASS"), QStringLiteral("0pen")}) {
        QTemporaryDir settings;
        ClientRun first;
        first.useSettingsFolder(settings.path());
        startHost({}, pw, &first);
        // The sign-on dialog remembers the user; "Save password" is ticked.
        StoreSetting(first.ctx.services, "User", "SWUSER");
        first.view.signOnAnswers.push_back({"SWUSER", pw});
        first.view.savePassword = true;
        ASSERT_TRUE(first.connect()) << pw.toStdString();
        // Scrambled over the 128-character padded codec bytes, then converted back to text, which
        // is the form in which the setting holds it.
        const std::string scrambled = SignOnScrambling::scrambleField(pad(Codec::fromUnicode(pw), 128));
        EXPECT_EQ(first.t.setting("century"), Codec::toUnicode(scrambled));
        EXPECT_FALSE(first.t.setting("century").contains(pw));

        // The next start reads them back from the file.
        ClientRun second;
        second.useSettingsFolder(settings.path());
        ASSERT_TRUE(second.connect()) << pw.toStdString();
        EXPECT_TRUE(second.view.signOnUsers.isEmpty());
        const std::vector<std::string> s = signOns();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[1], s[0]);
        host.reset();
    }
}

// After Disconnect and jobEnded, the credentials stay in memory: the dialog count stays at 1, the
// two sign-on frames match, and the job port gets a second test frame.
TEST_F(ConnectE2E, SecondConnectionOfTheRunAsksNoCredentials) {
    startHost();
    r.view.signOnAnswers.push_back({"SWUSER", "SWPASS"});
    ASSERT_TRUE(r.connect());
    Disconnect(r.ctx.link);
    r.ctx.connection.jobEnded();
    EXPECT_TRUE(r.notConnected());
    ASSERT_TRUE(r.connect());
    expectConnectedOn(r, 17851);
    EXPECT_EQ(r.view.signOnUsers.size(), 1);
    const std::vector<std::string> s = signOns();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], s[0]);
    EXPECT_EQ(host->jobFrames().size(), 2u);
}

// The first answer is refused, and OK on the box asks again. The forgotten password shows as
// "-None" in "century", and "Auto connect" is turned off even though the second sign-on succeeds.
TEST_F(ConnectE2E, RefusedSignOnForgetsTheCredentialsAndAsksAgain) {
    startHost();
    StoreSetting(r.ctx.services, "century", "stale");
    StoreSetting(r.ctx.services, "User", "SWUSER");
    r.view.signOnAnswers = {{"SWUSER", "WRONG"}, {"SWUSER", "SWPASS"}};
    r.boxes->expect(
        "User ID validation failed. Note that unsuccessful signon attempts are counted - too many and you "
        "can disable your user profile.",
        vbOK);
    ASSERT_TRUE(r.connect());
    EXPECT_TRUE(r.boxes->done());
    EXPECT_EQ(r.boxes->shown()[0].buttons, MsgButtons::OKCancel);
    EXPECT_EQ(r.boxes->panels[0], "Getting response...");
    EXPECT_EQ(r.view.signOnUsers, (QStringList{"SWUSER", "SWUSER"}));
    EXPECT_EQ(r.t.setting("century"), "-None");
    EXPECT_EQ(r.t.setting("Auto connect"), "False");
    EXPECT_EQ(signOns().size(), 2u);
    expectConnectedOn(r, 17851);
}

// Cancel ends the program with the user blanked to 10 spaces and the password to 128 spaces.
TEST_F(ConnectE2E, RefusedSignOnCancelledEndsTheProgram) {
    HostSimFaults f;
    f.refuseSignOn = true;
    startHost(f);
    rememberSignOn(r.ctx.services, "SWUSER", "SWPASS");
    r.boxes->expect("User ID validation failed.", vbCancel);
    EXPECT_NE(r.expectEnd(), 0);
    EXPECT_EQ(r.ctx.connection.gUserId(), std::string(10, ' '));
    EXPECT_EQ(r.ctx.connection.gPassword(), std::string(128, ' '));
    EXPECT_EQ(r.t.setting("century"), "-None");
    EXPECT_TRUE(r.notConnected());
}

TEST_F(ConnectE2E, JobPortRange) {
    struct Case {
        int port;
        bool accepted;
    } cases[] = {{17850, false}, {18051, false}, {17851, true}, {18050, true}};
    for (const Case& c : cases) {
        ClientRun run;
        HostSimFaults f;
        f.jobPortReply = c.port;
        startHost(f, QStringLiteral("SWPASS"), &run);
        if (c.port == 18050) {
            // Has the host listen on 18050 before the connect, and asserts that it got that same
            // port.
            ASSERT_EQ(host->openJobPort(18050), 18050);
        }
        rememberSignOn(run.ctx.services, "SWUSER", "SWPASS");
        if (c.accepted) {
            ASSERT_TRUE(run.connect()) << c.port;
            expectConnectedOn(run, c.port);
        } else {
            run.boxes->expect(QStringLiteral("Invalid socket number returned: %1.  Error number: 0 ").arg(c.port));
            EXPECT_EQ(run.expectEnd(), kExitConnectFailed) << c.port;
            EXPECT_TRUE(run.boxes->done()) << c.port;
            EXPECT_EQ(run.t.setting("Auto connect"), "False");
            EXPECT_TRUE(run.notConnected());
            // The acknowledgement is never sent for a refused reply.
            EXPECT_EQ(host->listenerFrames().size(), 3u);
        }
        host.reset();
    }
}

// Only the version letter differs from a good host. The run ends before anything reaches the job
// port.
TEST_F(ConnectE2E, LowerCaseVersionLetterIsAMismatch) {
    HostSimFaults f;
    f.versionLetter = 'e';
    startHost(f);
    rememberSignOn(r.ctx.services, "SWUSER", "SWPASS");
    r.boxes->expect(
        "Please note: There is a version mismatch between this program and the iSeries server program.  "
        "Install the matching version of the iSeries portion of the Spoolwright.");
    EXPECT_EQ(r.expectEnd(), kExitConnectFailed);
    EXPECT_TRUE(r.boxes->done());
    EXPECT_TRUE(host->jobFrames().empty());
}

// Failing to resolve the name is not fatal: connect returns false, "Auto connect" stays "None",
// and the form is left usable at "Connecting...".
TEST_F(ConnectE2E, UnresolvableHostLeavesTheProgramRunning) {
    StoreSetting(r.ctx.services, "URL", "no-such-host.invalid");
    r.boxes->expect("Invalid socket state (4).  The specified host name 'no-such-host.invalid' may not be valid.");
    EXPECT_FALSE(r.connect());
    EXPECT_TRUE(r.boxes->done());
    EXPECT_EQ(r.boxes->shown()[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(r.notConnected());
    EXPECT_EQ(r.view.connectionLine, "Connecting...");
    EXPECT_TRUE(r.view.controlsEnabled);
    EXPECT_EQ(r.view.openFocused, 1);
    EXPECT_EQ(r.t.setting("Auto connect"), "None");
}

// A listener that never answers the sign-on, and one that sends its reply a
// byte every 200 ms (it would take 205 s): both end at the sign-on limit.
TEST_F(ConnectE2E, SilentOrTricklingListenerRunsIntoTheReplyLimit) {
    // Both kinds of host must give exactly one wait with the sign-on reply limit under the "Server
    // contacted" status. That wait ends within a second of the limit, before the listener's slow
    // reply can finish.
    for (const bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "a byte every 200 ms" : "silent");
        ClientRun run;
        HostSimFaults f;
        f.silentSignOn = !trickle;
        f.byteEveryMs = trickle ? 200 : 0;
        startHost(f, QStringLiteral("SWPASS"), &run);
        rememberSignOn(run.ctx.services, "SWUSER", "SWPASS");
        run.boxes->expect(
            "Could not attach to the server program on the iSeries.  Possible causes: (1)Spoolwright "
            "server is not started");
        run.boxes->expect("Would you like to modify the URL name?", vbNo);
        EXPECT_EQ(run.expectEnd(), kExitConnectFailed);
        EXPECT_TRUE(run.boxes->done());
        EXPECT_EQ(run.clock->count(run.ctx.connection.signOnReplyTimeoutMs,
                                   "Server contacted - requesting a unique socket connection. Please wait..."),
                  1);
        EXPECT_GE(run.clock->waited(), run.ctx.connection.signOnReplyTimeoutMs);
        EXPECT_LT(run.clock->spent("Server contacted - requesting a unique socket connection. Please wait..."),
                  run.ctx.connection.signOnReplyTimeoutMs + 1000);
        EXPECT_EQ(run.t.setting("Auto connect"), "False");
    }
}

// Port 18040 is never opened. The listener on 17850 is contacted once per pass. The passes spend 3
// × 8000 ms in the waiting stage, trying four times a second, so 3 × 8000 / 250 = 96 connects fall
// under that status. The box is titled "TLV" and comes up during "Sending test message...".
TEST_F(ConnectE2E, JobPortThatNeverListensEndsAfterTheLadder) {
    HostSimFaults f;
    f.jobPortReply = 18040;
    startHost(f);
    StoreSetting(r.ctx.services, "Wait time", "8");
    rememberSignOn(r.ctx.services, "SWUSER", "SWPASS");
    r.boxes->expect("Test transmission failed.40006 Wrong protocol or connection state");
    EXPECT_EQ(r.expectEnd(), kExitConnectFailed);
    EXPECT_TRUE(r.boxes->done());
    EXPECT_EQ(r.boxes->shown()[0].title, "TLV");
    EXPECT_EQ(r.boxes->panels[0], "Sending test message...");

    // Three passes (two start-overs after 20 refused attempts each), then
    // attempts 21 to 50 with a test message after each.
    EXPECT_EQ(signOns().size(), 3u);
    EXPECT_EQ(r.connectsTo(17850), 3);
    const QString attempting = QStringLiteral("Attempting to connect to port 18040...");
    EXPECT_EQ(r.connectsTo(18040, attempting), 20 + 20 + 50);
    // Each pass spends the whole "Wait time" looking for the job, four times a second.
    const QString waiting = QStringLiteral("Waiting for iSeries to start submitted job SW18040. (Waiting 8 seconds.)");
    EXPECT_EQ(r.clock->spent(waiting), 3 * 8000);
    EXPECT_EQ(r.connectsTo(18040, waiting), 3 * 8000 / 250);
    EXPECT_EQ(r.clock->count(4000, attempting), 3 * 19);
    EXPECT_EQ(r.clock->count(3000, attempting), 31);
    EXPECT_EQ(r.clock->count(2000, "Sending test message..."), 30);
    EXPECT_EQ(r.t.setting("Auto connect"), "False");
    EXPECT_TRUE(r.notConnected());
}

TEST_F(ConnectE2E, LateJobPortIsRetriedWithHalfTheWaitTime) {
    struct Case {
        const char* waitTime;
        qint64 pauseMs;
    } cases[] = {{"5", 2000}, {"6", 3000}, {"7", 4000}};
    for (const Case& c : cases) {
        ClientRun run;
        HostSimFaults f;
        f.lateJobPortMs = 20000;
        startHost(f, QStringLiteral("SWPASS"), &run);
        StoreSetting(run.ctx.services, "Wait time", c.waitTime);
        rememberSignOn(run.ctx.services, "SWUSER", "SWPASS");
        ASSERT_TRUE(run.connect()) << c.waitTime;
        expectConnectedOn(run, 17851);
        // The job port opens only after 20 s, so several refused attempts, each followed by a
        // pause, come before success.
        const int pauses = run.clock->count(c.pauseMs, "Attempting to connect to port 17851...");
        // Pauses after the refused attempts, and the 3 seconds before the test message.
        EXPECT_GE(pauses, 2) << c.waitTime;
        // Each refused attempt is followed by a pause, and the successful one by the 3 s wait
        // before the test message. When pauses are also 3000 ms, that wait is counted among them,
        // so connects equal pauses; otherwise connects are one more.
        EXPECT_EQ(run.connectsTo(17851, "Attempting to connect to port 17851..."),
                  (c.pauseMs == 3000 ? pauses : pauses + 1))
            << c.waitTime;
        host.reset();
    }
}

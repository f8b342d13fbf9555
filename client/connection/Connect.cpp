/*
 * Connects the client to its host in two stages. Each pass first attaches to the fixed listener
 * port, sends test messages, signs on when no credentials are held, applies the work-directory
 * rule and sends the sign-on message; the reply names a job port and a version letter. The pass
 * then waits for the host's job on that port and retries connects and test messages until one goes
 * through. Connection::run repeats passes until one connects or ends, so err_, told_ and the
 * restart count carry over from pass to pass. Socket exceptions are caught into err_, and each
 * step looks at err_ only where it chooses to; failures are gathered in told_ and handed back with
 * the result, except on the paths that end the program at once.
 */
#include "Connect.h"

#include "ConnectView.h"
#include "ConnectionState.h"
#include "HostLink.h"
#include "ServerStart.h"
#include "Services.h"
#include "SettingValues.h"
#include "SignOn.h"
#include "Telling.h"
#include "WorkDirectory.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"

// A stored WaitTime is used only when it lies within kMinWaitTime..kMaxWaitTime inclusive; a
// missing or out-of-range value gives kDefaultWaitTime.
int waitTimeSetting(Services& services) {
    const std::optional<int> v = services.getSetting(Setting::WaitTime);
    return (v && *v >= kMinWaitTime && *v <= kMaxWaitTime) ? *v : kDefaultWaitTime;
}

namespace {
// The fixed port of each pass's first stage, before any job port is known.
constexpr int kListenerPort = 17850;
// The inclusive range of job ports accepted from the sign-on reply; a port outside it ends the
// program.
constexpr int kFirstJobPort = 17851;
constexpr int kLastJobPort = 18050;
// The error number that state() reports as still resolving, so a name that never resolved reads as
// a bad host name.
constexpr int kHostNotFound = 11001;
// Recorded when the sign-on wait ends with the socket closed but no socket error held.
constexpr int kClosedByHost = 10053;
// How long one job-port connect may take to succeed or fail before the test
// message finds out.
constexpr qint64 kConnectSettleMs = 5000;
// How often the waits for the host's job look whether it is there yet.
constexpr qint64 kHostJobPollMs = 250;
// The pause before the test message, ended early once the connection stands.
constexpr qint64 kBeforeTestMessageMs = 3000;

// Half the wait time in whole seconds, a half going to the even neighbour.
int halfRoundedToEven(int seconds) {
    // For example, 8 gives 4; 7 gives half 3, which is odd, so 4; 5 gives half 2, which is even,
    // so 2.
    const int half = seconds / 2;
    if (seconds % 2 == 0) return half;
    return (half % 2 == 0) ? half : half + 1;
}

// The connect skips a failing statement and looks at the error only where
// a step says so; this holds the latest error until it is cleared.
struct ErrorState {
    // Zero means no error, and holds() relies on that, so take(0, ...) leaves nothing held.
    int number = 0;
    QString description;
    bool holds() const { return number != 0; }
    void clear() {
        number = 0;
        description.clear();
    }
    void take(int n, const QString& d) {
        number = n;
        description = d;
    }
    // For example, 10053 with its description gives "10053 The connection was closed by the host".
    QString text() const { return QString::number(number) + QLatin1Char(' ') + description; }
};

// What the socket says went wrong, in its own words; its state's number only
// when it says nothing.
QString socketTrouble(HostSocket* s, int state) {
    // The description is trimmed, so one that is only whitespace also falls back to the state's
    // number.
    const QString said = s->lastErrorDescription().trimmed();
    if (!said.isEmpty()) return said;
    return QStringLiteral("Invalid socket state (%1)").arg(state);
}

class Connection {
public:
    Connection(HostLink& link, Services& services, ConnectionState& state, ConnectView& view)
        : link_(link), svc_(services), state_(state), view_(view) {}
    ConnectResult run();

private:
    // Ended: the program ends once the telling has been told.
    enum class Pass { Connected, StartOver, BadHostName, Ended };
    Pass pass();
    Pass jobPort();
    HostSocket* waitForHostJob();
    void connected();

    // Socket helpers. The socket's own errors end here, held in err_.
    HostSocket* freshSocket(int port);
    template <class F>
    void attempt(F&& call);
    void connectSocket(HostSocket* s);
    void send(HostSocket* s, const std::string& bytes);
    int state(HostSocket* s) const;
    bool settled(HostSocket* s) const;
    void waitToSettle(HostSocket* s, qint64 ms);
    void waitSeconds(int s) { svc_.clock->waitMs(static_cast<qint64>(s) * 1000); }

    void status(const QString& text) { view_.status(text); }
    void showOptions();

    // Endings. The ones with a message hand it back in told_ with what follows it.
    [[noreturn]] void endProgram(const QString& reason);
    Pass ending(const QString& reason);
    Pass ending(const Failure& failure, const QString& reason) {
        told_.message(failure);
        return ending(reason);
    }
    // A stop signal of an unattended run (a window's cancel is left to the transfer it ends).
    bool stopped() const { return view_.unattended() && link_.cancelRequested(); }
    Pass commonTail(const Failure& failure, const QString& reason);
    Pass offerServerStart(const QString& variant);
    Pass badHostName(int socketState);
    Pass refusedSignOn();

    HostLink& link_;
    Services& svc_;
    ConnectionState& state_;
    ConnectView& view_;
    ErrorState err_;
    // Counts passes begun, starting at 1. Both restart limits in jobPort read it: connect failures
    // may restart while it is below 3, failed test messages only while it is below 2. A restart
    // spent on connect failures therefore uses up the test-message path's one restart.
    int restarts_ = 1;
    // Set to 1 each time jobPort starts. Connect retries (below 20) and test-message retries
    // (below 50) share it, so test-message retries go on counting from where the connect attempts
    // stopped.
    int attempts_ = 0;
    // Not cleared between passes, so a pass that starts over keeps what earlier passes told.
    Telling told_;
};

// BadHostName and Ended both hand back the last message and the whole telling; a connection hands
// back an empty telling; StartOver simply runs another pass.
ConnectResult Connection::run() {
    for (;;) {
        switch (pass()) {
            case Pass::Connected: return {Outcome::Done(), {}};
            case Pass::BadHostName:
            case Pass::Ended: return {Outcome::Told(told_.last()), told_};
            case Pass::StartOver: break;
        }
    }
}

HostSocket* Connection::freshSocket(int port) {
    // The link's old socket is discarded first, so each connect starts on a new socket aimed at
    // the current host address.
    link_.discardSocket();
    HostSocket* s = link_.socket();
    s->remoteHost = state_.gHostAddress;
    s->remotePort = port;
    return s;
}

template <class F>
void Connection::attempt(F&& call) {
    try {
        call();
    } catch (const SocketError& e) {
        err_.take(e.number, QString::fromStdString(e.what()));
    }
}

void Connection::connectSocket(HostSocket* s) {
    // Clears the socket's own last error, so a later read of it reflects only this connect.
    s->clearError();
    attempt([s] { s->connectToHost(); });
}

void Connection::send(HostSocket* s, const std::string& bytes) {
    attempt([&] { s->sendData(bytes); });
}

int Connection::state(HostSocket* s) const {
    const int st = s->state();
    // A name that never resolved is still "resolving" to the user.
    if (st == HostSocket::Error && s->lastErrorNumber() == kHostNotFound) return HostSocket::ResolvingHost;
    return st;
}

bool Connection::settled(HostSocket* s) const {
    // Reads the raw state, not the mapped one, so a failed name lookup counts as settled and ends
    // the wait.
    const int st = s->state();
    return st == HostSocket::Connected || st == HostSocket::Error || st == HostSocket::Closed;
}

void Connection::waitToSettle(HostSocket* s, qint64 ms) {
    svc_.clock->waitUntil([&] { return settled(s); }, ms);
}

void Connection::showOptions() {
    // Shows the normal pointer while the options are open, then puts the hourglass back for the
    // connect that follows.
    setMousePointer(MousePointer::Normal);
    view_.showConnectionOptions();
    setMousePointer(MousePointer::Hourglass);
}

void Connection::endProgram(const QString& reason) {
    // Turns auto-connect off and drops the link before ending at once; unlike ending(), nothing
    // goes into told_.
    svc_.saveSetting(Setting::AutoConnect, false);
    Disconnect(link_);
    svc_.endProgram(kExitConnectFailed, reason);
}

Connection::Pass Connection::ending(const QString& reason) {
    // Queues no auto-connect, disconnect and program end after any message already in told_;
    // nothing is carried out here.
    told_.then(FollowUp::NoAutoConnect).then(FollowUp::Disconnect).endProgram(kExitConnectFailed, reason);
    return Pass::Ended;
}

// After the message, the user may change the host address before the program ends.
Connection::Pass Connection::commonTail(const Failure& failure, const QString& reason) {
    told_.message(failure)
        .then(FollowUp::NoAutoConnect)
        .then(FollowUp::PointerNormal)
        .then(FollowUp::OfferUrlChange)
        .then(FollowUp::Disconnect)
        .then(FollowUp::Pump)
        .endProgram(kExitConnectFailed, reason);
    return Pass::Ended;
}

Connection::Pass Connection::offerServerStart(const QString& variant) {
    const int answer = svc_.ask(Question{
        QStringLiteral("Please note:  The Spoolwright server program on the iSeries may not be active. ") +
            QStringLiteral("Would you like to attempt to start the server from this program?  ") +
            QStringLiteral("(FTP must be active on the iSeries and you'll be asked for your password.)") + variant,
        MsgButtons::YesNo, MsgIcon::None, BoxTitle(), 1, kAskAgainNo});
    // Yes closes an open socket and tries to start the host server. If that succeeds, a new pass
    // begins; otherwise its failure, if any, is queued before the ending. No queues the command to
    // start the server by hand and ends.
    if (answer == vbYes) {
        if (HostSocket* s = link_.socketIfOpen()) s->close();
        if (const Outcome started = StartHostServerViaFtp(svc_, state_, view_); !started) {
            if (started.failure) told_.message(*started.failure);
            return ending(QStringLiteral("The host server could not be started"));
        }
        return Pass::StartOver;
    }
    told_
        .message(
            Failure{QStringLiteral("Please key 'SPWLB/STRSPWRT' from an iSeries command line to start the server."),
                    MsgIcon::None, BoxTitle()})
        .then(FollowUp::PointerNormal);
    return ending(QStringLiteral("The host server is not active"));
}

Connection::Pass Connection::badHostName(int socketState) {
    // Queues disconnect, controls back and normal pointer but no program end, so the caller gets a
    // told outcome while the program goes on.
    told_
        .message(Failure{QStringLiteral("Invalid socket state (%1).  The specified host name '%2' may not be valid.")
                             .arg(socketState)
                             .arg(state_.gHostAddress),
                         MsgIcon::Critical, BoxTitle()})
        .then(FollowUp::Disconnect)
        .then(FollowUp::ControlsBack)
        .then(FollowUp::PointerNormal);
    return Pass::BadHostName;
}

Connection::Pass Connection::refusedSignOn() {
    // Drops the link, clears the saved password and forgets the credentials, so the next pass
    // signs on again.
    Disconnect(link_);
    svc_.saveNotKept(Setting::Password);
    state_.forgetCredentials();
    setMousePointer(MousePointer::Normal);
    // With nobody to answer, the run ends with the sign-on exit code. The message says whether the
    // saved password was cleared, using settingsSaveProblem().
    if (svc_.nobodyAnswers()) {
        // Nobody can type another password: say what happened to the saved one.
        const QString notCleared = svc_.settingsSaveProblem();
        told_.message(
            Failure{QStringLiteral("The host refused the sign-on of user ") + svc_.getSetting(Setting::User).trimmed() +
                        QStringLiteral(" (User ID validation failed).  ") +
                        (notCleared.isEmpty()
                             ? QStringLiteral("The saved password has been cleared: sign on once in the program's "
                                              "window with \"Save password\" ticked.")
                             : QStringLiteral("The saved password could not be cleared (%1): the next run signs on "
                                              "with it again.")
                                   .arg(notCleared)) +
                        QStringLiteral("  Note that unsuccessful signon attempts are counted - too many and you can "
                                       "disable your user profile."),
                    MsgIcon::Critical, BoxTitle()});
        told_.then(FollowUp::NoAutoConnect).endProgram(kExitSignOnCancelled, QStringLiteral("Sign-on refused"));
        return Pass::Ended;
    }
    const int answer =
        svc_.ask(Question{QStringLiteral("User ID validation failed. Note that unsuccessful signon attempts are "
                                         "counted - too many and you can disable your user profile."),
                          MsgButtons::OKCancel, MsgIcon::None, BoxTitle(), 1, kAskAgainNo});
    svc_.saveNotKept(Setting::Password);
    svc_.saveSetting(Setting::AutoConnect, false);
    // Cancel ends the program. OK clears the held error and starts a new pass, which asks for
    // credentials again because they were forgotten above.
    if (answer == vbCancel) svc_.endProgram(kExitConnectFailed, QStringLiteral("Sign-on refused"));
    err_.clear();
    return Pass::StartOver;
}

Connection::Pass Connection::pass() {
    // Phase 1: the listener.
    setMousePointer(MousePointer::Hourglass);
    view_.connecting();
    status(QStringLiteral("Getting iSeries TCP/IP URL."));

    state_.gHostAddress = svc_.getSetting(Setting::URL);
    // Keeps asking until an address is stored. Any answer but Yes ends the program.
    while (!IsStored(state_.gHostAddress)) {
        const int answer = svc_.ask(
            Question{QStringLiteral("Please note:  No iSeries TCP/IP host name or IP address has been specified.  "
                                    "Would you like to enter a host name or IP address now?"),
                     MsgButtons::YesNo, MsgIcon::Information, BoxTitle(), 1, kAskAgainNo});
        if (answer != vbYes) endProgram(QStringLiteral("No host address"));
        showOptions();
        state_.gHostAddress = svc_.getSetting(Setting::URL);
    }
    // The wait time is read again on every pass, so options changed in an earlier pass take
    // effect.
    state_.gWaitTime = waitTimeSetting(svc_);
    err_.clear();

    status(QStringLiteral("Attaching to iSeries server program at ") + state_.gHostAddress + QLatin1Char('.'));
    view_.workingControlsEnabled(false);

    HostSocket* s = freshSocket(kListenerPort);
    connectSocket(s);
    waitToSettle(s, 5000);
    // Only an exception thrown during the connect is caught here; a socket that merely failed to
    // reach Connected is judged below.
    if (err_.holds()) {
        return commonTail(
            Failure{
                QStringLiteral("Could not attach to the server program on the iSeries IP address ") +
                    state_.gHostAddress + QStringLiteral(". ") +
                    QStringLiteral("Possible cause: Spoolwright server is not started - key command STRSPWRT at an ") +
                    QStringLiteral("iSeries command entry screen (you must have sufficient authority,) ") +
                    QStringLiteral("TCP/IP support has not been started on the iSeries - key commands STRTCP and "
                                   "STRSPWRT, ") +
                    QStringLiteral("an invalid IP address has been specified - specify a valid IP address.  Socket "
                                   "state is ") +
                    QString::number(state(s)) + QStringLiteral(".  Error number is ") + err_.text(),
                MsgIcon::Critical, BoxTitle()},
            QStringLiteral("Could not attach to the host server"));
    }
    int st = state(s);
    // Not connecting or connected after 5 seconds: waits up to 15 more. A socket still resolving,
    // or whose name lookup failed, means a bad host name; any other state offers to start the host
    // server.
    if (st != HostSocket::Connecting && st != HostSocket::Connected) {
        waitToSettle(s, 15000);
        st = state(s);
        if (st == HostSocket::ResolvingHost) return badHostName(st);
        if (st != HostSocket::Connecting && st != HostSocket::Connected)
            return offerServerStart(QStringLiteral("  (%1.) ").arg(socketTrouble(s, st)));
    }

    status(QStringLiteral("Server contacted - requesting a unique socket connection. Please wait..."));
    // Sends the test message twice, waiting up to 8 seconds in between if the socket is not yet
    // connected. If it is still not connected after the second send, the host is taken to have
    // closed it.
    send(s, ListenerTestMessage());
    svc_.clock->pumpOnce();
    if (state(s) != HostSocket::Connected) waitToSettle(s, 8000);
    send(s, ListenerTestMessage());
    svc_.clock->pumpOnce();
    st = state(s);
    if (st != HostSocket::Connected) {
        // Connected a moment ago: without an error of the socket's own, the host closed it.
        const QString said = s->lastErrorDescription().trimmed();
        return offerServerStart(
            QStringLiteral("   -%1. ")
                .arg(said.isEmpty() ? QStringLiteral("The remote host closed the connection") : said));
    }

    // A sign-on that did not come to an end leaves the credentials as they were.
    if (!state_.holdsCredentials()) {
        // A sign-on that comes back with an empty telling starts a new pass; one with a telling
        // ends with it.
        if (const SignOnResult signedOn = SignOn(svc_, state_, link_, view_); !signedOn.outcome) {
            if (signedOn.telling.empty()) return Pass::StartOver;
            told_.append(signedOn.telling);
            return Pass::Ended;
        }
    }

    if (const Outcome work = ApplyWorkDirectoryRule(svc_, state_); !work) {
        told_.message(*work.failure).then(FollowUp::NamingOptions);
        return ending(QStringLiteral("No work directory"));
    }

    // Clears received bytes before sending, so the count below measures the sign-on reply alone.
    link_.clearReceived();
    send(s, SignOnMessage(state_.gUserId(), state_.gPassword()));
    svc_.clock->pumpOnce();
    // Waits until a full reply has arrived, the socket leaves Connected or an unattended run is
    // told to stop, for at most signOnReplyTimeoutMs.
    svc_.clock->waitUntil(
        [&] {
            return link_.receivedBytes() >= HostWire::kReplyLength || s->state() != HostSocket::Connected || stopped();
        },
        state_.signOnReplyTimeoutMs);
    // An unattended run told to stop: no failed connection to report or remember.
    if (link_.receivedBytes() < HostWire::kReplyLength && stopped()) {
        Disconnect(link_);
        svc_.endProgram(kExitConnectFailed, QStringLiteral("Stopped before the sign-on reply"));
    }
    // A partial reply counts as no reply.
    if (link_.receivedBytes() < HostWire::kReplyLength) {
        if (!err_.holds() && s->state() != HostSocket::Connected)
            err_.take(kClosedByHost, QStringLiteral("The connection was closed by the host"));
        return commonTail(
            Failure{
                QStringLiteral("Could not attach to the server program on the iSeries.  ") +
                    QStringLiteral(
                        "Possible causes: (1)Spoolwright server is not started - key command STRSPWRT at an ") +
                    QStringLiteral(
                        "iSeries command entry screen. (2)The server is in an invalid state.  End the server "
                        "(SPWLB/ENDSPWRT) and restart (SPWLB/STRSPWRT).  ") +
                    QStringLiteral("(3)TCP/IP support has not been started on the iSeries - key commands STRTCP and "
                                   "STRSPWRT, ") +
                    QStringLiteral("an invalid IP address has been specified - specify a valid IP address. ") +
                    // A host that keeps the connection and says nothing has no error number to give.
                    (err_.holds()
                         ? err_.text()
                         : QStringLiteral("No reply came within %1 seconds.").arg(state_.signOnReplyTimeoutMs / 1000)),
                MsgIcon::Critical, BoxTitle()},
            QStringLiteral("No sign-on reply"));
    }

    status(QStringLiteral("Getting response..."));
    const SignOnReply reply(s->getData(HostWire::kReplyLength));
    if (reply.refused()) return refusedSignOn();

    const std::string portText = reply.portText();
    // Only the first five characters are read, then trimmed, and each must be an ASCII digit;
    // otherwise the port is 0 and falls outside the range. For example "17900" gives 17900 and is
    // accepted, "1790 " gives 1790 and is refused, and "17a00" gives 0.
    const QString portDigits = QString::fromLatin1(portText.data(), 5).trimmed();
    bool isNumber = !portDigits.isEmpty();
    // QChar::isDigit also accepts digits of other scripts, which the 0x80 test keeps out.
    for (QChar c : portDigits) isNumber = isNumber && c.isDigit() && c.unicode() < 0x80;
    const qint32 port = isNumber ? portDigits.toInt() : 0;
    if (port < kFirstJobPort || port > kLastJobPort) {
        return ending(Failure{QStringLiteral("Invalid socket number returned: ") + Codec::toUnicode(portText) +
                                  QStringLiteral(".  Error number: ") + err_.text(),
                              MsgIcon::None, BoxTitle()},
                      QStringLiteral("Bad job port"));
    }
    // Recorded before the version check, so a version mismatch still leaves the job port set.
    state_.jobStarted(port);
    // Only the version letter 'E' is accepted.
    if (reply.versionLetter() != 'E') {
        return ending(
            Failure{QStringLiteral("Please note: There is a version mismatch between this program and the ") +
                        QStringLiteral("iSeries server program.  Install the matching version of the iSeries portion "
                                       "of the Spoolwright."),
                    MsgIcon::None, BoxTitle()},
            QStringLiteral("Version mismatch"));
    }

    status(QStringLiteral("Sending acknowledgement..."));
    send(s, SignOnAck());
    svc_.clock->pumpOnce();
    // The password is saved only when "save password" is ticked, and only after the
    // acknowledgement has been sent. The listener link is dropped before the job port is tried.
    if (view_.savePasswordChecked()) svc_.saveSetting(Setting::Password, Codec::toUnicode(state_.gPassword()));
    Disconnect(link_);

    return jobPort();
}

Connection::Pass Connection::jobPort() {
    view_.connecting();
    freshSocket(state_.gJobPort());
    status(QStringLiteral("Waiting for iSeries to start submitted job SW%1. (Waiting %2 seconds.)")
               .arg(state_.gJobPort())
               .arg(state_.gWaitTime));
    HostSocket* s = waitForHostJob();

    attempts_ = 1;
    for (;;) {
        status(QStringLiteral("Attempting to connect to port %1...").arg(state_.gJobPort()));
        err_.clear();
        // The first attempt is the connection that ended the wait, if one did;
        // every other attempt is a new connect on a fresh socket.
        if (attempts_ > 1 || s->state() != HostSocket::Connected) {
            s = freshSocket(state_.gJobPort());
            connectSocket(s);
            svc_.clock->pumpOnce();
            waitToSettle(s, kConnectSettleMs);
            // A socket that ends in Error without throwing gives its own error, so the retry
            // checks below see it.
            if (!err_.holds() && s->state() == HostSocket::Error)
                err_.take(s->lastErrorNumber(), s->lastErrorDescription());
        }

        // Connect failures are retried until the twentieth attempt, each after half the wait time.
        // For example, a wait time of 30 gives 15 seconds between attempts.
        if (err_.holds() && attempts_ < 20) {
            waitSeconds(halfRoundedToEven(state_.gWaitTime));
            ++attempts_;
            continue;
        }
        if (err_.holds() && restarts_ < 3) {
            ++restarts_;
            return Pass::StartOver;
        }

        // The pause gave the host time to take the connection; it ends as
        // soon as the connection stands.
        svc_.clock->waitUntil([s] { return s->state() == HostSocket::Connected; }, kBeforeTestMessageMs);
        status(QStringLiteral("Sending test message..."));
        err_.clear();
        send(s, JobTestMessage());
        svc_.clock->pumpOnce();
        if (!err_.holds()) break;
        // A failed test message is retried every 2 seconds until attempts_ reaches 50. After that
        // comes one restart while restarts_ is below 2, and otherwise the ending.
        if (attempts_ < 50) {
            ++attempts_;
            waitSeconds(2);
            continue;
        }
        if (restarts_ < 2) {
            ++restarts_;
            return Pass::StartOver;
        }
        return ending(
            Failure{QStringLiteral("Test transmission failed.") + err_.text(), MsgIcon::None, QStringLiteral("TLV")},
            QStringLiteral("Test transmission failed"));
    }
    connected();
    return Pass::Connected;
}

// The wait for the host to start the submitted job: a connect to the job port
// every quarter second until one stands, within "Wait time". The host's job
// serves the first client that reaches it, so the connect that succeeds is
// kept as the link; otherwise a fresh socket is left for the attempts.
HostSocket* Connection::waitForHostJob() {
    // For example, a wait time of 30 gives a limit of 30000 ms. Each probe may settle for all the
    // time still left, then sleeps to the next quarter-second tick, never past the limit.
    const qint64 limitMs = static_cast<qint64>(state_.gWaitTime) * 1000;
    const qint64 end = svc_.clock->nowMs() + limitMs;
    for (qint64 now = svc_.clock->nowMs(); now < end; now = svc_.clock->nowMs()) {
        HostSocket* s = freshSocket(state_.gJobPort());
        s->clearError();
        try {
            s->connectToHost();
        } catch (const SocketError&) {
            // A failed probe is only "not yet".
        }
        waitToSettle(s, end - now);
        if (s->state() == HostSocket::Connected) return s;
        const qint64 next = qMin(now + kHostJobPollMs, end);
        svc_.clock->waitMs(next - svc_.clock->nowMs());
    }
    // Once the time is up, an unconnected fresh socket is returned for jobPort's own connect
    // attempts.
    return freshSocket(state_.gJobPort());
}

void Connection::connected() {
    // Puts the window into its connected state: job shown in the title text, working controls on,
    // focus on opening, normal pointer.
    status(QStringLiteral("Please specify a user, an outq or both.  "));
    view_.connected(QStringLiteral("Connected to %1, Job:SWR%2").arg(state_.gHostAddress).arg(state_.gJobPort()));
    view_.workingControlsEnabled(true);
    view_.focusOpen();
    setMousePointer(MousePointer::Normal);
}
}  // namespace

// Runs passes until one connects or ends. The result holds the outcome and, when one was told, the
// telling with its follow-ups.
ConnectResult ConnectToHost(HostLink& link, Services& services, ConnectionState& state, ConnectView& view) {
    return Connection(link, services, state, view).run();
}

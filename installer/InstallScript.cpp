/*
 * Builds the FTP script that installs the server library on the host, checks the user's entries
 * before the script is built, and turns the run's per-command outcomes into an install verdict.
 * lines() gives a fixed fourteen-line sequence and build() encodes it; the values go in with no
 * escaping beyond quoting a path that has blanks, so the refusal functions are meant to run first.
 * judge() maps each sent line back to a step through the prefix table kSteps, so those prefixes
 * must keep matching what lines() produces. completionMessage() turns judge()'s Outcome into the
 * closing text, and maskPassword() keeps the password out of any reply shown.
 */
#include "InstallScript.h"

#include <QRegularExpression>

#include "platform/Codec.h"

namespace hostprep::InstallScript {
namespace {
// Unicode line and paragraph separators are not in the Other_Control category, so they are added
// here to be refused along with the real control characters.
bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool hasControl(const QString& text) {
    for (const QChar c : text)
        if (isControl(c)) return true;
    return false;
}

// Puts a user's entry or a host reply on one line for a message: each LF becomes a blank and the
// ends are trimmed.
QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed(); }

// The steps of the script whose outcome decides the install; the others
// (removing an old save file, ending a server that may not run) may fail.
enum class Step { Connect, SignOn, Ignored, Transfer, Restore, Profile, MessageQueue, ServerStart };

// One row of the prefix table: a script line starting with linePrefix belongs to step, and
// alreadyThere, when set, is a message id whose presence in a refusal counts as success.
struct StepInfo {
    const char* linePrefix;
    Step step;
    const char* alreadyThere;  // the host message that is no failure on a re-install
};

// stepOf checks these in order and the first match wins; "binary" and "put " share the transfer
// step, and a line matching none, such as the user ID or password, falls to the sign-on.
const StepInfo kSteps[] = {
    {"open ", Step::Connect, nullptr},
    {"quote rcmd DLTF ", Step::Ignored, nullptr},
    {"quote rcmd CRTSAVF ", Step::Ignored, nullptr},
    {"quote rcmd SPWLB/ENDSPWRT", Step::Ignored, nullptr},
    {"binary", Step::Transfer, nullptr},
    {"put ", Step::Transfer, nullptr},
    {"quote rcmd RSTLIB ", Step::Restore, nullptr},
    {"quote rcmd CRTUSRPRF ", Step::Profile, "CPF2214"},
    {"quote rcmd CRTMSGQ ", Step::MessageQueue, "CPF2112"},
    {"quote rcmd SPWLB/STRSPWRT", Step::ServerStart, nullptr},
};

// The script line's step; the user and password lines are the sign-on.
const StepInfo& stepOf(const QString& scriptLine) {
    // Returned by reference, so it must outlive the call; its empty prefix is never tested against
    // a line.
    static const StepInfo signOn{"", Step::SignOn, nullptr};
    for (const StepInfo& s : kSteps)
        if (scriptLine.startsWith(QLatin1String(s.linePrefix))) return s;
    return signOn;
}

// Ignored steps have no name and give an empty string; judge never asks for one, since it lets
// every Ignored refusal pass and kRequired holds none.
QString stepName(Step step) {
    switch (step) {
        case Step::Connect: return QStringLiteral("connecting to the FTP server");
        case Step::SignOn: return QStringLiteral("signing on");
        case Step::Transfer: return QStringLiteral("sending the save file %1").arg(QLatin1String(kSaveFileName));
        case Step::Restore: return QStringLiteral("restoring library SPWLB");
        case Step::Profile: return QStringLiteral("creating user profile SPWRTER");
        case Step::MessageQueue: return QStringLiteral("creating message queue QUSRSYS/SPWRTER");
        case Step::ServerStart: return QStringLiteral("starting the server program (SPWLB/STRSPWRT)");
        case Step::Ignored: break;
    }
    return {};
}

// The steps a successful run must have marked done, in script order; this order sets the order of
// Outcome::doneSteps and decides which missing step is reported first.
const Step kRequired[] = {Step::Connect, Step::SignOn,       Step::Transfer,   Step::Restore,
                          Step::Profile, Step::MessageQueue, Step::ServerStart};
}  // namespace

// Looks the line up again by prefix: true for any refusal of an Ignored step, and for a profile or
// message-queue refusal whose reply contains that step's message id.
bool goesOnAfterRefusal(const FtpCommandOutcome& refused) {
    const StepInfo& info = stepOf(refused.scriptLine);
    return info.step == Step::Ignored ||
           (info.alreadyThere && refused.reply.contains(QLatin1String(info.alreadyThere)));
}

QString openArguments(const QString& host) {
    // Example: "myhost:2121" gives "myhost 2121", while "myhost", "a:b:21" (a second colon) and
    // "myhost:123456" (six digits) do not match and are returned unchanged.
    static const QRegularExpression withPort(QStringLiteral("^([^:]+):([0-9]{1,5})$"));
    const auto m = withPort.match(host);
    if (m.hasMatch()) return m.captured(1) + QLatin1Char(' ') + m.captured(2);
    return host;
}

QStringList lines(const QString& host, const QString& userId, const QString& password, const QString& saveFilePath) {
    // A path with a blank is wrapped in double quotes so put takes it as one word; savePathRefusal
    // refuses a path that itself holds a quote, which would end this quoting early.
    const QString path =
        saveFilePath.contains(QLatin1Char(' ')) ? QLatin1Char('"') + saveFilePath + QLatin1Char('"') : saveFilePath;
    // judge maps each of these lines back through kSteps, so a command whose prefix changes here
    // must change in that table too.
    return {
        QStringLiteral("open ") + openArguments(host),
        userId.trimmed().toUpper(),
        password.trimmed().toUpper(),
        QStringLiteral("quote rcmd DLTF FILE(QGPL/SPWSV)"),
        QStringLiteral("quote rcmd CRTSAVF FILE(QGPL/SPWSV)"),
        QStringLiteral("quote rcmd SPWLB/ENDSPWRT"),
        QStringLiteral("binary"),
        QStringLiteral("put ") + path + QStringLiteral(" /QSYS.LIB/QGPL.LIB/SPWSV.SAVF"),
        QStringLiteral("quote rcmd RSTLIB SAVLIB(SPWLB) DEV(*SAVF) SAVF(QGPL/SPWSV) MBROPT(*ALL)"),
        QStringLiteral("quote rcmd CRTUSRPRF USRPRF(SPWRTER) PASSWORD(*NONE) USRCLS(*SECOFR)"),
        QStringLiteral("quote rcmd CRTMSGQ MSGQ(QUSRSYS/SPWRTER)"),
        QStringLiteral("quote rcmd SPWLB/STRSPWRT"),
        QStringLiteral("quit"),
        QStringLiteral("bye"),
    };
}

std::string build(const QString& host, const QString& userId, const QString& password, const QString& saveFilePath) {
    std::string script;
    // Every line, the last included, ends in CR LF.
    for (const QString& l : lines(host, userId, password, saveFilePath)) script += Codec::fromUnicode(l) + "\r\n";
    return script;
}

QString hostRefusal(const QString& host) {
    // The entry is echoed through oneLine, so a line end in it does not split the message.
    if (host.isEmpty() || hasControl(host) || host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('\t')))
        return QStringLiteral(
                   "The iSeries address '%1' is not valid: an IP address or host name is one word, without "
                   "blanks or control characters.")
            .arg(oneLine(host));
    return {};
}

QString userIdRefusal(const QString& userId) {
    // A host profile name: 1 to 10 characters, not starting with a digit.
    static const QRegularExpression profile(QStringLiteral("^[A-Z$#@_][A-Z0-9$#@_]{0,9}$"));
    // The pattern takes capitals only, so the ID must be upper-cased first, as frmLogin does.
    // Example: "1ABC" fails on its first character, and an eleven-character name fails on length.
    if (!profile.match(userId).hasMatch())
        return QStringLiteral(
                   "The user ID '%1' is not a valid iSeries user profile name.  Please use 1 to 10 of the "
                   "characters A-Z, 0-9, $, #, @ and _, not starting with a digit.")
            .arg(oneLine(userId));
    return {};
}

QString passwordRefusal(const QString& password) {
    // Only control characters are refused: an empty password passes, and outer blanks are left for
    // lines() to trim.
    if (hasControl(password))
        return QStringLiteral(
            "The password contains a control character or a line end and cannot be sent to the "
            "iSeries FTP server.");
    return {};
}

QString savePathRefusal(const QString& path) {
    // A quote is refused because lines() puts its own quotes around a path with blanks.
    if (hasControl(path) || path.contains(QLatin1Char('"')))
        return QStringLiteral("The path of the install file cannot be used in an FTP command: %1").arg(oneLine(path));
    return {};
}

QString inputRefusal(const QString& host, const QString& userId, const QString& password) {
    // All three checks run, then the first non-empty result in host, user, password order is
    // returned; the save-file path is left to savePathRefusal.
    for (const QString& r : {hostRefusal(host), userIdRefusal(userId), passwordRefusal(password)})
        if (!r.isEmpty()) return r;
    return {};
}

QString maskPassword(const QString& text, const QString& password) {
    // An empty pattern would match at every position, so the text is returned unchanged.
    if (password.isEmpty()) return text;
    const QString word = QStringLiteral("[A-Za-z0-9$#@_]");
    // The escaped password must not touch a name character on either side, case ignored. Example
    // with ABC: "user abc refused" becomes "user **** refused", while "XABC1" stays as it is,
    // since ABC sits inside a longer word.
    const QRegularExpression re(QStringLiteral("(?<!%1)%2(?!%1)").arg(word, QRegularExpression::escape(password)),
                                QRegularExpression::CaseInsensitiveOption);
    return QString(text).replace(re, QStringLiteral("****"));
}

Outcome judge(const FtpRunResult& run, const QString& password) {
    Outcome out;
    out.status = run.status;
    // Indexed by Step's value; the eight entries cover every enumerator.
    bool done[8] = {};
    // Builds the failure Outcome that judge returns at once; the done steps are listed in
    // kRequired order, whatever order the replies came in.
    auto failAt = [&](Step step, const QString& reply) {
        out.succeeded = false;
        // A step of several lines (the user ID, then the password) that
        // failed on a later line is failed, not done.
        for (const Step s : kRequired)
            if (done[static_cast<int>(s)] && s != step) out.doneSteps << stepName(s);
        out.failedStep = stepName(step);
        out.reply = maskPassword(oneLine(reply), password);
        // A full stop is added so the reply reads as a sentence inside completionMessage.
        if (!out.reply.isEmpty() && !out.reply.endsWith(QLatin1Char('.'))) out.reply += QLatin1Char('.');
        return out;
    };
    for (const FtpCommandOutcome& c : run.commands) {
        const StepInfo& info = stepOf(c.scriptLine);
        // A refusal carrying the step's already-there message id counts as done, just like an
        // accepted command.
        const bool alreadyThere = info.alreadyThere && c.reply.contains(QLatin1String(info.alreadyThere));
        if (c.accepted || alreadyThere) {
            // The save file is sent only once "put" has worked.
            if (!c.scriptLine.startsWith(QLatin1String("binary"))) done[static_cast<int>(info.step)] = true;
            continue;
        }
        if (goesOnAfterRefusal(c)) continue;
        // No reply: our own reason, kept by the run for its first failure.
        const bool ours = c.replyCode == 0;
        // A command with a reply code carries the host's own reply text; one without gets the
        // run's description only when it is the run's failed line.
        return failAt(info.step, ours ? (run.failedLine == c.scriptLine ? run.description : QStringLiteral("No reply."))
                                      : c.reply);
    }
    // A run that stopped on a line it never sent (a local file it could not read).
    if (!run.ok() && run.status != FtpRunStatus::CommandRefused && stepOf(run.failedLine).step != Step::Ignored)
        return failAt(stepOf(run.failedLine).step, run.description);
    // The first required step never marked done is reported as failed, with the run's description
    // when it has one.
    for (const Step step : kRequired) {
        if (done[static_cast<int>(step)]) continue;
        // The run stopped before this step.
        return failAt(
            step, run.description.isEmpty() ? QStringLiteral("The script ended before this step.") : run.description);
    }
    // Reached only when every required step was marked done, so doneSteps lists all seven.
    out.succeeded = true;
    for (const Step s : kRequired) out.doneSteps << stepName(s);
    return out;
}

QString completionMessage(const Outcome& outcome, const QString& host) {
    if (outcome.succeeded)
        return QStringLiteral(
                   "iSeries install is complete on %1: library 'SPWLB' was restored, user profile 'SPWRTER' "
                   "and message queue 'SPWRTER' are there, and the Spoolwright server program was started.  "
                   "(Other commands are 'SPWLB/ENDSPWRT' to end the Spoolwright server program and "
                   "'SPWLB/CHKSPWRT' to see if the server program is active.)")
            .arg(host);
    // Example: a refused restore reads "The iSeries install on <host> did not succeed: restoring
    // library SPWLB failed.  The reply was: ..." followed by the steps done before it.
    QString text = QStringLiteral("The iSeries install on %1 did not succeed: %2 failed.  The reply was: %3")
                       .arg(host, outcome.failedStep, outcome.reply);
    text += outcome.doneSteps.isEmpty()
                ? QStringLiteral("  Nothing was done before it.")
                : QStringLiteral("  Done before it: %1.").arg(outcome.doneSteps.join(QStringLiteral(", ")));
    text += QStringLiteral("  Nothing after it was run on the iSeries.");
    // The installer ends after this message: it asks for nothing that
    // cannot be done from here.
    if (outcome.status == FtpRunStatus::ConnectionFailed)
        text += QStringLiteral(
            "  Please make sure that the FTP server is active on the iSeries (command "
            "STRTCPSVR SERVER(*FTP)) before the next install.");
    else if (outcome.status == FtpRunStatus::LogonRefused)
        text += QStringLiteral(
            "  Please check the user ID and password (the password is sent in capitals) before the next "
            "install.");
    return text;
}

}  // namespace hostprep::InstallScript

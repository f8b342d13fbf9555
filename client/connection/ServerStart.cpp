/*
 * Starts the host server by logging on to the host's FTP server with a sign-on typed for this
 * start, sending the start command, then waiting for the server to come up. StartHostServerViaFtp
 * asks the view for the user ID and password, checks them with ServerStart::refusal, builds the
 * script with ServerStart::ftpScript and hands it to the services' FTP runner. Each failure
 * becomes a failed Outcome carrying a critical message. The pointer is an hourglass during the
 * work and is set back to normal before the dialog and before each failed return.
 */
#include "ServerStart.h"

#include "Connect.h"
#include "ConnectView.h"
#include "ConnectionState.h"
#include "Services.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"

namespace {
// This wait is counted from the moment the FTP run started, not from its end, so time spent in FTP
// shortens the wait that follows.
constexpr qint64 kInitialWaitMs = 22000;
constexpr qint64 kRemovalWaitMs = 3000;

// Line and paragraph separators are not in the control category but would still split a script
// line, so they are checked by name.
bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// A reply of several lines becomes one line, so it fits into the sentence of the message.
QString oneLine(const QString& text) { return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// What the user reads when the host did not take the start command.
QString failureText(const FtpRunResult& r, const QString& host, const QString& user) {
    // An empty server reply falls back to the runner's own description.
    const QString reply = r.serverReply.isEmpty() ? r.description : oneLine(r.serverReply);
    switch (r.status) {
        case FtpRunStatus::LogonRefused:
            return QStringLiteral(
                       "The FTP server on %1 refused the logon of user %2.  The server program was not "
                       "started.  The server replied: %3")
                .arg(host, user, reply);
        case FtpRunStatus::ConnectionFailed:
            return QStringLiteral(
                       "Could not reach the FTP server on %1 (FTP must be active on the iSeries).  "
                       "The server program was not started.  %2")
                .arg(host, r.description);
        case FtpRunStatus::CommandRefused:
            return QStringLiteral("The iSeries did not start the server program (%1).  The server replied: %2")
                .arg(r.failedLine, reply);
        default: return QStringLiteral("The server program was not started: %1").arg(r.description);
    }
}
}  // namespace

std::string ServerStart::ftpScript(const QString& host, const QString& userId, const QString& password) {
    // The user ID and password lines are trimmed and put in capitals, and they always follow the
    // open line in this fixed order.
    const QString lines[] = {
        QStringLiteral("open ") + host, userId.trimmed().toUpper(),
        password.trimmed().toUpper(),   QStringLiteral("quote rcmd SPWLB/STRSPWRT"),
        QStringLiteral("quit"),         QStringLiteral("bye"),
    };
    std::string script;
    for (const QString& l : lines) script += Codec::fromUnicode(l) + "\r\n";
    return script;
}

QString ServerStart::refusal(const QString& host, const QString& userId, const QString& password) {
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("host address"), host},
        {QStringLiteral("user ID"), userId},
        {QStringLiteral("password"), password},
    };
    // The fields are checked in this order, and only the first one holding a control character is
    // named.
    for (const auto& [what, text] : fields)
        if (hasControlCharacter(text))
            return QStringLiteral(
                       "The %1 contains a control character and cannot be sent to the iSeries FTP server.  "
                       "The server program was not started.")
                .arg(what);
    // The host is checked only after the control-character test, so a host with both problems gets
    // the control-character message.
    if (host.trimmed().isEmpty() || host.trimmed().contains(QLatin1Char(' ')))
        return QStringLiteral("The host address '%1' is not valid for FTP.  The server program was not started.")
            .arg(host);
    return {};
}

Outcome StartHostServerViaFtp(Services& services, const ConnectionState& state, ConnectView& view) {
    setMousePointer(MousePointer::Hourglass);
    view.status(QStringLiteral("Attempting to start server program..."));
    services.clock->pumpOnce();

    QString userId = services.getKept(Setting::User);
    // With no kept user, ten spaces stand in, and the dialog is offered them trimmed, that is,
    // empty.
    if (!IsKept(userId)) userId = QString(10, QLatin1Char(' '));

    // The pointer is normal while the user types and turns back to an hourglass afterwards.
    setMousePointer(MousePointer::Normal);
    const std::optional<SignOnAnswer> typed = view.askServerStartSignOn(userId.trimmed());
    setMousePointer(MousePointer::Hourglass);
    // The dialog's Cancel has closed the link already.
    if (!typed) services.endProgram(kExitSignOnCancelled, QStringLiteral("Server start cancelled"));
    // endProgram throws, so typed always holds a value here.
    userId = typed->userId;
    const QString password = typed->password;

    const QString host = state.gHostAddress;
    const QString refused = ServerStart::refusal(host, userId, password);
    if (!refused.isEmpty()) {
        setMousePointer(MousePointer::Normal);
        return Outcome::Failed(Failure{refused, MsgIcon::Critical, BoxTitle()});
    }

    view.status(QStringLiteral("Attempting to run the FTP script..."));
    services.clock->pumpOnce();

    // The script goes to the runner in memory: the password never reaches the disk.
    const qint64 started = services.clock->nowMs();
    const FtpRunResult result = services.ftp->run(ServerStart::ftpScript(host, userId, password), *services.clock);
    if (!result.ok()) {
        setMousePointer(MousePointer::Normal);
        // The message names the user trimmed and in capitals, as the script sent it.
        return Outcome::Failed(
            Failure{failureText(result, host, userId.trimmed().toUpper()), MsgIcon::Critical, BoxTitle()});
    }

    view.status(QStringLiteral("Waiting for the main server program to initialize..."));
    services.clock->pumpOnce();
    services.clock->pumpOnce();
    // The server comes up about 22 seconds after the FTP client started, then
    // the removal step's 3 seconds; no script file exists to remove.
    const qint64 initialWait = started + kInitialWaitMs - services.clock->nowMs();
    if (initialWait > 0) services.clock->waitMs(initialWait);
    services.clock->waitMs(kRemovalWaitMs);
    return Outcome::Done();
}

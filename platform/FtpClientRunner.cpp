/*
 * Runs a script of command-line FTP client lines against one FtpClient and builds an FtpRunResult.
 * run makes a fresh Run, which splits the script into lines, rejects the whole script if any line
 * holds a control character, then steps through the lines in order, dispatching on the lowercased
 * first argument. An "open" line consumes the following lines as the answers to the user and
 * password prompts, so the line index is shared between stepping and prompting. Every command is
 * recorded with its reply; only the first failure fills the status and description, and a refused
 * command may let the run go on.
 */
#include "FtpClientRunner.h"

#include <QDir>
#include <QFileInfo>

#include "Codec.h"
#include "FtpClient.h"

namespace {
// Only space and tab count as blanks here.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Lowercases ASCII letters only, which is enough for matching verbs such as OPEN or Put.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The text after the first word, surrounding blanks removed.
std::string afterVerb(const std::string& line) {
    // Skips leading blanks, the verb and the blanks after it, then trims the end: "  quote  SITE X
    // " gives "SITE X". Quotes are not treated specially, unlike in splitArguments.
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t end = line.size();
    while (end > i && isBlank(line[end - 1])) --end;
    return line.substr(i, end - i);
}

// A reply of several lines becomes one line of the description.
QString flat(const QString& reply) { return QString(reply).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// One run: the client, the script's lines and the result being built.
class Run {
public:
    // The limits and passive mode are copied into the client before any use; the trace hook keeps
    // each line in the result's transcript and also forwards it to the runner's own hook when one
    // is set. The hook holds this Run's address, so the Run must stay in place while the client
    // can call it.
    Run(FtpClientRunner& opts, Clock& clock, const std::string& script)
        : opts_(opts), ftp_(clock), lines_(FtpClientRunner::splitLines(script)) {
        ftp_.passive = opts.passive;
        ftp_.connectLimitMs = opts.connectLimitMs;
        ftp_.replyLimitMs = opts.replyLimitMs;
        ftp_.transferStallLimitMs = opts.transferStallLimitMs;
        ftp_.trace = [this](const QString& l) {
            res_.transcript << l;
            if (opts_.trace) opts_.trace(l);
        };
    }

    FtpRunResult go() {
        // Checked before anything is sent.
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (FtpClientRunner::hasControlCharacter(lines_[i])) {
                fail(FtpRunStatus::ScriptError, QStringLiteral("line %1").arg(i + 1), {},
                     QStringLiteral("The line holds a control character."));
                return res_;
            }
        }
        while (next_ < lines_.size() && !stopped_) step(lines_[next_++]);
        // Reached at the end of the script, on a stop after a failure, and after quit or bye,
        // which already called quit.
        ftp_.quit();
        return res_;
    }

private:
    // Decides on stopping every time, but only the first failure fills the result; later failures
    // can still stop the run. The description is the flattened server reply when one came (code
    // not 0), otherwise ours, otherwise the client's own error: a lost connection on "open host"
    // reads "open host: " followed by ftp_.error().
    void fail(FtpRunStatus status, const QString& line, const FtpClient::Reply& reply, const QString& ours = {}) {
        if (status == FtpRunStatus::CommandRefused && goesOn()) {
            // Go on with the next line, as the command-line client did.
        } else {
            stopped_ = true;
        }
        if (res_.status != FtpRunStatus::Ok) return;
        res_.status = status;
        res_.failedLine = line;
        res_.serverReply = reply.code != 0 ? reply.text : QString();
        const QString why = reply.code != 0 ? flat(reply.text) : (ours.isEmpty() ? ftp_.error() : ours);
        res_.description = line + QStringLiteral(": ") + why;
    }

    // A refused command is the last one recorded.
    bool goesOn() const {
        // A goOnAfterRefusal callback, when set, decides from the refused command and overrides
        // continueAfterRefusal; with no command recorded it answers false.
        if (opts_.goOnAfterRefusal) return !res_.commands.empty() && opts_.goOnAfterRefusal(res_.commands.back());
        return opts_.continueAfterRefusal;
    }

    void record(const QString& line, const FtpClient::Reply& reply, bool accepted) {
        res_.commands.push_back({line, reply.code, reply.text, accepted});
    }

    // The outcome of one command: accepted, refused by the server, or lost.
    bool check(const QString& line, const FtpClient::Reply& reply, bool accepted,
               FtpRunStatus refused = FtpRunStatus::CommandRefused) {
        // Records first, so the failing command also shows in the command list. A reply code of 0
        // means no reply came, so it counts as a lost connection whatever status the caller gave
        // for refusals.
        record(line, reply, accepted);
        if (accepted) return true;
        if (reply.code == 0)
            fail(FtpRunStatus::ConnectionFailed, line, reply);
        else
            fail(refused, line, reply);
        return false;
    }

    // Fails a command that needs the server when no connection is open, without sending anything.
    bool needsConnection(const QString& line) {
        if (ftp_.isOpen()) return true;
        fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("Not connected."));
        return false;
    }

    static bool positive2xx(const FtpClient::Reply& r) { return r.code >= 200 && r.code < 300; }

    // The lines after "open" answer the prompts for user and password.
    bool nextPromptLine(std::string& out) {
        // Takes the next line raw, not split into arguments, so a password with blanks or quotes
        // is sent as written; when no line is left it returns false.
        if (next_ >= lines_.size()) return false;
        out = lines_[next_++];
        return true;
    }

    // 230 means logged in by USER alone, 331 asks for a password, and any other reply refuses the
    // logon. The password comes from the user line's third argument or else from the next script
    // line; PASS counts as accepted on 230 or 202. logon records the password line as ****.
    void logon(const std::string& user, const std::string* password) {
        const QString userLine = Codec::toUnicode(user);
        const FtpClient::Reply r = ftp_.command("USER " + user);
        if (r.code == 230) {
            record(userLine, r, true);
            return;
        }
        if (r.code != 331) {
            check(userLine, r, false, FtpRunStatus::LogonRefused);
            return;
        }
        record(userLine, r, true);
        std::string pw;
        if (password) {
            pw = *password;
        } else if (!nextPromptLine(pw)) {
            fail(FtpRunStatus::LogonRefused, QStringLiteral("****"), r,
                 QStringLiteral("The script gives no password."));
            return;
        }
        const FtpClient::Reply p = ftp_.command("PASS " + pw, QStringLiteral("PASS ****"));
        check(QStringLiteral("****"), p, p.code == 230 || p.code == 202, FtpRunStatus::LogonRefused);
    }

    void step(const std::string& raw) {
        const std::vector<std::string> args = FtpClientRunner::splitArguments(raw);
        // Blank lines, and lines of blanks only, are skipped without a record.
        if (args.empty()) return;
        const std::string verb = lower(args[0]);
        // "user name password" shows without its password.
        const QString line = verb == "user" && args.size() > 2
                                 ? Codec::toUnicode(args[0] + " " + args[1]) + QStringLiteral(" ****")
                                 : Codec::toUnicode(raw).trimmed();
        // A port in the third argument must be a whole number from 1 to 65535, so "open host 0"
        // and "open host 21x" are script errors; without one, the runner's default port is used.
        // The greeting must be 2xx before the next line is taken as the user name.
        if (verb == "open") {
            if (args.size() < 2) {
                fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("No host named."));
                return;
            }
            if (ftp_.isOpen()) {
                fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("Already connected; close first."));
                return;
            }
            int port = opts_.port;
            if (args.size() > 2) {
                bool ok = false;
                port = QString::fromStdString(args[2]).toInt(&ok);
                if (!ok || port < 1 || port > 65535) {
                    fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("Invalid port."));
                    return;
                }
            }
            const bool opened = ftp_.open(Codec::toUnicode(args[1]), static_cast<quint16>(port));
            // Without a connection the reply is empty (code 0), so fail describes it with the
            // client's error.
            const FtpClient::Reply greeting = opened ? ftp_.lastReply() : FtpClient::Reply{};
            record(line, greeting, opened && positive2xx(greeting));
            if (!opened || !positive2xx(greeting)) {
                fail(FtpRunStatus::ConnectionFailed, line, greeting);
                return;
            }
            std::string user;
            if (!nextPromptLine(user)) {
                fail(FtpRunStatus::LogonRefused, line, {}, QStringLiteral("The script gives no user."));
                return;
            }
            // With no password given here, logon reads it from the line after the user name.
            logon(user, nullptr);
        } else if (verb == "user") {
            if (!needsConnection(line)) return;
            if (args.size() < 2) {
                fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("No user named."));
                return;
            }
            logon(args[1], args.size() > 2 ? &args[2] : nullptr);
        } else if (verb == "quote" || verb == "literal") {
            if (!needsConnection(line)) return;
            // Sent from the raw line rather than the arguments, so quotes and inner blanks reach
            // the server unchanged.
            const std::string text = afterVerb(raw);
            if (text.empty()) {
                fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("Nothing to send."));
                return;
            }
            const FtpClient::Reply r = ftp_.command(text);
            check(line, r, r.positive());
        } else if (verb == "binary" || verb == "ascii") {
            if (!needsConnection(line)) return;
            const FtpClient::Reply r = ftp_.command(verb == "binary" ? "TYPE I" : "TYPE A");
            check(line, r, positive2xx(r));
        } else if (verb == "put" || verb == "send") {
            if (!needsConnection(line)) return;
            if (args.size() < 2) {
                fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("No local file named."));
                return;
            }
            QString local = Codec::toUnicode(args[1]);
            // A relative local name is resolved against localDir when that is set; the remote name
            // defaults to the local file name without its folders.
            if (QFileInfo(local).isRelative() && !opts_.localDir.isEmpty())
                local = QDir(opts_.localDir).filePath(local);
            if (!QFileInfo(local).isFile()) {
                fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("File %1 not found.").arg(local));
                return;
            }
            const std::string remote = args.size() > 2 ? args[2] : Codec::fromUnicode(QFileInfo(local).fileName());
            const FtpClient::Reply r = ftp_.store(local, remote);
            check(line, r, positive2xx(r));
        } else if (verb == "close" || verb == "disconnect") {
            // Closes the connection but goes on, so a later "open" can connect again; it fails
            // nothing even when no connection is open.
            ftp_.quit();
        } else if (verb == "quit" || verb == "bye") {
            ftp_.quit();
            stopped_ = true;
        } else {
            fail(FtpRunStatus::ScriptError, line, {}, QStringLiteral("Invalid command."));
        }
    }

    // The runner itself, read for options and hooks; run keeps it alive for the whole Run.
    FtpClientRunner& opts_;
    FtpClient ftp_;
    std::vector<std::string> lines_;
    // Index of the next script line, shared by go and nextPromptLine.
    size_t next_ = 0;
    bool stopped_ = false;
    FtpRunResult res_;
};
}  // namespace

// Each call builds a new Run, so no state from one script carries into the next.
FtpRunResult FtpClientRunner::run(const std::string& script, Clock& clock) {
    Run r(*this, clock, script);
    return r.go();
}

// Splits on LF and drops one CR before it, so "a\r\nb\n" gives "a" and "b": a final newline adds
// no empty line, but an empty line between two others is kept and later skipped by step. An empty
// script gives no lines.
std::vector<std::string> FtpClientRunner::splitLines(const std::string& script) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < script.size()) {
        size_t nl = script.find('\n', pos);
        if (nl == std::string::npos) nl = script.size();
        std::string line = script.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = nl + 1;
    }
    return lines;
}

// A quoted argument keeps its blanks and loses its quotes; an unclosed quote runs to the end of
// the line, and "" gives an empty argument. A quote inside a word stays part of it: put "my file"
// x gives put, my file and x.
std::vector<std::string> FtpClientRunner::splitArguments(const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') arg += line[i++];
            if (i < line.size()) ++i;
        } else {
            while (i < line.size() && !isBlank(line[i])) arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// Tab is allowed; other bytes below 0x20 and DEL are not. Bytes from 0x80 up pass, so UTF-8 text
// is kept.
bool FtpClientRunner::hasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

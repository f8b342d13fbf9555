/*
 * Serves one FTP control connection in the manner of the host's FTP server. Incoming bytes are
 * buffered, split at newlines and dispatched by verb; only USER, PASS, QUIT and NOOP are allowed
 * before logon. A STOR checks its target with the shared host state, receives the whole file
 * through a passive listener or an outgoing active connection, and stores it when the data socket
 * closes. Control lines that arrive during a transfer stay buffered and are served after the
 * completion reply.
 */
#include "FtpServerSession.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "FtpServer.h"
#include "platform/Codec.h"

FtpServerSession::FtpServerSession(FtpServer& server, QTcpSocket* control)
    : QObject(&server), server_(server), control_(control) {
    // Reparenting makes the socket die with the session. A disconnect then deletes the session
    // later.
    control_->setParent(this);
    connect(control_, &QTcpSocket::readyRead, this, &FtpServerSession::onReadyRead);
    connect(control_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    replyLines(220, {QStringLiteral("QTCP at hostsim."),
                     QStringLiteral("Connection will close if idle more than 5 minutes.")});
}

FtpServerSession::~FtpServerSession() = default;

void FtpServerSession::reply(const QString& text) {
    // silent suppresses every reply, including the greeting. Replies to a socket that is no longer
    // connected are dropped.
    if (server_.silent || control_->state() != QAbstractSocket::ConnectedState) return;
    control_->write(QByteArray::fromStdString(Codec::fromUnicode(text) + "\r\n"));
}

void FtpServerSession::replyLines(int code, const QStringList& lines) {
    QStringList out;
    for (int i = 0; i < lines.size(); ++i)
        out << QString::number(code) + (i + 1 < lines.size() ? QLatin1Char('-') : QLatin1Char(' ')) + lines[i];
    reply(out.join(QStringLiteral("\r\n")));
}

void FtpServerSession::onReadyRead() {
    inbox_ += control_->readAll().toStdString();
    serveBuffered();
}

void FtpServerSession::serveBuffered() {
    // The loop stops while receiving_ is set, so commands sent during a STOR wait for
    // finishReceiving. It also stops once the socket is no longer connected, for example after
    // QUIT. A trailing \r is removed, so both CRLF and bare LF endings work.
    while (!receiving_ && control_->state() == QAbstractSocket::ConnectedState) {
        const size_t nl = inbox_.find('\n');
        if (nl == std::string::npos) return;
        std::string line = inbox_.substr(0, nl);
        inbox_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        handle(line);
    }
}

void FtpServerSession::handle(const std::string& raw) {
    const QString line = Codec::toUnicode(raw);
    const int blank = line.indexOf(QLatin1Char(' '));
    const QString verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const QString arg = blank < 0 ? QString() : line.mid(blank + 1);
    server_.logCommand(verb == QLatin1String("PASS") ? QStringLiteral("PASS ****") : line);

    if (verb == QLatin1String("USER")) {
        pendingUser_ = arg.trimmed();
        // A new USER logs the session off until a PASS succeeds.
        loggedOn_ = false;
        reply(QStringLiteral("331 Enter password."));
    } else if (verb == QLatin1String("PASS")) {
        commandPass(arg);
    } else if (verb == QLatin1String("QUIT")) {
        reply(QStringLiteral("221 QUIT subcommand received."));
        control_->disconnectFromHost();
    } else if (verb == QLatin1String("NOOP")) {
        reply(QStringLiteral("200 NOOP subcommand was successful."));
    } else if (!loggedOn_) {
        reply(QStringLiteral("530 Not logged in."));
    } else if (verb == QLatin1String("TYPE")) {
        const QString t = arg.trimmed().toUpper();
        // Any type that starts with I, or exactly "L 8", is binary. Any type that starts with A,
        // such as "A N", is ASCII.
        if (t.startsWith(QLatin1Char('I')) || t == QLatin1String("L 8")) {
            binary_ = true;
            reply(QStringLiteral("200 Representation type is binary IMAGE."));
        } else if (t.startsWith(QLatin1Char('A'))) {
            binary_ = false;
            reply(QStringLiteral("200 Representation type is ASCII nonprint."));
        } else {
            reply(QStringLiteral("504 Representation type %1 not supported.").arg(t));
        }
    } else if (verb == QLatin1String("PASV") || verb == QLatin1String("EPSV")) {
        commandPasv(verb == QLatin1String("EPSV"));
    } else if (verb == QLatin1String("PORT") || verb == QLatin1String("EPRT")) {
        commandPort(arg.trimmed(), verb == QLatin1String("EPRT"));
    } else if (verb == QLatin1String("STOR")) {
        commandStor(arg);
    } else if (verb == QLatin1String("RCMD")) {
        commandRcmd(arg.trimmed());
    } else if (verb == QLatin1String("SYST")) {
        reply(QStringLiteral("215 OS/400 is the remote operating system. The TCP/IP version is \"V7R4M0\"."));
    } else if (verb == QLatin1String("PWD")) {
        reply(QStringLiteral("257 \"QGPL\" is current library."));
    } else {
        reply(QStringLiteral("500 Subcommand %1 not valid.").arg(verb));
    }
}

void FtpServerSession::commandPass(const QString& arg) {
    // The pending user is cleared after one attempt, so a failed PASS needs a new USER.
    if (pendingUser_.isEmpty()) {
        reply(QStringLiteral("503 Send USER first."));
        return;
    }
    const QString user = pendingUser_.toUpper();
    pendingUser_.clear();
    if (!server_.checkLogon(user, arg)) {
        reply(QStringLiteral("530 Log on attempt by user %1 rejected.").arg(user));
        return;
    }
    user_ = user;
    loggedOn_ = true;
    reply(QStringLiteral("230 %1 logged on.").arg(user));
}

void FtpServerSession::commandPasv(bool extended) {
    // Earlier data setup is dropped, so only the latest PASV or PORT counts.
    closeData();
    passive_ = new QTcpServer(this);
    const QHostAddress local = control_->localAddress();
    // Listens on the address the client reached, and port 0 lets the system pick a free port.
    if (!passive_->listen(local, 0)) {
        reply(QStringLiteral("425 Cannot open passive connection."));
        closeData();
        return;
    }
    const quint16 port = passive_->serverPort();
    if (extended) {
        reply(QStringLiteral("229 Entering Extended Passive Mode (|||%1|).").arg(port));
        return;
    }
    bool v4 = false;
    const quint32 a = local.toIPv4Address(&v4);
    if (!v4) {
        reply(QStringLiteral("522 Network protocol not supported, use EPSV."));
        closeData();
        return;
    }
    reply(QStringLiteral("227 Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
              .arg(a >> 24)
              .arg((a >> 16) & 255)
              .arg((a >> 8) & 255)
              .arg(a & 255)
              .arg(port >> 8)
              .arg(port & 255));
}

void FtpServerSession::commandPort(const QString& arg, bool extended) {
    closeData();
    QHostAddress address;
    int port = -1;
    if (extended) {
        // |proto|address|port|
        const QStringList f = arg.split(arg.isEmpty() ? QLatin1Char('|') : arg.front());
        if (f.size() >= 4) {
            address = QHostAddress(f[2]);
            port = f[3].toInt();
        }
    } else {
        const QStringList f = arg.split(QLatin1Char(','));
        if (f.size() == 6) {
            bool good = true;
            int n[6];
            for (int i = 0; i < 6; ++i) {
                bool ok = false;
                n[i] = f[i].trimmed().toInt(&ok);
                good = good && ok && n[i] >= 0 && n[i] <= 255;
            }
            if (good) {
                address = QHostAddress(QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]));
                // Example: "127,0,0,1,7,208" gives port 7*256+208 = 2000.
                port = n[4] * 256 + n[5];
            }
        }
    }
    // Every malformed form leaves the address null or the port at -1, so this single check covers
    // them all, and port 0 is refused too.
    if (address.isNull() || port < 1 || port > 65535) {
        reply(QStringLiteral("501 Parameter not valid."));
        return;
    }
    // Data goes only to the client that asked for it.
    if (!address.isEqual(control_->peerAddress(), QHostAddress::TolerantConversion)) {
        reply(QStringLiteral("501 Data connection address must be the client's."));
        return;
    }
    activeAddress_ = address;
    activePort_ = static_cast<quint16>(port);
    reply(QStringLiteral("200 PORT subcommand request successful."));
}

void FtpServerSession::commandStor(const QString& path) {
    // activePort_ is 0 whenever no PORT is set, because closeData resets it and commandPort never
    // stores 0.
    if (!passive_ && activePort_ == 0) {
        reply(QStringLiteral("425 Use PORT or PASV first."));
        return;
    }
    // A bad target is refused before any data connection opens. The data setup is also dropped, so
    // the next STOR needs a new PASV or PORT.
    const FtpHostState::Result allowed = server_.host().canStore(path, binary_);
    if (!allowed.ok) {
        reply(QStringLiteral("550 ") + allowed.message);
        closeData();
        return;
    }
    reply(QStringLiteral("150 Sending file to %1").arg(path));
    receiving_ = true;
    storPath_ = path;
    received_.clear();
    if (passive_) {
        // The client may already have connected after the 227 reply. Otherwise the first later
        // connection is taken, and further connections are ignored while data_ is set.
        if (passive_->hasPendingConnections()) {
            startReceiving(passive_->nextPendingConnection());
        } else {
            connect(passive_, &QTcpServer::newConnection, this, [this] {
                if (!data_ && passive_) startReceiving(passive_->nextPendingConnection());
            });
        }
        return;
    }
    auto* s = new QTcpSocket(this);
    connect(s, &QTcpSocket::connected, this, [this, s] { startReceiving(s); });
    // A failed connect clears the transfer state, replies 425 and then serves any commands that
    // queued up in the meantime.
    connect(s, &QTcpSocket::errorOccurred, this, [this, s] {
        if (data_ == s) return;  // the end of a transfer, seen by finishReceiving
        s->deleteLater();
        receiving_ = false;
        activePort_ = 0;
        reply(QStringLiteral("425 Cannot open data connection."));
        serveBuffered();
    });
    s->connectToHost(activeAddress_, activePort_);
}

void FtpServerSession::startReceiving(QTcpSocket* data) {
    if (!data) return;
    // Reparenting keeps an accepted socket alive after closeData deletes the passive server.
    data->setParent(this);
    data_ = data;
    connect(data_, &QTcpSocket::readyRead, this, [this] { received_ += data_->readAll().toStdString(); });
    connect(data_, &QTcpSocket::disconnected, this, &FtpServerSession::finishReceiving);
    // Reads whatever arrived before the signals were connected. If the client has already closed,
    // the transfer finishes at once, because no disconnected signal would follow.
    received_ += data_->readAll().toStdString();
    if (data_->state() == QAbstractSocket::UnconnectedState) finishReceiving();
}

void FtpServerSession::finishReceiving() {
    if (!receiving_ || !data_) return;
    // Picks up bytes that arrived together with the disconnect.
    received_ += data_->readAll().toStdString();
    // receiving_ is cleared before storing so that serveBuffered at the end can resume processing
    // commands.
    receiving_ = false;
    const FtpHostState::Result stored = server_.host().store(storPath_, received_, binary_);
    received_.clear();
    closeData();
    reply(stored.ok ? QStringLiteral("226 File transfer completed successfully.")
                    : QStringLiteral("550 ") + stored.message);
    serveBuffered();
}

void FtpServerSession::commandRcmd(const QString& arg) {
    if (arg.isEmpty()) {
        reply(QStringLiteral("501 Command missing."));
        return;
    }
    // On failure the reply has two lines: a 550- line naming the command and a 550 line carrying
    // the host message.
    const FtpHostState::Result r = server_.host().runCommand(arg);
    if (r.ok)
        reply(QStringLiteral("250 Command %1 successful.").arg(arg));
    else
        replyLines(550, {QStringLiteral("Command %1 not successful.").arg(arg), r.message});
}

// Signals are disconnected first so that abort cannot trigger finishReceiving or the errorOccurred
// handler. deleteLater keeps the objects valid while one of their signals may still be on the
// stack.
void FtpServerSession::closeData() {
    if (data_) {
        data_->disconnect(this);
        data_->abort();
        data_->deleteLater();
        data_ = nullptr;
    }
    if (passive_) {
        passive_->disconnect(this);
        passive_->close();
        passive_->deleteLater();
        passive_ = nullptr;
    }
    activePort_ = 0;
}

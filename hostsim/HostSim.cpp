/*
 * Simulates the host's spool listener and its job ports over TCP. Listener connections carry fixed
 * 1024-byte frames, and a valid sign-on reserves a job port whose number goes back in the reply.
 * Each job connection gets a JobSession that answers fixed-length requests. HostSimFaults shapes
 * these answers: sign-on can be refused or ignored, replies can be dropped or silenced after a
 * count, and reply bytes can be delayed, split and paced. Delayed actions wait in a time-ordered
 * queue driven by one single-shot timer, using time from an injected Clock or an elapsed timer.
 */
#include "HostSim.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "JobSession.h"
#include "SignOnScramble.h"
#include "platform/Clock.h"

namespace {
constexpr size_t kListenerFrame = 1024;
// Used when an external Clock drives time, since the timer cannot know when that clock will reach
// a due time.
constexpr int kClockPollMs = 2;

QHostAddress hostAddress(const QString& text) {
    if (text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return QHostAddress::LocalHost;
    return QHostAddress(text);
}
}  // namespace

// server stays null for a late port that has been reserved but not yet bound.
struct HostSim::JobPort {
    quint16 port = 0;
    std::string user;
    bool persistent = false;
    QTcpServer* server = nullptr;
};

// answered counts the replies already answered for dropAfter and silentAfter, and sendFree is the
// earliest time the next reply's first piece may go out.
struct HostSim::Connection {
    QPointer<QTcpSocket> sock;
    FrameLogEntry::Channel channel = FrameLogEntry::Job;
    quint16 port = 0;
    int id = 0;
    std::string buffer;
    int answered = 0;
    qint64 sendFree = 0;  // replies keep their order when delayed
    std::unique_ptr<JobSession> session;
};

HostSim::HostSim(HostSimOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), store_(options_.spoolRoot), timer_(new QTimer(this)) {
    elapsed_.start();
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { runDue(); });
    if (!options_.frameLogFile.isEmpty()) log_.setFile(options_.frameLogFile);
}

HostSim::~HostSim() { stop(); }

bool HostSim::start(QString* error) {
    const QHostAddress addr = hostAddress(options_.address);
    if (addr.isNull()) {
        if (error) *error = QStringLiteral("not an address: %1").arg(options_.address);
        return false;
    }
    // With listening off, start only validates the address. startListener can be called later, for
    // example through STRSPWRT.
    if (!options_.listen) return true;
    return startListener(error);
}

bool HostSim::startListener(QString* error) {
    // A running listener counts as success, so repeated calls do nothing.
    if (listener_) return true;
    const QHostAddress addr = hostAddress(options_.address);
    listener_ = new QTcpServer(this);
    if (!listener_->listen(addr, options_.listenerPort)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(options_.address)
                         .arg(options_.listenerPort)
                         .arg(listener_->errorString());
        delete listener_;
        listener_ = nullptr;
        return false;
    }
    QTcpServer* server = listener_;
    connect(server, &QTcpServer::newConnection, this,
            [this, server] { accept(server, FrameLogEntry::Listener, options_.listenerPort); });
    return true;
}

void HostSim::stop() {
    // Pending actions are dropped first so that no delayed write fires later. Sockets are
    // collected and disconnected from this object before abort, so onClosed cannot run while the
    // connections are being torn down.
    pending_.clear();
    timer_->stop();
    std::vector<QTcpSocket*> socks;
    for (auto& [sock, c] : connections_) socks.push_back(sock);
    connections_.clear();
    for (QTcpSocket* s : socks) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    // Deleting the servers closes their ports. Accepted sockets belong to this object, not to
    // those servers.
    for (auto& [port, jp] : jobPorts_) delete jp->server;
    jobPorts_.clear();
    delete listener_;
    listener_ = nullptr;
}

void HostSim::setClock(Clock* clock) {
    clock_ = clock;
    armTimer();
}

qint64 HostSim::now() const { return clock_ ? clock_->nowMs() : elapsed_.elapsed(); }

void HostSim::schedule(qint64 delayMs, std::function<void()> action) {
    pending_.emplace(now() + qMax<qint64>(0, delayMs), std::move(action));
    armTimer();
}

void HostSim::armTimer() {
    if (pending_.empty()) {
        timer_->stop();
        return;
    }
    // Another clock's time moves on its own: look at it often.
    const qint64 wait = clock_ ? kClockPollMs : qMax<qint64>(0, pending_.begin()->first - now());
    // The wait is capped at 2^30 ms so the int passed to QTimer cannot overflow.
    timer_->start(static_cast<int>(qMin<qint64>(wait, 1 << 30)));
}

void HostSim::runDue() {
    // Each action is removed before it runs, so it may schedule more actions. Every action that is
    // due runs in one pass.
    while (!pending_.empty() && pending_.begin()->first <= now()) {
        auto action = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        action();
    }
    armTimer();
}

bool HostSim::listenOn(JobPort& jp) {
    auto* server = new QTcpServer(this);
    if (!server->listen(hostAddress(options_.address), jp.port)) {
        delete server;
        return false;
    }
    jp.server = server;
    const quint16 port = jp.port;
    connect(server, &QTcpServer::newConnection, this,
            [this, server, port] { accept(server, FrameLogEntry::Job, port); });
    return true;
}

// A nonzero wanted tries only that port. Otherwise ports from firstJobPort to lastJobPort are
// tried in order, skipping reserved ones. p is 32-bit so the loop ends even when the range reaches
// 65535, and 0 is returned when no port can be taken.
quint16 HostSim::allocateJobPort(const std::string& user, bool persistent, quint16 wanted, bool late) {
    const quint16 from = wanted ? wanted : options_.firstJobPort;
    const quint16 to = wanted ? wanted : options_.lastJobPort;
    for (quint32 p = from; p <= to; ++p) {
        const auto port = static_cast<quint16>(p);
        if (jobPorts_.count(port)) continue;
        auto jp = std::make_unique<JobPort>();
        jp->port = port;
        jp->user = user;
        jp->persistent = persistent;
        if (late) {
            // A port that cannot be bound later is simply never there.
            QTcpServer probe;
            // The probe closes at the end of this scope, so the port is only tested here; the
            // scheduled listenOn binds it later.
            if (!probe.listen(hostAddress(options_.address), port)) continue;
        } else if (!listenOn(*jp)) {
            continue;
        }
        jobPorts_[port] = std::move(jp);
        return port;
    }
    return 0;
}

quint16 HostSim::openJobPort(quint16 port, const QString& user) {
    const std::string who = (user.isEmpty() ? options_.user : user).toUpper().toStdString();
    return allocateJobPort(who, true, port, false);
}

std::vector<quint16> HostSim::jobPorts() const {
    std::vector<quint16> out;
    for (const auto& [port, jp] : jobPorts_)
        if (jp->server) out.push_back(port);
    return out;
}

void HostSim::sendRaw(quint16 port, const std::string& bytes) {
    for (auto& [sock, c] : connections_)
        if (c->channel == FrameLogEntry::Job && c->port == port) {
            sock->write(bytes.data(), static_cast<qint64>(bytes.size()));
            sock->flush();
        }
}

void HostSim::accept(QTcpServer* server, FrameLogEntry::Channel channel, quint16 port) {
    while (QTcpSocket* sock = server->nextPendingConnection()) {
        // Owned here, so that closing the port's server leaves it alone.
        sock->setParent(this);
        // Disables Nagle's algorithm so that small replies go out without waiting.
        sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto c = std::make_unique<Connection>();
        c->sock = sock;
        c->channel = channel;
        c->port = port;
        c->id = ++connectionSerial_;
        if (channel == FrameLogEntry::Job) {
            ++jobAccepted_;
            const auto it = jobPorts_.find(port);
            const std::string user = it != jobPorts_.end() ? it->second->user : options_.user.toUpper().toStdString();
            c->session = std::make_unique<JobSession>(store_, user, options_.previewPages, options_.faults);
        }
        connections_[sock] = std::move(c);
        connect(sock, &QTcpSocket::readyRead, this, [this, sock] { onReadyRead(sock); });
        connect(sock, &QTcpSocket::disconnected, this, [this, sock] { onClosed(sock); });
        // Bytes that arrived before readyRead was connected are handled now.
        if (sock->bytesAvailable() > 0) onReadyRead(sock);
    }
}

void HostSim::onReadyRead(QTcpSocket* sock) {
    auto it = connections_.find(sock);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    const QByteArray in = sock->readAll();
    c.buffer.append(in.constData(), static_cast<size_t>(in.size()));
    // A partial frame stays in the buffer until the rest of it arrives.
    const size_t frameSize = c.channel == FrameLogEntry::Listener ? kListenerFrame : HostReply::kRequestLength;
    // A reply may close the connection (and end c) on the way.
    while (connections_.count(sock) && c.buffer.size() >= frameSize) {
        const std::string frame = c.buffer.substr(0, frameSize);
        c.buffer.erase(0, frameSize);
        log_.add({c.channel, c.port, c.id, frame, false});
        if (c.channel == FrameLogEntry::Listener)
            onListenerFrame(c, frame);
        else
            onJobFrame(c, frame);
    }
}

void HostSim::onClosed(QTcpSocket* sock) {
    const auto it = connections_.find(sock);
    if (it == connections_.end()) return;
    std::unique_ptr<Connection> c = std::move(it->second);
    connections_.erase(it);
    sock->deleteLater();
    // Bytes left short of a full frame are still logged, with the last field set to true.
    if (!c->buffer.empty()) log_.add({c->channel, c->port, c->id, c->buffer, true});
    if (c->channel != FrameLogEntry::Job) return;
    // The job ends with its client, unless the port was opened for good.
    const auto jp = jobPorts_.find(c->port);
    if (jp == jobPorts_.end() || jp->second->persistent) return;
    // Another client still connected on the same port keeps it open.
    for (const auto& [s, other] : connections_)
        if (other->channel == FrameLogEntry::Job && other->port == c->port) return;
    if (QTcpServer* server = jp->second->server) {
        server->close();
        server->deleteLater();
    }
    jobPorts_.erase(jp);
}

void HostSim::onListenerFrame(Connection& c, const std::string& frame) {
    if (frame.compare(0, 7, "new 128") != 0) return;  // test messages and the acknowledgement need no answer
    const HostSimFaults& f = options_.faults;
    if (f.silentSignOn) return;
    // The user is bytes 15 to 24 and the password is bytes 25 to 152. Each is compared with the
    // scrambled form of the configured value, unless acceptAnyUser is set.
    const std::string userField = frame.substr(15, 10);
    const std::string passField = frame.substr(25, 128);
    const std::string user = options_.user.toUpper().toStdString();
    const bool valid =
        options_.acceptAnyUser || (userField == SignOnScramble::scrambledField(user, 10) &&
                                   passField == SignOnScramble::scrambledField(options_.password.toStdString(), 128));
    if (f.refuseSignOn || !valid) {
        sendReply(c, HostReply::field("(INVALID)", kListenerFrame));
        return;
    }
    // With acceptAnyUser, the job runs under the name unscrambled from the frame.
    const std::string who =
        options_.acceptAnyUser ? HostText::trimmed(SignOnScramble::unscrambleUserId(userField)) : user;
    // With lateJobPortMs, the port is reserved now and bound only when the scheduled action runs,
    // and only if it is still reserved and unbound.
    const quint16 port = allocateJobPort(who, false, 0, f.lateJobPortMs > 0);
    if (port && f.lateJobPortMs > 0) {
        schedule(f.lateJobPortMs, [this, port] {
            const auto it = jobPorts_.find(port);
            if (it != jobPorts_.end() && !it->second->server) listenOn(*it->second);
        });
    }
    // jobPortReply overrides the port number in every case. Without an override, a failed
    // allocation makes the reply "00000 " followed by the version letter.
    const std::string portText = f.jobPortReply ? std::to_string(*f.jobPortReply) : std::to_string(port ? port : 0);
    std::string reply = HostReply::field(portText, 5) + " " + f.versionLetter;
    if (!f.jobPortReply && !port) reply = "00000 " + std::string(1, f.versionLetter);
    sendReply(c, HostReply::field(reply, kListenerFrame));
}

void HostSim::onJobFrame(Connection& c, const std::string& frame) {
    const std::optional<std::string> reply = c.session->answer(frame);
    if (!reply) return;
    const HostSimFaults& f = options_.faults;
    // n counts the answers before this one, so dropAfter 0 cuts the very first reply. dropAfter is
    // tested before silentAfter; a silenced reply is skipped but the connection stays open.
    const int n = c.answered++;
    if (f.dropAfter >= 0 && n >= f.dropAfter) {
        sendReply(c, *reply, qMax(0, f.dropPartialBytes));
        return;
    }
    if (f.silentAfter >= 0 && n >= f.silentAfter) return;
    sendReply(c, *reply);
}

void HostSim::sendReply(Connection& c, const std::string& reply, int closeAfter) {
    const HostSimFaults& f = options_.faults;
    // A non-negative closeAfter cuts the reply to that many bytes and closes the socket after the
    // last piece.
    const std::string bytes = closeAfter >= 0 ? reply.substr(0, static_cast<size_t>(closeAfter)) : reply;
    // byteEveryMs takes precedence and sends one byte per piece with that gap. Without either
    // setting, the whole reply goes as a single piece.
    const size_t piece = f.byteEveryMs > 0  ? 1
                         : f.pieceBytes > 0 ? static_cast<size_t>(f.pieceBytes)
                                            : qMax<size_t>(1, bytes.size());
    const int gap = f.byteEveryMs > 0 ? f.byteEveryMs : qMax(0, f.pieceGapMs);
    // The lambdas hold a QPointer, so a write that is scheduled after the socket is gone does
    // nothing.
    QPointer<QTcpSocket> sock = c.sock;
    const auto write = [sock](std::string part) {
        if (!sock) return;
        sock->write(part.data(), static_cast<qint64>(part.size()));
        sock->flush();
    };
    const auto close = [sock] {
        if (sock) sock->disconnectFromHost();
    };
    // Straight out when nothing waits: the common case costs no timer.
    const qint64 t0 = now();
    if (f.replyDelayMs <= 0 && c.sendFree <= t0 && bytes.size() <= piece) {
        write(bytes);
        if (closeAfter >= 0) close();
        return;
    }
    // Pieces go out no earlier than replyDelayMs from now, and never before the previous reply
    // finishes. Example: 3 bytes with byteEveryMs 10 at t0=100 are due at 100, 110 and 120, and
    // sendFree becomes 121.
    qint64 at = qMax(t0 + qMax(0, f.replyDelayMs), c.sendFree);
    for (size_t off = 0; off < bytes.size(); off += piece) {
        if (off > 0) at += gap;
        schedule(at - t0, [write, part = bytes.substr(off, piece)] { write(part); });
    }
    if (closeAfter >= 0) schedule(at - t0, close);
    c.sendFree = at + 1;
    // Pieces due now go at once.
    runDue();
}

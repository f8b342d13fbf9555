/*
 * Accepts FTP control connections and hands each one to a new FtpServerSession owned by this
 * object. It also holds what all sessions share: the user table, the simulated host state and a
 * command log. forSpoolServer binds the server to a HostSim's address and account, can pre-install
 * the server library, and ties STRSPWRT and ENDSPWRT to the sim's listener. A mutex guards the
 * log, so it can be read while sessions append to it.
 */
#include "FtpServer.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include "FtpServerSession.h"
#include "HostSim.h"

FtpServer::FtpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    // Each signal drains all pending connections, since one newConnection signal can stand for
    // several connections.
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) new FtpServerSession(*this, s);
    });
}

FtpServer::~FtpServer() = default;

bool FtpServer::listen(const QHostAddress& address, quint16 port) { return server_->listen(address, port); }

QString FtpServer::errorString() const { return server_->errorString(); }

quint16 FtpServer::port() const { return server_->serverPort(); }

void FtpServer::close() { server_->close(); }

void FtpServer::addUser(const QString& user, const QString& password) {
    // Names are stored trimmed and upper-cased to match the lookup in checkLogon, and passwords
    // are compared case-sensitively. The name also becomes a host user profile, so a CRTUSRPRF for
    // it reports that it already exists.
    users_[user.trimmed().toUpper()] = password;
    host_.userProfiles.insert(user.trimmed().toUpper());
}

void FtpServer::attachSpoolServer(HostSim& sim) {
    // The sim is captured by reference, so it must outlive these callbacks. serverActive starts
    // from whether the listener is already running.
    host_.serverActive = sim.listening();
    host_.startServer = [&sim] { return sim.startListener(); };
    host_.endServer = [&sim] { sim.stop(); };
}

std::unique_ptr<FtpServer> FtpServer::forSpoolServer(HostSim& sim, quint16 port, bool freshHost, QString* error) {
    auto ftp = std::make_unique<FtpServer>();
    const HostSimOptions& o = sim.options();
    const QHostAddress addr = o.address.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
                                  ? QHostAddress(QHostAddress::LocalHost)
                                  : QHostAddress(o.address);
    if (!ftp->listen(addr, port)) {
        if (error)
            *error = QStringLiteral("cannot serve FTP on %1:%2: %3").arg(o.address).arg(port).arg(ftp->errorString());
        return nullptr;
    }
    ftp->addUser(o.user, o.password);
    ftp->acceptAnyUser = o.acceptAnyUser;
    // A fresh host has only the default libraries, so the server library must be restored over FTP
    // before its commands exist.
    if (!freshHost) ftp->host().installServerLibrary();
    ftp->attachSpoolServer(sim);
    return ftp;
}

bool FtpServer::checkLogon(const QString& user, const QString& password) const {
    if (acceptAnyUser) return true;
    const auto it = users_.find(user.trimmed().toUpper());
    return it != users_.end() && it->second == password;
}

void FtpServer::logCommand(const QString& line) {
    {
        QMutexLocker lock(&logMutex_);
        log_ << line;
    }
    // The callback runs outside the lock, so it may call commandLog without deadlocking on the
    // mutex.
    if (onLog) onLog(line);
}

QStringList FtpServer::commandLog() const {
    QMutexLocker lock(&logMutex_);
    return log_;
}

void FtpServer::clearLog() {
    QMutexLocker lock(&logMutex_);
    log_.clear();
}

/*
 * Adapts a QTcpSocket to the HostSocket interface. Connecting, sending, reading and closing map
 * onto the socket, and Qt's states and errors become HostSocket state codes and the error numbers
 * callers show. readyRead becomes dataArrival carrying only the bytes that arrived since the last
 * report; reported_ holds that count, getData lowers it as bytes are read, and a connect or close
 * resets it. An error sets failed_, which makes an unconnected socket report Error and lets
 * connectToHost start again; a peer that closes is reported through peerClosed rather than as a
 * stored error.
 */
#include "TcpHostSocket.h"

#include <QTcpSocket>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {
// Thrown as SocketError when a connect or a send comes in a state that does not allow it.
constexpr int kWrongState = 40006;
const char* kWrongStateText = "Wrong protocol or connection state for the requested transaction or request";

// Writes straight to the descriptor: bytes written, or -1 with the error's
// number and text (0 would-block). Returns 0 when nothing could go out now.
qint64 sendDirect(qintptr fd, const char* data, qint64 size, int& errNumber, std::string& errText) {
#ifdef Q_OS_WIN
    const int n = ::send(static_cast<SOCKET>(fd), data, static_cast<int>(size), 0);
    if (n >= 0) return n;
    errNumber = WSAGetLastError();
    if (errNumber == WSAEWOULDBLOCK) return 0;
    errText = "Socket send failed";
    return -1;
#else
    // Only a send interrupted by a signal is repeated; MSG_NOSIGNAL makes a closed peer give EPIPE
    // instead of raising SIGPIPE.
    for (;;) {
        const ssize_t n = ::send(static_cast<int>(fd), data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        // A reset peer gives 10054, a broken pipe 10053 (the number winsockNumber gives for a
        // remote close), any other error 10050 (its fallback).
        errNumber = errno == ECONNRESET ? 10054 : errno == EPIPE ? 10053 : 10050;
        errText = std::strerror(errno);
        return -1;
    }
#endif
}

// Any Qt error not listed here becomes 10050.
int winsockNumber(QAbstractSocket::SocketError e) {
    switch (e) {
        case QAbstractSocket::ConnectionRefusedError: return 10061;
        case QAbstractSocket::RemoteHostClosedError: return 10053;
        case QAbstractSocket::HostNotFoundError: return 11001;
        case QAbstractSocket::SocketTimeoutError: return 10060;
        case QAbstractSocket::NetworkError: return 10065;
        case QAbstractSocket::AddressInUseError: return 10048;
        default: return 10050;
    }
}
}  // namespace

TcpHostSocket::TcpHostSocket(QObject* parent) : HostSocket(parent), sock_(new QTcpSocket(this)) {
    sock_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The control reported the bytes of each arrival, not the running total.
    connect(sock_, &QTcpSocket::readyRead, this, [this] {
        const qint64 avail = sock_->bytesAvailable();
        // bytesAvailable is the whole unread buffer, so the part already reported is subtracted:
        // 100 reported, 40 read by getData (reported_ 60), then 60 more arrive, avail 120, fresh
        // 60.
        const qint64 fresh = avail - reported_;
        reported_ = avail;
        if (fresh > 0) emit dataArrival(fresh);
    });
    connect(sock_, &QTcpSocket::errorOccurred, this, [this] { onError(); });
    connect(sock_, &QTcpSocket::disconnected, this, [this] { emit peerClosed(); });
}

TcpHostSocket::~TcpHostSocket() = default;

// A remote close stores no number or text and is reported through peerClosed; failed_ is still
// set, so state() gives Error once the socket is unconnected.
void TcpHostSocket::onError() {
    if (sock_->error() == QAbstractSocket::RemoteHostClosedError) {
        failed_ = true;
        emit peerClosed();
        return;
    }
    failed_ = true;
    errNumber_ = winsockNumber(sock_->error());
    errText_ = sock_->errorString();
}

void TcpHostSocket::connectToHost() {
    // Connecting, connected or closing refuses a new connect unless the last attempt failed;
    // otherwise the socket is aborted and the counters start from zero for the new connection.
    if (sock_->state() != QAbstractSocket::UnconnectedState && !failed_)
        throw SocketError(kWrongState, kWrongStateText);
    sock_->abort();
    failed_ = false;
    reported_ = 0;
    sock_->connectToHost(remoteHost, static_cast<quint16>(remotePort));
}

int TcpHostSocket::state() const {
    switch (sock_->state()) {
        case QAbstractSocket::HostLookupState: return ResolvingHost;
        case QAbstractSocket::ConnectingState: return Connecting;
        case QAbstractSocket::ConnectedState: return Connected;
        case QAbstractSocket::ClosingState: return Closing;
        // Unconnected, bound and listening all land here.
        default: return failed_ ? Error : Closed;
    }
}

void TcpHostSocket::sendData(const std::string& bytes) {
    if (sock_->state() != QAbstractSocket::ConnectedState) throw SocketError(kWrongState, kWrongStateText);
    const qint64 size = static_cast<qint64>(bytes.size());
    // Straight to the descriptor while Qt's write buffer is empty: the
    // buffered path switches the write notifier on and off for every request,
    // and each switch wakes the event loop once for nothing.
    qint64 sent = 0;
    // The direct write is taken only while Qt holds no queued bytes, because writing past them
    // would put the new bytes ahead of the old.
    if (sock_->bytesToWrite() == 0 && sock_->socketDescriptor() != -1) {
        int number = 0;
        std::string text;
        sent = sendDirect(sock_->socketDescriptor(), bytes.data(), size, number, text);
        if (sent < 0) throw SocketError(number, text);
    }
    // Example: 1000 bytes, the direct send takes 600, so QTcpSocket::write gets the last 400 from
    // offset 600; a would-block result of 0 hands all 1000 to the buffer.
    if (sent == size) return;
    const qint64 n = sock_->write(bytes.data() + sent, size - sent);
    if (n != size - sent) throw SocketError(winsockNumber(sock_->error()), sock_->errorString().toStdString());
    // Pushes the buffered bytes out now rather than at the next turn of the event loop.
    sock_->flush();
}

std::string TcpHostSocket::getData(qsizetype maxBytes) {
    // A negative maxBytes gives an empty buffer, and a failed read (-1) is cut to an empty result.
    std::string out(static_cast<size_t>(qMax<qsizetype>(0, maxBytes)), '\0');
    const qint64 n = sock_->read(out.data(), maxBytes);
    out.resize(static_cast<size_t>(qMax<qint64>(0, n)));
    // Lowered by what was read, never below zero, so the next readyRead counts only new bytes.
    reported_ = qMax<qint64>(0, reported_ - qMax<qint64>(0, n));
    return out;
}

qsizetype TcpHostSocket::bytesAvailable() const { return sock_->bytesAvailable(); }

// Abort drops unsent bytes at once; the stored error number and text stay until clearError.
void TcpHostSocket::close() {
    sock_->abort();
    reported_ = 0;
    failed_ = false;
}

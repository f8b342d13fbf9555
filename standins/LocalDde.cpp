/*
 * Carries the DDE line protocol over local sockets, for both ends. A client derives a socket path
 * from application and topic, connects, sends INITIATE and wraps the socket in a conversation
 * whose execute and request each write one line and block for one answer line, turning ERROR
 * replies into AutomationError. The server listens on the same path, reads each connection's lines
 * as they arrive, and after a matching INITIATE hands EXECUTE and REQUEST to a Conversation made
 * for that connection by the factory. open_ counts initiated conversations and is signalled on
 * every change.
 */
#include "LocalDde.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// Line ends inside the text become blanks, so one request or answer can never be split into two
// lines on the socket.
QByteArray line(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t.toUtf8() + '\n';
}

class SocketConversation : public DdeConversation {
public:
    explicit SocketConversation(std::unique_ptr<QLocalSocket> s) : s_(std::move(s)) {}
    // TERMINATE lets the server run its terminated handler before the link closes; at most 2 s is
    // spent waiting for it to go out.
    ~SocketConversation() override {
        if (s_->state() == QLocalSocket::ConnectedState) {
            s_->write("TERMINATE\n");
            s_->waitForBytesWritten(2000);
            s_->disconnectFromServer();
        }
    }
    void execute(const QString& command) override {
        answer(exchange(QStringLiteral("EXECUTE ") + command, LocalDde::kExecuteTimeoutMs));
    }
    QString request(const QString& item) override {
        return answer(exchange(QStringLiteral("REQUEST ") + item, LocalDde::kExecuteTimeoutMs));
    }
    // "OK" and the value behind it, or the error the program gave.
    static QString answer(const QString& reply) {
        // Examples: "OK 42" returns "42"; "ERROR 17 Bad command" throws 17 with "Bad command";
        // "ERROR 17" throws 17 with an empty description; "ERROR x y" throws 285 with "y";
        // anything else throws 285.
        if (reply == u"OK") return {};
        if (reply.startsWith(u"OK ")) return reply.mid(3);
        if (reply.startsWith(u"ERROR ")) {
            const QString rest = reply.mid(6);
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            bool ok = false;
            const int number = rest.left(blank < 0 ? rest.size() : blank).toInt(&ok);
            throw AutomationError(ok ? number : 285, blank < 0 ? QString() : rest.mid(blank + 1));
        }
        throw AutomationError(285, QStringLiteral("Foreign application won't perform DDE method or operation"));
    }
    // One request and its one-line answer; a timeout or a lost link is an error.
    QString exchange(const QString& text, int timeoutMs) {
        s_->write(line(text));
        if (!s_->waitForBytesWritten(timeoutMs)) throw timeout();
        // A partial line keeps the loop waiting, and each wait may take the whole timeout again,
        // so one exchange can last longer than timeoutMs.
        while (!s_->canReadLine()) {
            if (s_->state() != QLocalSocket::ConnectedState || !s_->waitForReadyRead(timeoutMs)) {
                // A line already buffered before the link dropped is still returned instead of a
                // timeout.
                if (s_->canReadLine()) break;
                throw timeout();
            }
        }
        return QString::fromUtf8(s_->readLine()).trimmed();
    }

private:
    static AutomationError timeout() {
        return AutomationError(LocalDde::kTimeout, QStringLiteral("Timeout while waiting for DDE response"));
    }
    std::unique_ptr<QLocalSocket> s_;
};
}  // namespace

namespace LocalDde {
QString folder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it names an existing folder; otherwise the temporary
    // folder, with the user id in the name to keep users apart.
    const QString base = !runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir()
                             ? QString::fromLocal8Bit(runtime) + QStringLiteral("/tolvane-dde")
                             : QDir::tempPath() + QStringLiteral("/tolvane-dde-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(base);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    // Only a real folder of this user that no one else may enter.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return {};
    return base;
}

QString socketPath(const QString& application, const QString& topic) {
    const QString dir = folder();
    if (dir.isEmpty()) return {};
    // Example: "Excel" and "System" give "excel.system"; "My App" gives "my_app"; then a dot and
    // 12 hex digits follow.
    QString name = (application + QLatin1Char('.') + topic).toLower();
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.')) c = QLatin1Char('_');
    // A program serves the runs of its own environment only: where it keeps
    // its documents, and whether anyone watches them, came with its start.
    const QByteArray environment =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
        (qEnvironmentVariableIsEmpty("SWOFFICE_NO_OPENER") ? "\nshown" : "\nunattended");
    // Client and server meet only when both hash the same cache location and the same setting of
    // SWOFFICE_NO_OPENER.
    name += QLatin1Char('.') +
            QString::fromLatin1(QCryptographicHash::hash(environment, QCryptographicHash::Sha1).toHex().left(12));
    return dir + QLatin1Char('/') + name;
}

std::shared_ptr<DdeConversation> initiate(const QString& application, const QString& topic, int timeoutMs) {
    const QString path = socketPath(application, topic);
    if (path.isEmpty()) return nullptr;
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(path);
    if (!s->waitForConnected(timeoutMs)) return nullptr;
    // Once made, the conversation's destructor sends TERMINATE, even when the INITIATE answer
    // below is refused and null is returned.
    auto c = std::make_shared<SocketConversation>(std::move(s));
    try {
        if (c->exchange(QStringLiteral("INITIATE ") + application + QLatin1Char('|') + topic, timeoutMs) != u"OK")
            return nullptr;
    } catch (const AutomationError&) {
        // Any failed exchange, a timeout or an ERROR answer, ends as null, like a program that
        // never answered.
        return nullptr;
    }
    return c;
}
}  // namespace LocalDde

LocalDdeServer::LocalDdeServer(QString application, QString topic, std::function<Conversation()> newConversation,
                               QObject* parent)
    : QObject(parent),
      application_(std::move(application)),
      topic_(std::move(topic)),
      newConversation_(std::move(newConversation)),
      server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, &LocalDdeServer::accept);
}

LocalDdeServer::~LocalDdeServer() = default;

bool LocalDdeServer::listen(QString* error) {
    const QString path = LocalDde::socketPath(application_, topic_);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no private folder for the conversation's socket");
        return false;
    }
    // Only this user may connect to the socket, in addition to the folder's own 0700 mode.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(path)) return true;
    // A socket left by a program that ended: nobody answers there any more.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000)) {
        if (error) *error = QStringLiteral("%1|%2 is served by another program").arg(application_, topic_);
        return false;
    }
    QLocalServer::removeServer(path);
    if (server_->listen(path)) return true;
    if (error) *error = server_->errorString();
    return false;
}

void LocalDdeServer::accept() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        // Per connection, the conversation and the initiated and ended flags are shared by the
        // lambdas below; end() acts once, whether TERMINATE or a disconnect comes first.
        auto conv = std::make_shared<Conversation>();
        auto initiated = std::make_shared<bool>(false);
        auto ended = std::make_shared<bool>(false);
        auto end = [this, conv, initiated, ended] {
            if (*ended) return;
            *ended = true;
            // Only an initiated conversation was counted in open_, so only that one is uncounted
            // and told it ended.
            if (*initiated) {
                if (conv->terminated) conv->terminated();
                --open_;
                emit conversationsChanged(open_);
            }
        };
        connect(s, &QLocalSocket::disconnected, this, [s, end] {
            end();
            s->deleteLater();
        });
        connect(s, &QLocalSocket::readyRead, this, [this, s, conv, initiated, end] {
            while (s->canReadLine()) {
                // canReadLine guarantees a trailing '\n', which chopped(1) removes; a '\r' before
                // it would stay part of the request.
                const QString req = QString::fromUtf8(s->readLine()).chopped(1);
                if (req.startsWith(u"INITIATE ")) {
                    const QString want = req.mid(9);
                    // A second INITIATE on the same socket, or another application|topic (compared
                    // ignoring case), gets 282.
                    if (*initiated ||
                        want.compare(application_ + QLatin1Char('|') + topic_, Qt::CaseInsensitive) != 0) {
                        s->write("ERROR 282 No application answered\n");
                        continue;
                    }
                    *conv = newConversation_();
                    *initiated = true;
                    ++open_;
                    emit conversationsChanged(open_);
                    s->write("OK\n");
                } else if (req.startsWith(u"EXECUTE ") && *initiated) {
                    try {
                        if (conv->execute) conv->execute(req.mid(8));
                        s->write("OK\n");
                    } catch (const AutomationError& e) {
                        s->write(line(QStringLiteral("ERROR %1 %2").arg(e.number).arg(e.description)));
                    }
                } else if (req.startsWith(u"REQUEST ") && *initiated && conv->request) {
                    try {
                        s->write(line(QStringLiteral("OK ") + conv->request(req.mid(8))));
                    } catch (const AutomationError& e) {
                        s->write(line(QStringLiteral("ERROR %1 %2").arg(e.number).arg(e.description)));
                    }
                } else if (req == u"TERMINATE") {
                    end();
                    s->disconnectFromServer();
                    // Lines still buffered after TERMINATE are left unread.
                    return;
                } else {
                    s->write("ERROR 285 Foreign application won't perform DDE method or operation\n");
                }
            }
        });
    }
}

#include "SmtpSender.h"

#include "MimeMessage.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <sys/socket.h>

#include <QBuffer>

#include <algorithm>
#include <mutex>

namespace SmtpSender {
namespace {
// The message in pieces, as the server takes it.
size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* message = static_cast<QIODevice*>(user);
    const qint64 n = message->read(buffer, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

struct Progress {
    const std::function<bool()>* whileSending;
    bool stopped = false;
};

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* p = static_cast<Progress*>(user);
    if ((*p->whileSending)()) return 0;
    p->stopped = true;
    return 1;
}

QByteArray angle(const QString& address) { return "<" + address.trimmed().toUtf8() + ">"; }

// The dialogue as the server answered it: the recipient it refused and its
// own words, which say more than the reply code alone.
struct Dialogue {
    QByteArray lastCommand;
    QByteArray refused;       // the address of the RCPT the server refused
    QByteArray refusal;       // its reply
    QByteArray lastError;     // the last 4xx or 5xx reply to anything
    bool offersUtf8 = false;  // the last EHLO's answer named SMTPUTF8
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* d = static_cast<Dialogue*>(user);
    const QByteArray text = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        d->lastCommand = text;
        if (text.toUpper().startsWith("EHLO")) d->offersUtf8 = false;
    } else if (type == CURLINFO_HEADER_IN && d->lastCommand.toUpper().startsWith("EHLO")) {
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("250") && line.mid(4).trimmed().toUpper() == "SMTPUTF8") d->offersUtf8 = true;
    } else if (type == CURLINFO_HEADER_IN && !text.isEmpty() && (text[0] == '4' || text[0] == '5')) {
        d->lastError = text;
        if (d->refused.isEmpty() && d->lastCommand.toUpper().startsWith("RCPT TO:")) {
            QByteArray a = d->lastCommand.mid(8).trimmed();
            if (a.startsWith('<')) a = a.mid(1, a.indexOf('>') - 1);
            d->refused = a;
            d->refusal = text;
        }
    }
    return 0;
}

// What went wrong, said for a reader: the mail library's own words name its
// inner steps and the system's error numbers, and may run over lines.
QString plainReason(CURLcode rc, const char* libraryText) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("the server's name is not known");
        case CURLE_COULDNT_CONNECT: return QStringLiteral("the server could not be reached");
        case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("the server did not answer in time");
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("the connection to the server ended before it answered");
        case CURLE_SEND_ERROR: return QStringLiteral("the connection to the server ended while the message was sent");
        case CURLE_LOGIN_DENIED: return QStringLiteral("the server refused the user name or the password");
        case CURLE_USE_SSL_FAILED: return QStringLiteral("the server offers no secure connection");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return QStringLiteral("no secure connection could be made with the server");
        default: break;
    }
    QString text = QString::fromUtf8(libraryText && *libraryText ? libraryText : curl_easy_strerror(rc)).simplified();
    static const QRegularExpression errnoNote(QStringLiteral("\\s*\\(errno:? \\d+\\)"));
    text.remove(errnoNote);
    return text;
}

// An address that a server without SMTPUTF8 cannot take: characters
// outside ASCII before its "@", or a domain outside ASCII that has no ASCII
// form (a character no domain may hold) or that the library cannot convert.
// A domain's ASCII form is what both the envelope and the headers carry.
bool needsUtf8(const QString& address) {
    auto ascii = [](const QString& t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (!ascii(address.left(at < 0 ? address.size() : at))) return true;
    if (at < 0 || ascii(address.mid(at + 1))) return false;
    const bool idn = curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_IDN;
    return !idn || !MimeMessage::isWrittenInAscii(address);
}
}  // namespace

QString problem(const SmtpConfig& config, const QStringList& recipients) {
    // The settings file named is the one in use (XDG_CONFIG_HOME moves it).
    const QString where = QStringLiteral(" (") +
                          (config.settingsFile.isEmpty() ? QString() : config.settingsFile + QStringLiteral("; ")) +
                          QStringLiteral("README, \"E-mail on Linux\").");
    if (config.url.trimmed().isEmpty())
        return QStringLiteral(
                   "No mail server is set: set \"Mail server\" (and \"Mail sender\") in the [Settings] section "
                   "of the settings file") +
               where;
    if (config.sender.trimmed().isEmpty())
        return QStringLiteral(
                   "No sender address is set: set \"Mail sender\" in the [Settings] section of the settings file") +
               where;
    if (!MimeMessage::isAddress(config.sender))
        return QStringLiteral(
                   "The sender address \"%1\" is not an e-mail address: set \"Mail sender\" in the [Settings] "
                   "section of the settings file")
                   .arg(config.sender.trimmed()) +
               where;
    if (recipients.isEmpty()) return QStringLiteral("The message has no recipient.");
    return {};
}

Result send(const SmtpConfig& config, const QStringList& recipients, const QByteArray& message,
            const std::function<bool()>& whileSending) {
    QBuffer buffer;
    buffer.setData(message);
    buffer.open(QIODevice::ReadOnly);
    return send(config, recipients, buffer, whileSending);
}

Result send(const SmtpConfig& config, const QStringList& recipients, QIODevice& message,
            const std::function<bool()>& whileSending) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Result r;
    r.error = problem(config, recipients);
    if (!r.ok()) return r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("The mail library could not start.");
        return r;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = config.url.trimmed().toUtf8();
    const QByteArray from = angle(config.sender);
    const QByteArray user = config.user.toUtf8();
    const QByteArray password = config.password.toUtf8();
    curl_slist* rcpt = nullptr;
    for (const QString& a : recipients) rcpt = curl_slist_append(rcpt, angle(a).constData());
    QStringList wide;
    for (const QString& a : QStringList{config.sender} + recipients)
        if (needsUtf8(a.trimmed())) wide << a.trimmed();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     config.requireTls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_NONE));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, config.connectTimeoutSec);
    // The bound is on waiting, not on the whole send: a large report over a
    // slow line takes as long as it takes while its bytes keep moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, config.timeoutSec);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, config.timeoutSec);
    Dialogue dialogue;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    Progress progress{&whileSending};
    if (whileSending) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    // An address outside ASCII: the server's greeting (a NOOP after it, on
    // the connection the message then takes) says first whether it may go.
    CURLcode rc = CURLE_OK;
    bool refusedUtf8 = false;
    if (!wide.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
        rc = curl_easy_perform(curl);
        refusedUtf8 = rc == CURLE_OK && !dialogue.offersUtf8;
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    }
    if (rc == CURLE_OK && !refusedUtf8) {
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &message);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        rc = curl_easy_perform(curl);
    }
    if (progress.stopped || rc == CURLE_OPERATION_TIMEDOUT) {
        // The goodbye at cleanup would wait for this server once more, for
        // the whole bound: a cancelled or unanswered send ends now.
        curl_socket_t fd = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK && fd != CURL_SOCKET_BAD)
            ::shutdown(fd, SHUT_RDWR);
    }
    if (refusedUtf8) {
        r.error = QStringLiteral(
                      "The mail server %1 offers no SMTPUTF8, so it cannot take the address %2 (it has characters "
                      "outside ASCII); the message was not sent.")
                      .arg(config.url.trimmed(), wide.join(QStringLiteral(", ")));
    } else if (rc != CURLE_OK) {
        const QString detail =
            progress.stopped ? QStringLiteral("the send was cancelled.") : plainReason(rc, errorText);
        if (!progress.stopped && !dialogue.refused.isEmpty())
            r.error = QStringLiteral("The mail server %1 refused the recipient %2: %3")
                          .arg(config.url.trimmed(), QString::fromUtf8(dialogue.refused),
                               QString::fromUtf8(dialogue.refusal));
        else if (!progress.stopped && !dialogue.lastError.isEmpty())
            r.error = QStringLiteral("The mail server %1 did not take the message: %2 (it replied \"%3\")")
                          .arg(config.url.trimmed(), detail, QString::fromUtf8(dialogue.lastError));
        else
            r.error =
                QStringLiteral("The mail server %1 did not take the message: %2").arg(config.url.trimmed(), detail);
    }
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return r;
}
}  // namespace SmtpSender

#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

// Where and how mail is submitted.
struct SmtpConfig {
    QString url;             // "smtp://mail.example.org:587" or "smtps://mail.example.org:465"
    QString user;            // empty: no authentication
    QString password;        // in clear, only for the time of a send
    QString sender;          // envelope and From address
    bool requireTls = true;  // smtp://: STARTTLS or nothing; smtps:// is always TLS
    long connectTimeoutSec = 20;
    long timeoutSec = 120;  // a server that stops answering (or taking bytes) this long ends the send
    QString settingsFile;   // where these are set, for the messages that say what is missing
};

// Submits a message over SMTP with libcurl.
namespace SmtpSender {
struct Result {
    QString error;  // empty: the server took the message
    bool ok() const { return error.isEmpty(); }
};
// Why no message can be sent with these settings to these recipients (no
// server, no sender or one that is no address, nobody), or empty.
QString problem(const SmtpConfig& config, const QStringList& recipients);
// `whileSending`, when set, is called again and again while the message goes
// (so that the program's windows keep answering); false stops the send. The
// message is read from `message` in pieces as the server takes it.
//
// An address with characters outside ASCII goes only to a server that
// offers SMTPUTF8 (and is then sent with it); another server is never given
// it: the send is refused, with the address, before anything is sent.
Result send(const SmtpConfig& config, const QStringList& recipients, QIODevice& message,
            const std::function<bool()>& whileSending = {});
Result send(const SmtpConfig& config, const QStringList& recipients, const QByteArray& message,
            const std::function<bool()>& whileSending = {});
}  // namespace SmtpSender

#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "MailMessage.h"

// RFC 5322 / MIME form of a message, built with GMime: encoded words for
// non-ASCII headers, quoted-printable or base64 bodies, multipart/mixed when
// files are attached.
namespace MimeMessage {
// Writes the message (CR LF line ends) to the file descriptor `fd` as it is
// made: each attachment is read from its file and encoded in pieces, so that
// no report is ever held whole. Returns why it could not be written, or
// empty. draft: marks the message unsent (X-Unsent: 1) for a mail program to
// open, and keeps every recipient entry as it was given, addresses or not
// (the user mends them there). The message is dated `date`.
QString write(const MailMessage& message, bool draft, const QDateTime& date, int fd);
// One mailbox with its domain ("Ann <ann@example.org>", "ann@example.org").
bool isAddress(const QString& address);
// An address that the headers carry in ASCII alone: its domain, where it is
// outside ASCII, has an ASCII form (xn--...). False for one that is no address.
bool isWrittenInAscii(const QString& address);
// "\"bob@\" is not an e-mail address.", or every one of several named.
QString notAnAddressText(const QStringList& addresses);
// The content type a file name suggests ("application/pdf", "text/plain", ...).
QString contentTypeFor(const QString& fileName);
// The bare addresses a server is given for recipients written as in a header
// ("Ann Smith <ann@example.org>" gives "ann@example.org").
QStringList envelopeAddresses(const QStringList& addresses);
}  // namespace MimeMessage

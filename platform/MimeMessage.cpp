// GMime first: its GLib headers must not meet Qt's keyword macros.
#include <gmime/gmime.h>

#include "MimeMessage.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

// Trims each piece and drops empty ones: "a; ;b," gives "a" and "b".
QStringList MailMessage::splitAddresses(const QString& field) {
    QStringList out;
    for (const QString& piece : field.split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!piece.trimmed().isEmpty()) out << piece.trimmed();
    return out;
}

namespace MimeMessage {
namespace {
// GMime is set up once, across threads; every entry point below calls this before it touches
// GMime.
void ensureInit() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <class T>
struct Ref {
    T* p = nullptr;
    explicit Ref(T* o) : p(o) {}
    ~Ref() {
        if (p) g_object_unref(p);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

// One mailbox with a local part and a domain: a word alone ("not") would be
// taken by a relay as a local user of its own.
InternetAddressList* parseOne(const QString& a) {
    // Returns a list the caller must release, or nullptr: for "not", for a group, for "a@b; c@d",
    // and for an address whose "@" is first, last or followed by a domain with a space.
    InternetAddressList* parsed = internet_address_list_parse(nullptr, a.toUtf8().constData());
    // A ";" outside quotes parts a list: the parser would keep its first address only.
    static const QRegularExpression quoted(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    bool one =
        parsed && internet_address_list_length(parsed) == 1 && !QString(a).remove(quoted).contains(QLatin1Char(';'));
    if (one) {
        InternetAddress* first = internet_address_list_get_address(parsed, 0);
        const QString addr = INTERNET_ADDRESS_IS_MAILBOX(first)
                                 ? QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(first)))
                                 : QString();
        const qsizetype at = addr.lastIndexOf(QLatin1Char('@'));
        one = at > 0 && at + 1 < addr.size() && !addr.mid(at + 1).contains(QLatin1Char(' '));
    }
    // A parse that did not pass the checks is released here, so no rejected list leaves this
    // function.
    if (!one && parsed) {
        g_object_unref(parsed);
        parsed = nullptr;
    }
    return parsed;
}

bool addAddresses(GMimeMessage* msg, GMimeAddressType type, const QStringList& addresses, QString& error) {
    // The message's own list, borrowed and not released; entries appended before a bad one stay on
    // the message, but write then returns the error.
    InternetAddressList* list = g_mime_message_get_addresses(msg, type);
    for (const QString& a : addresses) {
        InternetAddressList* parsed = parseOne(a);
        if (!parsed) {
            error = notAnAddressText({a});
            return false;
        }
        internet_address_list_append(list, parsed);
        g_object_unref(parsed);
    }
    return true;
}

GMimeObject* textPart(const MailMessage& m) {
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(m.htmlBody ? "html" : "plain");
    QString body = m.body;
    // LF only here: write emits CR LF line ends itself.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // UTF-8 as it stands: set_text would pick another charset for text that
    // fits one (Latin-1 for "é"), which a later charset label then belies.
    const QByteArray utf8 = body.toUtf8();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(utf8.constData(), static_cast<size_t>(utf8.size()));
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    GMimePart* p = GMIME_PART(part);
    g_mime_part_set_content(p, content);
    g_object_unref(content);
    // The data wrapper and the part keep what they need, so only this function's references are
    // dropped.
    g_object_unref(stream);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    // Plain ASCII stays 7-bit; any other byte makes GMime choose a transfer encoding that fits
    // 7-bit transport.
    g_mime_part_set_content_encoding(p, g_mime_part_get_best_content_encoding(p, GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

// The attachment's content is its file, read when the message is written.
GMimeObject* attachmentPart(const MailMessage::Attachment& a, QString& error) {
    // The content is read from this descriptor only when the message is written, not now.
    const int fd = ::open(QFile::encodeName(a.path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error =
            QStringLiteral("The attachment %1 cannot be read: %2").arg(a.path, QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    const QString name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
    // contentTypeFor always answers "type/subtype", so the split at the slash finds both halves.
    const QByteArray type = contentTypeFor(name).toLatin1();
    const int slash = type.indexOf('/');
    GMimePart* part = g_mime_part_new_with_type(type.left(slash).constData(), type.mid(slash + 1).constData());
    GMimeStream* stream = g_mime_stream_fs_new(fd);  // closes fd when it goes
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    // Our text files are written in the single-byte code page of the reports.
    if (type == "text/plain") g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "windows-1252");
    g_object_unref(content);
    g_object_unref(stream);
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, name.toUtf8().constData());
    // Base64 for every attachment, text included, so no line-end conversion touches the file's
    // bytes.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

// An empty list counts as all addresses.
bool allAddresses(const QStringList& entries) {
    return std::all_of(entries.begin(), entries.end(), [](const QString& a) { return isAddress(a); });
}

// A recipient header of a draft whose entries are not all addresses: each
// entry as it was given, one to a line, so that the user sees and mends it.
// An address is written as a header writes it; any other entry keeps its
// text, with its line breaks and other control characters as blanks: no
// entry can end the header and start another (a "Bcc:" of its own).
QByteArray rawAddressHeader(const char* name, const QStringList& entries) {
    QList<QByteArray> lines;
    for (const QString& a : entries) {
        InternetAddressList* parsed = parseOne(a);
        if (parsed) {
            GMimeFormatOptions* options = g_mime_format_options_new();
            // Same text a GMime header would hold for this entry, encoded where needed.
            char* text = internet_address_list_to_string(parsed, options, TRUE);
            lines << QByteArray(text);
            g_free(text);
            g_mime_format_options_free(options);
            g_object_unref(parsed);
            continue;
        }
        QString text = a;
        for (QChar& c : text)
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = QLatin1Char(' ');
        lines << text.toUtf8();
    }
    // Entries are folded one per line: "a@b" and "Bob\nBcc: x" give "To: a@b,\r\n Bob Bcc: x\r\n".
    return QByteArray(name) + ": " + lines.join(",\r\n ") + "\r\n";
}
}  // namespace

bool isAddress(const QString& address) {
    ensureInit();
    InternetAddressList* parsed = parseOne(address);
    if (parsed) g_object_unref(parsed);
    return parsed != nullptr;
}

bool isWrittenInAscii(const QString& address) {
    ensureInit();
    InternetAddressList* parsed = parseOne(address);
    if (!parsed) return false;
    // parseOne has already ensured this is a mailbox.
    InternetAddress* first = internet_address_list_get_address(parsed, 0);
    // The form the headers carry: a domain outside ASCII in its ASCII form where it has one.
    const char* written = internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(first));
    // No ASCII form at all counts as not ASCII.
    const bool ascii = written && std::all_of(written, written + std::strlen(written),
                                              [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    g_object_unref(parsed);
    return ascii;
}

QString notAnAddressText(const QStringList& addresses) {
    QStringList quoted;
    for (const QString& a : addresses) quoted << QLatin1Char('"') + a + QLatin1Char('"');
    // One entry: "\"x\" is not an e-mail address."; three: "\"a\", \"b\" and \"c\" are not e-mail
    // addresses.".
    if (quoted.size() == 1) return quoted.front() + QStringLiteral(" is not an e-mail address.");
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last +
           QStringLiteral(" are not e-mail addresses.");
}

QString contentTypeFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("txt")) return QStringLiteral("text/plain");
    if (suffix == QLatin1String("pdf")) return QStringLiteral("application/pdf");
    const QMimeType t = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // An unknown suffix, and the database's default type, both become application/octet-stream.
    return t.isValid() && !t.isDefault() ? t.name() : QStringLiteral("application/octet-stream");
}

QStringList envelopeAddresses(const QStringList& addresses) {
    ensureInit();
    QStringList out;
    for (const QString& a : addresses) {
        QString bare = a.trimmed();
        InternetAddressList* parsed = internet_address_list_parse(nullptr, a.toUtf8().constData());
        if (parsed && internet_address_list_length(parsed) == 1) {
            InternetAddress* one = internet_address_list_get_address(parsed, 0);
            if (INTERNET_ADDRESS_IS_MAILBOX(one))
                bare = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(one)));
        }
        if (parsed) g_object_unref(parsed);
        out << bare;
    }
    return out;
}

// Returns an empty string on success and an error text otherwise; nothing is written to fd unless
// every part of the message could be built.
QString write(const MailMessage& m, bool draft, const QDateTime& date, int fd) {
    ensureInit();
    QString error;
    Ref<GMimeMessage> msg(g_mime_message_new(TRUE));
    // The sender, if given, must be one address even in a draft.
    if (!m.from.isEmpty() && !addAddresses(msg.p, GMIME_ADDRESS_TYPE_FROM, {m.from}, error)) return error;
    QByteArray rawHeaders;
    const struct {
        GMimeAddressType type;
        const char* name;
        const QStringList& entries;
    } recipients[] = {{GMIME_ADDRESS_TYPE_TO, "To", m.to}, {GMIME_ADDRESS_TYPE_CC, "Cc", m.cc}};
    for (const auto& r : recipients) {
        // A draft keeps unfinished recipients verbatim as raw headers; a message to be sent
        // rejects the first entry that is not an address.
        if (draft && !allAddresses(r.entries))
            rawHeaders += rawAddressHeader(r.name, r.entries);
        else if (!addAddresses(msg.p, r.type, r.entries, error))
            return error;
    }
    g_mime_message_set_subject(msg.p, m.subject.toUtf8().constData(), "utf-8");
    // The date is given in local time, so the header carries the local offset.
    GDateTime* when = g_date_time_new_from_unix_local(date.toSecsSinceEpoch());
    g_mime_message_set_date(msg.p, when);
    g_date_time_unref(when);
    char* id = g_mime_utils_generate_message_id(QHostInfo::localHostName().toUtf8().constData());
    g_mime_message_set_message_id(msg.p, id);
    g_free(id);
    // Marks the message as a draft still to be sent.
    if (draft) g_mime_object_set_header(GMIME_OBJECT(msg.p), "X-Unsent", "1", nullptr);

    GMimeObject* body = textPart(m);
    if (m.attachments.empty()) {
        g_mime_message_set_mime_part(msg.p, body);
        g_object_unref(body);
    } else {
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.p, body);
        g_object_unref(body);
        for (const MailMessage::Attachment& a : m.attachments) {
            GMimeObject* part = attachmentPart(a, error);
            // The error text comes from attachmentPart; the Ref objects release the message and
            // the multipart on this return.
            if (!part) return error;
            g_mime_multipart_add(mixed.p, part);
            g_object_unref(part);
        }
        g_mime_message_set_mime_part(msg.p, GMIME_OBJECT(mixed.p));
    }

    // A private duplicate, because the GMime stream closes its descriptor when released; the
    // caller's fd stays open.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return QStringLiteral("The message cannot be written: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    Ref<GMimeStream> file(g_mime_stream_fs_new(own));
    // Declared after file, so it is destroyed first and never outlives the stream it writes to.
    Ref<GMimeStream> out(g_mime_stream_buffer_new(file.p, GMIME_STREAM_BUFFER_BLOCK_WRITE));
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    // Cleared so a failure that sets no errno is reported as EIO.
    errno = 0;
    const bool written =
        (rawHeaders.isEmpty() || g_mime_stream_write(out.p, rawHeaders.constData(), size_t(rawHeaders.size())) >= 0) &&
        g_mime_object_write_to_stream(GMIME_OBJECT(msg.p), options, out.p) >= 0 && g_mime_stream_flush(out.p) == 0;
    g_mime_format_options_free(options);
    if (!written)
        return QStringLiteral("The message cannot be written: %1")
            .arg(QString::fromLocal8Bit(strerror(errno ? errno : EIO)));
    return {};
}
}  // namespace MimeMessage

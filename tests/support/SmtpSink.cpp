/*
 * Runs a Python SMTP server script as a child process for one test, and reads back what it stored.
 * The constructor turns the options into command-line flags, starts the script with a private
 * folder and waits for a "PORT n" line. messages(), recipientsGiven() and holding() read the
 * folder's numbered .eml/.env pairs, rcpt.log and a "holding" marker. ParsedMail::parse splits the
 * header lines itself and reads the message structure through GMime.
 */
#include <gmime/gmime.h>

#include "SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

SmtpSink::SmtpSink(SmtpSinkOptions o) {
    QStringList args{QStringLiteral(SW_SOURCE_DIR "/tests/support/smtp_sink.py"), QStringLiteral("--dir"), dir_.path()};
    for (const QString& r : o.refuse) args << QStringLiteral("--refuse") << r;
    if (o.stall) args << QStringLiteral("--stall");
    if (o.smtputf8) args << QStringLiteral("--smtputf8");
    if (o.slowSeconds > 0) args << QStringLiteral("--slow") << QString::number(o.slowSeconds);
    if (!o.user.isEmpty()) args << QStringLiteral("--user") << o.user << QStringLiteral("--password") << o.password;
    // Debian's own interpreter, which has python3-aiosmtpd.
    server_.start(QStringLiteral("/usr/bin/python3"), args);
    // If the server cannot start, port_ stays 0, so running() is false and problem() says why.
    if (!server_.waitForStarted(10000)) {
        problem_ = QStringLiteral("cannot start /usr/bin/python3");
        return;
    }
    QByteArray out;
    // Reads output until a whole line has come, at most 100 waits of 200 ms (about 20 s). It stops
    // early if a wait gets no data and the process has ended.
    for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
        if (!server_.waitForReadyRead(200) && server_.state() == QProcess::NotRunning) break;
        out += server_.readAllStandardOutput();
    }
    // For example, "PORT 2525\n" gives port 2525. Any other output leaves port_ at 0 and keeps the
    // standard output and error text as the problem.
    if (out.startsWith("PORT ")) port_ = static_cast<quint16>(out.mid(5).trimmed().toUInt());
    if (!port_) problem_ = QString::fromUtf8(out + server_.readAllStandardError());
}

SmtpSink::~SmtpSink() {
    // Closing standard input is tried first; if the server has not ended within 5 s, it is killed
    // and waited for again.
    server_.closeWriteChannel();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

QString SmtpSink::url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(port_); }

bool SmtpSink::holding() const { return QFile::exists(QDir(dir_.path()).filePath(QStringLiteral("holding"))); }

std::vector<SmtpSink::Received> SmtpSink::messages() const {
    std::vector<Received> all;
    // Pairs are read from 1 upward, and the first n whose .eml or .env cannot be opened ends the
    // list. With files 1, 2 and 4, only two messages are returned.
    for (int n = 1;; ++n) {
        QFile eml(QDir(dir_.path()).filePath(QStringLiteral("%1.eml").arg(n)));
        QFile env(QDir(dir_.path()).filePath(QStringLiteral("%1.env").arg(n)));
        if (!eml.open(QIODevice::ReadOnly) || !env.open(QIODevice::ReadOnly)) break;
        Received r;
        r.data = eml.readAll();
        // A missing or malformed envelope parses to an empty object, which gives an empty sender
        // and empty lists.
        const QJsonObject o = QJsonDocument::fromJson(env.readAll()).object();
        r.from = o.value(QStringLiteral("from")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("rcpt")).toArray()) r.recipients << v.toString();
        for (const QJsonValue& v : o.value(QStringLiteral("options")).toArray()) r.mailOptions << v.toString();
        all.push_back(r);
    }
    return all;
}

QStringList SmtpSink::recipientsGiven() const {
    QFile f(QDir(dir_.path()).filePath(QStringLiteral("rcpt.log")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {
// The data wrapper writes the part's decoded content into a memory stream. The bytes are copied
// out before the stream is released, because the byte array belongs to the stream.
QByteArray partContent(GMimePart* part) {
    GMimeDataWrapper* w = g_mime_part_get_content(part);
    if (!w) return {};
    GMimeStream* mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(w, mem);
    GByteArray* b = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    QByteArray out(reinterpret_cast<const char*>(b->data), static_cast<qsizetype>(b->len));
    g_object_unref(mem);
    return out;
}

void collect(GMimeObject* parent, GMimeObject* part, gpointer data) {
    (void)parent;
    auto* m = static_cast<ParsedMail*>(data);
    // Containers such as multiparts are skipped; only leaf parts count.
    if (!GMIME_IS_PART(part)) return;
    GMimePart* p = GMIME_PART(part);
    char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
    const QString contentType = QString::fromUtf8(type).toLower();
    g_free(type);
    const char* name = g_mime_part_get_filename(p);
    // A part with a file name, or one marked as an attachment, is an attachment. Of the other
    // parts, only the first becomes the body, so an alternative with text/plain before text/html
    // gives a text/plain body.
    if (name || g_mime_part_is_attachment(p)) {
        m->attachments.push_back({QString::fromUtf8(name), contentType, partContent(p)});
    } else if (m->bodyType.isEmpty()) {
        m->bodyType = contentType;
        // Decoded from the charset the part names.
        if (GMIME_IS_TEXT_PART(part)) {
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            m->body = QString::fromUtf8(text);
            g_free(text);
        } else {
            m->body = QString::fromUtf8(partContent(p));
        }
    }
}

QStringList addresses(InternetAddressList* list) {
    QStringList out;
    // A null list gives an empty result, and group addresses are skipped: only mailbox addresses
    // are kept.
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            out << QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    return out;
}
}  // namespace

// Returns the value of the first header whose name matches regardless of case, or an empty value
// if none does.
QByteArray ParsedMail::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

ParsedMail ParsedMail::parse(const QByteArray& data) {
    // g_mime_init comes before any other GMime call, and it is called on every parse.
    g_mime_init();
    ParsedMail m;
    // The header lines as they stand: a line that begins with a blank goes on the one before.
    const qsizetype end = data.indexOf("\r\n\r\n");
    for (const QByteArray& line : data.left(end < 0 ? 0 : end).split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // A continuation line is added to the previous value with its leading blank kept.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !m.headers.isEmpty()) {
            m.headers.back().second += l;
        } else {
            const qsizetype colon = l.indexOf(':');
            // A line with no colon gets an empty value.
            m.headers.append({l.left(colon), colon < 0 ? QByteArray() : l.mid(colon + 1).trimmed()});
        }
    }
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(data.constData(), static_cast<size_t>(data.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    // If no message can be built, ok stays false, but the header lines read above are still
    // returned.
    GMimeMessage* msg = g_mime_parser_construct_message(parser, nullptr);
    if (msg) {
        m.ok = true;
        m.subject = QString::fromUtf8(g_mime_message_get_subject(msg));
        const QStringList from = addresses(g_mime_message_get_from(msg));
        m.from = from.value(0);
        m.to = addresses(g_mime_message_get_to(msg));
        m.unsent = QString::fromUtf8(g_mime_object_get_header(GMIME_OBJECT(msg), "X-Unsent"));
        g_mime_message_foreach(msg, collect, &m);
        g_object_unref(msg);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return m;
}

// An unreadable file gives a default ParsedMail, with ok false.
ParsedMail ParsedMail::parseFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return parse(f.readAll());
}
